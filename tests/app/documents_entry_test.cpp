// The role-1 entry "Certificazione": it opens the document search on the run's tables,
// login and service.

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

#include "app/main_window.h"
#include "app/z8.h"
#include "fixture.h"

namespace {

using namespace apptest;

class DocumentsEntry : public FrameTest {};

TEST_F(DocumentsEntry, CertificazioneOpensTheDocumentSearchForTheLoggedInController) {
  app::Environment env;
  env.workdir = dir();
  env.scelta = "0";
  env.download = [](store::DataFolder&, ui::TextScreen&) {};
  app::Z8 z8(env);
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
  ASSERT_EQ(z8.start(), app::StartResult::EventWait);
  app::MainWindow* w = z8.main_window();
  ASSERT_NE(w, nullptr);
  QAction* entry = w->action("Certificazione");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isEnabled());

  sim_->clear_calls();
  prompts_.clear();
  int listed = -1;
  modals_->expect("documenti_di_macellazione_ricerca", [&](QDialog& search) {
    EXPECT_EQ(search.windowTitle(), "Gestione Documenti di Macellazione");
    search.findChild<QCheckBox*>("Check1")->click();
    search.findChild<QPushButton*>("Ricerca")->click();
    listed = search.findChild<QTableView*>("elenco")->model()->rowCount();
    search.findChild<QPushButton*>("Esci")->click();
  });
  entry->trigger();
  EXPECT_EQ(modals_->pending(), 0);
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join("|").toStdString();
  EXPECT_GT(listed, 0);  // the demo service holds documents of this controller
  // The search asked for every document of the controller at the slaughterhouse logged in.
  const auto calls = sim_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "Ritorna_Domumenti_Incompleti_b");
  EXPECT_EQ(calls[0].arguments, (QStringList{kController, "3", "", kSlaughterhouse}));
  // The main window stays for the next entry.
  EXPECT_FALSE(z8.ended());
  EXPECT_TRUE(w->isVisible());
}

// A subsystem's entry is in the menu because it registered it, and it runs with what the
// start-up knows of the run; the start-up names none of its forms.
TEST_F(DocumentsEntry, RegisteredEntriesRunWithTheRunContext) {
  app::Environment env;
  env.workdir = dir();
  env.scelta = "0";
  env.download = [](store::DataFolder&, ui::TextScreen&) {};
  app::Z8 z8(env);
  ASSERT_TRUE(z8.registry().has(common::Entry::DocumentSearch));
  std::vector<common::RunContext> runs;
  z8.registry().add(common::Entry::PrintSlaughters,
                    [&runs](common::RunContext& run) { runs.push_back(run); });
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
  ASSERT_EQ(z8.start(), app::StartResult::EventWait);
  app::MainWindow* w = z8.main_window();
  QAction* stampa = w->action("Stampa");
  ASSERT_NE(stampa, nullptr);
  EXPECT_TRUE(stampa->isEnabled());
  stampa->trigger();
  ASSERT_EQ(runs.size(), 1u);
  const common::RunContext& run = runs[0];
  EXPECT_EQ(run.login.tipo_utente, 1);
  EXPECT_EQ(run.login.chi_pro + run.login.chi_codi, kController);
  EXPECT_EQ(run.login.dove_pro + run.login.dove_codi, kSlaughterhouse);
  EXPECT_FALSE(run.login.dove_ragi.trimmed().isEmpty());
  EXPECT_EQ(run.folder, &z8.folder());
  EXPECT_EQ(run.window, w);
  EXPECT_EQ(QString::fromStdString(run.dir.string()), QDir(dir()).absolutePath());
  EXPECT_EQ(run.service.wsdl_url, soap_settings().wsdl_url);
  EXPECT_TRUE(QDir::isAbsolutePath(run.chip_writer)) << run.chip_writer.toStdString();
  // An entry nobody registered stays disabled.
  EXPECT_FALSE(w->action("Utility", "Stampa Codici a Barre")->isEnabled() &&
               !z8.registry().has(common::Entry::BarcodeSheets));
}

}  // namespace
