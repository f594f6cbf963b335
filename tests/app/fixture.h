#pragma once
// What the frame's tests share: one offscreen QApplication, the simulated service
// in-process, scripted prompts and modals, a temporary data folder and a few ways to
// drive the login form.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/account_service.h"
#include "app/session.h"
#include "docvarn-sim/simulator.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace apptest {

void ensure_qt_app();

// Demo logins of the simulated service.
inline const QString kSlaughterhouse = QStringLiteral("VR00123");
inline const QString kController = QStringLiteral("VR01001");
inline const QString kControllerPassword = QStringLiteral("macello01");
inline const QString kExpiringController = QStringLiteral("VR01002");
inline const QString kExpiringPassword = QStringLiteral("macello02");
inline const QString kExpiredController = QStringLiteral("VR01003");
inline const QString kExpiredPassword = QStringLiteral("macello03");
inline const QString kLaboratory = QStringLiteral("PG20001");
inline const QString kLaboratoryPassword = QStringLiteral("sezione01");
inline const QString kOperator = QStringLiteral("RM30001");
inline const QString kOperatorPassword = QStringLiteral("commercio01");

// A login as typed: role option, slaughterhouse code and user code as 7 characters.
struct Typed {
  int role = 1;
  QString macello;  // 2 + 5 characters, or empty
  QString utente;
  QString password;
  bool aggiorna = false;
  bool ricostruzione = false;
};

// Fills the login form `dialog` and presses "Continua" once.
void fill_and_continue(QDialog& dialog, const Typed& typed);
// A modal handler that logs in with `typed` and, if the form is still open afterwards
// (a refusal), closes it with "Esci".
ui::ScriptedModals::Handler login_with(const Typed& typed);

// A test with the service up, a data folder, and every prompt and modal scripted.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes zelvora.ini in the data folder pointing at the simulator (or at `wsdl`).
  void write_ini(const QString& wsdl = {}, const QString& updater = {});
  QString dir() const { return tmp_.path(); }
  soap::Settings soap_settings() const;

  std::unique_ptr<docvarn::Simulator> sim_;
  QTemporaryDir tmp_;
  ui::ScriptedPrompter prompts_;
  std::unique_ptr<ui::ScriptedModals> modals_;
};

// Opens a table of the data folder shared, for reading back what the frame wrote.
xbase::Table open_for_reading(const QString& dir, const char* name);

}  // namespace apptest
