#pragma once
// What the slaughter-document code works with: the login values, the open local tables,
// the shared service client, the run's context and the hand-over points to the emission
// and processing subsystems (extensions.h). The launcher `principale` builds one Context
// per run of the menu entry; every form opened under it borrows it (nothing here is owned
// by the forms).

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "common/registers.h"
#include "documents/extensions.h"
#include "platform/result.h"
#include "platform/xbase/table.h"
#include "service/operations.h"

class QWidget;
namespace store {
class DataFolder;
}
namespace common {
struct RunContext;
}

namespace documents {

// Login values the documents read (role 1 only).
struct Login {
  QString chi_pro, chi_codi, chi_nome;                       // controller
  QString dove_pro, dove_codi, dove_ragi, dove_bcee;         // slaughterhouse
  QString isc_varn;                                          // "N..." : not enrolled
  QString dove_ragic, dove_indic;  // slaughterhouse's short name and address (outputs)
};

// The eight local tables, opened for the run by the data folder (not owned).
struct Tables {
  xbase::Table* docma = nullptr;
  xbase::Table* macel = nullptr;
  xbase::Table* labse = nullptr;
  xbase::Table* lotti = nullptr;
  xbase::Table* lavor = nullptr;
  xbase::Table* config = nullptr;
  xbase::Table* ris = nullptr;
  xbase::Table* interm = nullptr;
  common::Registers registers() const { return {macel, labse, ris, interm}; }
};

// The data folder's open tables (null for those not open).
Tables tables_of(store::DataFolder& folder);

// How the documents reach the service: through the typed operations of the service
// module, on one of two channels.
// - shared(): the launcher's client `loDocContr`. The first failure of a call, or one the
//   documents hand to abandon() (an answer they cannot use), is shown once and ends the
//   launcher's work: abandoned() turns true, the forms under it close, and every later
//   call on either channel fails at once without reaching the service or showing anything.
// - one_call(): a client of its own for one call, as `connect` makes it (the lot
//   registration): its failure is shown by it at once and does not end the launcher's work.
// A refusal by the service is a normal answer.
class DocService {
 public:
  virtual ~DocService() = default;
  virtual service::Channel& shared() = 0;
  virtual service::Channel& one_call() = 0;
  // Ends the launcher's work after `error`, shown once as "Error: <code> - <message>"
  // (code 0: 5, an unreadable answer); nothing when already ended.
  virtual void abandon(const platform::Error& error) = 0;
  virtual bool abandoned() const = 0;
};

// A report of the documents' layouts over rows, printed through the report writer's print
// seam (report::print) in a preview that prints to the default printer.
struct ReportJob {
  QString layout;               // "varn", "documento_di_accompagnamento"
  xbase::Table* rows = nullptr; // rows to print (not deleted), in the table's current order
  QStringList header;           // certificate header lines 1-6 of the document type
};

// Seams of the forms to widgets of other modules; the launcher fills the empty ones with
// the program's own (fill_default_hooks), tests put theirs.
struct Hooks {
  // The code picker on one register ("macel", "labse", "interm", "ris"): returns the
  // chosen code (prov, codi) or nothing when it was left without a choice.
  std::function<std::optional<std::pair<QString, QString>>(QWidget* parent,
                                                           const QString& register_name)>
      zoom;
};

struct Context {
  std::filesystem::path dir;  // data folder: work tables are created here
  Tables tables;
  Login login;
  DocService* service = nullptr;
  QString telefono;  // consortium's telephone number shown in one animal note
  // The run the launcher works under (settings, login values, data folder); null in tests
  // that need none. Borrowed.
  common::RunContext* run = nullptr;
  Extensions extensions;  // empty slots: the subsystem is not there
  Hooks hooks;
};

}  // namespace documents
