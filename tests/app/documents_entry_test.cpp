// The role-1 entry "Certificazione": it opens the document search on the run's tables,
// login and service.

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

#include "app/principale.h"
#include "app/z8.h"
#include "fixture.h"

#ifdef ZELVORA_HAVE_DOCUMENTS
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
  app::Principale* w = z8.principale();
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

}  // namespace
#endif
