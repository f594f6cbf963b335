#pragma once
// A data folder in a temporary directory with the eight local tables (the store's layouts
// and tags, config with its two records) open in their slots, the simulated service on
// loopback behind a launcher scope, and a Context wired to both. Reports go to PDF files
// in the folder instead of a preview.

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "documents/context.h"
#include "documents/form_state.h"
#include "documents/parts.h"
#include "documents/reports.h"
#include "documents/soap_service.h"
#include "platform/clock.h"
#include "platform/report/print.h"
#include "platform/ui/prompt.h"
#include "service/launcher.h"
#include "store/data_folder.h"
#include "../support/widgets.h"

namespace documents::testing {

QApplication& app();

struct Printed {
  QString layout;
  QString pdf;   // path of the rendered file
  QString text;  // pdftotext of it
  int rows = 0;  // pages: one a row in the documents' layouts
};

class DocFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Local registers and tables.
  void add_butcher(const QString& code7, const QString& name, bool enrolled = true);
  void add_lab(const QString& code7, const QString& name, const QString& bcee, bool enrolled = true);
  void add_interm(const QString& code7, const QString& name);
  void set_varn(const QString& varn);
  QString varn();
  // Service side.
  docvarn::Animal& add_animal(const QString& ear_tag, const QString& note = "OK");
  docvarn::State& sim() { return sim_->state(); }
  // The registers most documents name: butchers BU00001 "MACELLERIA UNO" and BU00002
  // "MACELLERIA DUE", laboratory LB00001, and the animal IT0011223344 on the service.
  void add_usual_registers() {
    add_butcher("BU00001", "MACELLERIA UNO");
    add_butcher("BU00002", "MACELLERIA DUE");
    add_lab("LB00001", "LABORATORIO SEZIONE", "IT 77 L");
    add_animal("IT0011223344");
  }
  // How many calls of `op` the service received.
  int calls(const QString& op) const {
    int n = 0;
    for (const auto& c : sim_->calls()) n += c.operation == op;
    return n;
  }

  // A fresh launcher scope (the previous one is dropped, so an abandoned run restarts).
  void new_service();
  soap::Settings settings() const;

  QTemporaryDir tmp_;
  std::filesystem::path dir_;
  std::unique_ptr<store::DataFolder> folder_;
  std::unique_ptr<docvarn::Simulator> sim_;
  std::unique_ptr<service::Launcher> launcher_;
  std::unique_ptr<SoapDocService> service_;
  std::vector<QString> abandon_messages_;  // the launcher's work ended, with this message
  Context ctx_;
  // Every print goes to PDF files here; printed() reads them back.
  std::unique_ptr<report::PdfPrintRunner> printer_;
  std::vector<Printed> printed() const;
  std::unique_ptr<ui::ScriptedPrompter> prompts_;
};

// A certification that records what it was handed: the key, the docma row it found the
// table standing on, and whether the animal's data came with it.
class FakeCertifier : public Certifier {
 public:
  void certify(Context& ctx, const QString& doc_key, const xbase::Table* anima_dati) override {
    keys << doc_key;
    certified << q(ctx.tables.docma->text("doc_nume")).trimmed();
    with_animal.push_back(anima_dati != nullptr && !anima_dati->eof());
  }
  QStringList keys, certified;
  std::vector<bool> with_animal;
};

// A page 3 that records what the form told it and asked of it.
class FakePage3 : public Page3 {
 public:
  explicit FakePage3(Page3Host* host = nullptr) : host(host) {}
  ~FakePage3() override {
    if (!taken) delete page;
  }
  QWidget* widget() override {
    taken = true;
    return page;
  }
  void form_changed() override {
    ++changed;
    seen_mode = host->state().operazione;
    seen_lotti_r = host->lotti_r();
  }
  void start_processings() override { ++started; }
  bool print_selected() override {
    ++prints;
    return has_selection;
  }
  Page3Host* host;
  QWidget* page = new QWidget;  // owned by the form once taken
  bool taken = false;
  int changed = 0, started = 0, prints = 0, seen_mode = 0;
  xbase::Table* seen_lotti_r = nullptr;
  bool has_selection = true;
};

// leave(box): the user leaves a box for another control; pdf_text(path): pdftotext of
// a PDF file, layout kept. Shared with the whole-road tests.
using testsupport::leave;
using testsupport::pdf_text;

}  // namespace documents::testing
