/*
 * Tests the butcher search at two levels: the logic alone, by its rows and messages, and then the
 * forms, from the search window to the card of the chosen butcher. The scripted prompter records
 * messages that would otherwise wait for a person, and the scripted modals run a prepared handler
 * for each dialog by name. Both are created before the code that needs them. The register is
 * shared by list and card, so the row left current at the end is checked too.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/macel_r_form.h"
#include "common/macel_r_logic.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "registers_fixture.h"

namespace {

// Filling is a separate call and not part of SetUp, so that one test can search a register without
// rows.
class MacelRTest : public RegistersFixture {
 protected:
  void fill() {
    butcher("13", "00020", "MACELLERIA ROSSI", {2008, 1, 1});
    butcher("13", "00010", "BOTTEGA ROSSINI", {2008, 1, 1}, {2009, 2, 1});
    butcher("24", "00014", "CARNI DEL CENTRO");
    butcher("13", "00005", "ANTICA MACELLERIA");
    // Writes to the current record, which is the butcher appended last: 13 00005, record 4. The
    // card test reads these values back.
    ASSERT_TRUE(t("macel").replace({{"mac_indi1", std::string("VIA ROMA 1")}, {"mac_sigl", std::string("PG")},
                                    {"mac_tel1", std::string("075 123456")}})
                    .ok());
  }
  // Collects one column of the listed rows: 0 is the joined code, 1 the name, 2 the enrolment as
  // SI or NO, 3 the record number.
  static QStringList column(const common::MacelRLogic& l, int c) {
    QStringList out;
    for (const QStringList& r : l.rows()) out << r.at(c);
    return out;
  }
};

// A star stands for a run of characters and a question mark for exactly one, so "R?OSSI" fails on
// ROSSI: nothing lies between R and OSSI. Dots and brackets are plain characters, not pattern
// syntax.
TEST(NameMatches, PatternWithWildcardsAnywhereInTheName) {
  struct Case {
    const char *name, *pattern;
    bool match;
  };
  const std::vector<Case> cases = {
      {"MACELLERIA ROSSI", "ROSSI", true},     {"MACELLERIA ROSSI", "ELL", true},
      {"MACELLERIA ROSSI", "rossi", false},    {"MACELLERIA ROSSI", "MAC*ROS", true},
      {"MACELLERIA ROSSI", "R?SSI", true},     {"MACELLERIA ROSSI", "R?OSSI", false},
      {"MACELLERIA ROSSI", "ROSSI.", false},   {"CARNI (SRL)", "(SRL)", true},
  };
  for (const Case& c : cases) EXPECT_EQ(common::name_matches(c.name, c.pattern), c.match) << c.pattern;
}

TEST_F(MacelRTest, SearchByNameInNameOrderOrByCodeStartFirstOnly) {
  fill();
  ui::ScriptedPrompter prompts;
  common::MacelRLogic l(&t("macel"));
  // ROSSI was added first but is listed second, because a search by name follows the order of the
  // names.
  EXPECT_EQ(l.search("ROSS", ""), 2);
  EXPECT_EQ(column(l, 1), QStringList({"BOTTEGA ROSSINI", "MACELLERIA ROSSI"}));
  EXPECT_EQ(column(l, 2), QStringList({"NO", "SI"}));  // withdrawn, enrolled
  EXPECT_EQ(column(l, 3), QStringList({"         2", "         1"}));  // record numbers

  // Had code 24 been used, the answer would be one row, CARNI DEL CENTRO.
  EXPECT_EQ(l.search("ROSS", "24"), 2);  // the name wins

  EXPECT_EQ(l.search("", "13"), 1);  // the first butcher of the province only
  // Record 4, but the lowest code of province 13, so the code order decides which butcher comes
  // first.
  EXPECT_EQ(column(l, 0), QStringList({"1300005"}));
  EXPECT_EQ(l.search("", "2400014"), 1);
  EXPECT_EQ(column(l, 1), QStringList({"CARNI DEL CENTRO"}));
  EXPECT_TRUE(prompts.prompts().empty());

  // "1399" falls between two codes in the register and "99" after the last one. In the first case
  // the next row, 2400014, must not be taken for a match.
  for (const char* code : {"1399", "99"}) {
    EXPECT_EQ(l.search("", code), 0);
    EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Dato non trovato", ui::Icon::Stop, "Attenzione"}));
  }
  // A name of blanks counts as empty, so the search is refused before it starts.
  EXPECT_EQ(l.search("  ", ""), 0);
  EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Inserire i dati di ricerca!", ui::Icon::Stop, "Attenzione"}));
}

// Two messages come in this order: the one about the empty archive does not replace the usual "not
// found".
TEST_F(MacelRTest, EmptyRegisterSaysSoThenNotFound) {
  ui::ScriptedPrompter prompts;
  common::MacelRLogic l(&t("macel"));
  EXPECT_EQ(l.search("ROSSI", ""), 0);
  EXPECT_EQ(prompts.texts(), QStringList({"Archivio non valido, aggiornarlo!", "Dato non trovato"}));
}

TEST_F(MacelRTest, CardOpensFromTheChosenRowThroughTheSeam) {
  fill();
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  QString card_name, card_code, card_sigl, card_tel;
  modals.expect("macel_r", [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Ricerca Macellerie");
    // With an empty list no card opens; the click leads to the first recorded prompt.
    d.findChild<QPushButton*>("scheda")->click();  // nothing listed yet
    // Typed in small letters and still found, although name matching respects case: the search
    // runs in capitals.
    QTest::keyClicks(d.findChild<QLineEdit*>("cmac_ragi"), "antica");
    d.findChild<QPushButton*>("cerca")->click();
    d.findChild<QTableView*>("elenco")->selectRow(0);
    // The card opens inside this click, so the macel_d handler runs to its end before the next
    // line.
    d.findChild<QPushButton*>("scheda")->click();
    d.findChild<QPushButton*>("esci")->click();
  });
  // The texts are copied out here because the card's widgets are not available once the form has
  // closed.
  modals.expect("macel_d", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Dati Macelleria");
    card_name = d.findChild<QLineEdit*>("cmac_ragi")->text();
    card_code = d.findChild<QLineEdit*>("cmac_code")->text();
    card_sigl = d.findChild<QLineEdit*>("cmac_sigl")->text();
    card_tel = d.findChild<QLineEdit*>("cmac_tel1")->text();
    EXPECT_EQ(d.findChild<QLineEdit*>("cmac_indi1")->text(), "VIA ROMA 1");
    d.findChild<QPushButton*>("esci")->click();
  });
  common::macel_r(&t("macel"));
  EXPECT_EQ(prompts.prompts().at(0),
            (ui::Prompt{"Selezionare una macelleria", ui::Icon::Exclamation, "Gestione Macellerie"}));
  EXPECT_EQ(card_name, "ANTICA MACELLERIA");
  EXPECT_EQ(card_code, "1300005");
  EXPECT_EQ(card_sigl, "PG");
  EXPECT_EQ(card_tel, "075 123456");
  EXPECT_EQ(t("macel").recno(), 4u);  // the register stays on the card's row
  // No other dialog appeared, and both handlers were used.
  EXPECT_TRUE(modals.unexpected().isEmpty());
  EXPECT_EQ(modals.pending(), 0);
}

}  // namespace
