// From the login to a loaded lot, and the menu entries of the lots in every role's menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/z8.h"
#include "platform/cipher/cipher.h"
#include "platform/ui/prompt.h"
#include "processing/caricamento_lotti.h"
#include "../../support/login_form.h"
#include "../../support/simulated_run.h"

namespace {

using namespace testsupport;

// Runs the whole application from the login on, against a simulated service and a temporary data
// folder. SetUp starts the service and writes its address into the ini file before start() builds
// an app::Z8 there and answers its login form. The tests then trigger menu actions, whose forms
// are answered by handlers queued beforehand in modals_, while messages collect in prompts_. The
// loading tests finally open lotti themselves, to check what reached the disk.
class LotsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves the helper; the macro ends SetUp as well, before
    // sim_ is dereferenced below.
    ASSERT_NO_FATAL_FAILURE(start_simulated_run(tmp_, sim_));
    write_ini(tmp_.path(), sim_->wsdl_url());
    modals_ = std::make_unique<ui::ScriptedModals>();
  }
  void TearDown() override {
    modals_.reset();
    end_simulated_run(*sim_);
    // The default share outlives the fixture, so it is put back for the next test.
    store::set_default_share(xbase::Share::Shared);
  }
  // Returns a value, so the check inside must be EXPECT: gtest's ASSERT needs a void function. A
  // failed start therefore still reaches the caller, which tests main_window() for null.
  std::unique_ptr<app::Z8> start(const QString& scelta, const Typed& login) {
    app::Environment env;
    env.workdir = tmp_.path();
    env.scelta = scelta;
    env.download = [](store::DataFolder&, ui::TextScreen&) {};
    auto z8 = std::make_unique<app::Z8>(env);
    // Queued before start(), because the login form opens and is answered inside that call.
    modals_->expect("utenti", login_with(login));
    EXPECT_EQ(z8->start(), app::StartResult::EventWait);
    return z8;
  }

  // Declared first, hence destroyed last: the folder outlives the other members.
  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
  ui::ScriptedPrompter prompts_;
  std::unique_ptr<ui::ScriptedModals> modals_;
};

TEST_F(LotsRoad, LaboratoryInLotLoadingModeLoadsALot) {
  auto z8 = start("4", {2, {}, kLaboratory, kLaboratoryPassword});
  app::MainWindow* w = z8->main_window();
  ASSERT_NE(w, nullptr);
  QAction* carica = w->action("Certificazione", "CARICA LOTTI");
  ASSERT_NE(carica, nullptr);
  EXPECT_TRUE(carica->isEnabled());
  EXPECT_TRUE(w->action("Utility", "Stampa Codici a Barre")->isEnabled());

  modals_->expect("lavorazioni_carica_lotti", [](QDialog& d) {
    type_into(d.findChild<QLineEdit*>("cfind_doc"), "54");
    type_into(d.findChild<QLineEdit*>("clotto_in"), "IN-54");
    d.findChild<QPushButton*>("carica")->click();
    d.findChild<QPushButton*>("esci")->click();
  });
  // The form opens, runs the handler above and closes within this call, so the results can be
  // checked straight after it.
  carica->trigger();
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  EXPECT_EQ(prompts_.texts(), QStringList{"Lotto caricato con successo"});

  auto lotti = xbase::Table::open(tmp_.path().toStdString(), "lotti", xbase::Share::Shared);
  ASSERT_TRUE(lotti.ok()) << lotti.message();
  ASSERT_EQ(lotti->record_count(), 1u);
  lotti->go_top();
  auto t = [&](const char* f) { return QString::fromStdString(lotti->text(f)); };
  EXPECT_EQ(t("utente").trimmed(), "PG20001OL");
  // Keyed by the installation's pass phrase alone.
  auto key = cipher::Key::derive(QStringLiteral("a1b2c3d4e5f6"));
  ASSERT_TRUE(key.ok());
  // The binding names table, field and row, so the row key is rebuilt from the stored fields of
  // this same record.
  const QString row = processing::lot_row_key(t("lotto_n"), t("doc_tipo"), t("doc_nume"));
  auto res = key->decipher(t("res_cryp"), cipher::binding("lotti", "res_cryp", row));
  ASSERT_TRUE(res.ok()) << res.message();
  // 200.5 x 0.90 is 180.45; the stored weight is the whole 180, written with three decimals.
  EXPECT_EQ(*res, "180.000");  // 200.5 kg at 90 %
}

// "Ricostruzione Indici" in lot-loading mode leaves the tables as that start does, closed:
// lot loading then opens lotti for itself as it did before the rebuild.
TEST_F(LotsRoad, LotLoadingWorksAfterTheIndexRebuild) {
  // The laboratory's folder as an ordinary start leaves it: the eight tables there.
  (void)start("0", {2, {}, kLaboratory, kLaboratoryPassword});
  // The discarded first application is already destroyed here; its messages must not count for the
  // second.
  prompts_.clear();
  auto z8 = start("4", {2, {}, kLaboratory, kLaboratoryPassword});
  app::MainWindow* w = z8->main_window();
  ASSERT_NE(w, nullptr);
  auto load = [&](const char* doc, const char* lot) {
    modals_->expect("lavorazioni_carica_lotti", [doc, lot](QDialog& d) {
      type_into(d.findChild<QLineEdit*>("cfind_doc"), doc);
      type_into(d.findChild<QLineEdit*>("clotto_in"), lot);
      d.findChild<QPushButton*>("carica")->click();
      d.findChild<QPushButton*>("esci")->click();
    });
    w->action("Certificazione", "CARICA LOTTI")->trigger();
  };
  load("54", "IN-54");
  // Only contains: messages of the start itself may be in the list too.
  EXPECT_TRUE(prompts_.texts().contains("Lotto caricato con successo")) << prompts_.texts().join("|").toStdString();

  // The second round rebuilds after a loading has used the tables again. Each round takes a new
  // document, 53 then 21.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    prompts_.clear();
    w->action("Utility", "Ricostruzione Indici")->trigger();
    EXPECT_EQ(prompts_.texts(), QStringList{"Ricostruzione terminata"});
    EXPECT_FALSE(z8->folder().all_open());
    // Drops the rebuild's message, so the exact comparison below sees the loading alone.
    prompts_.clear();
    load(round == 1 ? "53" : "21", round == 1 ? "IN-53" : "IN-21");
    EXPECT_EQ(prompts_.texts(), QStringList{"Lotto caricato con successo"});
  }
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  EXPECT_FALSE(z8->ended());
  auto lotti = xbase::Table::open(tmp_.path().toStdString(), "lotti", xbase::Share::Shared);
  ASSERT_TRUE(lotti.ok()) << lotti.message();
  // Documents 54, 53 and 21: neither rebuild lost or doubled a row.
  EXPECT_EQ(lotti->record_count(), 3u);
  // The rebuilt tags find what the loading wrote.
  ASSERT_TRUE(lotti->set_order("lotti_c").ok());
  // The key is "1" and then 53 right-aligned in ten columns; the blanks are part of it. This lot
  // was loaded between the two rebuilds.
  EXPECT_TRUE(lotti->seek("1        53"));
}

TEST_F(LotsRoad, EveryRoleFindsItsPrintsAndCodeSheetsEnabled) {
  {
    auto z8 = start("0", {1, kSlaughterhouse, kController, kControllerPassword});
    app::MainWindow* w = z8->main_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->action("Stampa")->isEnabled());
    EXPECT_TRUE(w->action("Utility", "Stampa Codici a Barre")->isEnabled());
  }
  {
    // The block above has destroyed its application, so this login starts afresh in the same
    // folder.
    auto z8 = start("0", {3, {}, kOperator, kOperatorPassword});
    app::MainWindow* w = z8->main_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->action("Stampe", "Lotti in ingresso")->isEnabled());
    EXPECT_TRUE(w->action("Stampe", "Lavorazioni")->isEnabled());
    EXPECT_TRUE(w->action("Utility", "Stampa Codici a Barre")->isEnabled());
  }
}

}  // namespace
