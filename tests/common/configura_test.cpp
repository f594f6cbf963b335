/*
 * Drives the configuration dialog with scripted clicks and typing, then reads the config table
 * back to see what was stored. The fixture builds a real table with two differing records in a
 * temporary folder. Each test queues a handler that run_modal plays against the form, so the
 * scripted prompter and modals must exist before the form is run. Edits stay in the boxes until
 * "registra" writes them to every row; "esci" only closes the form.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/configura_form.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "../support/qt_app.h"
#include "store/config.h"
#include "store/layouts.h"

namespace {

class ConfiguraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    auto t = xbase::Table::create(dir_.path().toStdString(), "config", store::layout("config").fields);
    ASSERT_TRUE(t.ok()) << t.message();
    config_.emplace(std::move(t.value()));
    // Provides records 1 and 2, which the line setters below address by number.
    ASSERT_TRUE(store::ensure_config_records(*config_).ok());
    // The two records start with different own lines.
    ASSERT_TRUE(store::set_config_line(*config_, 1, 7, "VECCHIO NOME").ok());
    ASSERT_TRUE(store::set_config_line(*config_, 2, 7, "ALTRO NOME").ok());
    ASSERT_TRUE(store::set_config_line(*config_, 1, 9, "MARIO ROSSI").ok());
    ASSERT_TRUE(store::set_config_line(*config_, 2, 9, "MARIO ROSSI").ok());
  }
  // Trimmed because the table's text fields are padded with spaces to their width.
  QString line(int record, int n) { return store::config_line(*config_, record, n).trimmed(); }

  QTemporaryDir dir_;
  // Declared after dir_ so that it is destroyed first: the table is closed before its folder is
  // removed.
  std::optional<xbase::Table> config_;
};

// Looks the box up by object name. The callers use the pointer unchecked, so a renamed box crashes
// the test instead of failing it.
QLineEdit* box(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(name); }
void click(QDialog& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }

TEST_F(ConfiguraTest, RegistraWritesCapitalsIntoBothRecords) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  modals.expect("configura", [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Configurazione");
    EXPECT_EQ(box(d, "cragi")->text(), "VECCHIO NOME");  // the first record's lines
    EXPECT_EQ(box(d, "cresp")->text(), "MARIO ROSSI");
    // The boxes are locked until "modifica" is clicked, and "registra" locks them again.
    for (const char* n : {"cragi", "cindi", "cresp", "cbcee", "ctele", "cemail"}) EXPECT_FALSE(box(d, n)->isEnabled());
    click(d, "modifica");
    EXPECT_TRUE(box(d, "cragi")->isEnabled());
    box(d, "cragi")->clear();
    QTest::keyClicks(box(d, "cragi"), "laboratorio carni srl");
    QTest::keyClicks(box(d, "cemail"), "info@carni.it, amministrazione@carni.it");  // past 27: cut
    box(d, "cresp")->clear();  // an emptied box stores an empty line
    click(d, "registra");
    EXPECT_FALSE(box(d, "cragi")->isEnabled());
    click(d, "esci");
  });
  common::ConfiguraForm form(&*config_);
  ui::run_modal(form);
  EXPECT_EQ(prompts.prompts(), (std::vector<ui::Prompt>{{"Salvataggio avvenuto!", ui::Icon::None, "Configurazione"}}));
  for (int record : {1, 2}) {
    EXPECT_EQ(line(record, 7), "LABORATORIO CARNI SRL");
    EXPECT_EQ(line(record, 9), "");
    EXPECT_EQ(store::config_line(*config_, record, 12), "INFO@CARNI.IT, AMMINISTRAZI");
  }
}

TEST_F(ConfiguraTest, RegistraReachesEveryRowOfConfig) {
  // A third row, left by some earlier program, is a row of config all the same.
  ASSERT_TRUE(config_->append({{"riga07", std::string("TERZO")}, {"riga11", std::string("000")}}).ok());
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  modals.expect("configura", [](QDialog& d) {
    click(d, "modifica");
    QTest::keyClicks(box(d, "ctele"), "075 1");
    click(d, "registra");
    click(d, "esci");
  });
  common::ConfiguraForm form(&*config_);
  ui::run_modal(form);
  ASSERT_EQ(config_->record_count(), 3u);
  for (int record : {1, 2, 3}) {
    // The fields are read from the row directly, so the check does not depend on how config_line
    // finds a record.
    ASSERT_TRUE(config_->go_to(record).ok());
    EXPECT_EQ(QString::fromStdString(config_->text("riga07")).trimmed(), "VECCHIO NOME") << record;
    EXPECT_EQ(QString::fromStdString(config_->text("riga09")).trimmed(), "MARIO ROSSI") << record;
    EXPECT_EQ(QString::fromStdString(config_->text("riga11")).trimmed(), "075 1") << record;
  }
}

// The boxes show record 1, and saving copies them over record 2 even without an edit. Its "ALTRO
// NOME" is lost and becomes "VECCHIO NOME".
TEST_F(ConfiguraTest, RegistraWithoutModificaWritesBackWhatIsShown) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  modals.expect("configura", [](QDialog& d) {
    click(d, "registra");
    click(d, "esci");
  });
  common::ConfiguraForm form(&*config_);
  ui::run_modal(form);
  EXPECT_EQ(line(2, 7), "VECCHIO NOME");
}

TEST_F(ConfiguraTest, EsciAfterChangesWritesNothing) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  modals.expect("configura", [](QDialog& d) {
    click(d, "modifica");
    QTest::keyClicks(box(d, "cindi"), "via nuova 3");
    click(d, "esci");
  });
  common::ConfiguraForm form(&*config_);
  ui::run_modal(form);
  EXPECT_TRUE(prompts.prompts().empty());
  EXPECT_EQ(line(1, 7), "VECCHIO NOME");
  // Record 2 still differs from record 1, which rules out a silent save: any save would have made
  // them equal.
  EXPECT_EQ(line(2, 7), "ALTRO NOME");
  EXPECT_EQ(line(1, 8), "");
}

}  // namespace
