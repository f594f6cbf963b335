/*
 * Tests the picker that finds a business by code or name and hands its province and code back to
 * the caller. The logic is checked first, by its rows, its messages and the place where it leaves
 * the register. The form is then driven by handlers that type, search and choose, and the caller's
 * two boxes are read after each closing. Those boxes live through several openings in a row, so
 * each check builds on the choice made before it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/zoom_form.h"
#include "common/zoom_logic.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "registers_fixture.h"

namespace {

class ZoomTest : public RegistersFixture {
 protected:
  // The rows go in out of code order, so a list in code order cannot be the order of entry. One
  // name is stored in small letters for the check on case.
  void SetUp() override {
    RegistersFixture::SetUp();
    butcher("13", "00020", "MACELLERIA ROSSI");
    butcher("24", "00014", "CARNI DEL CENTRO");
    butcher("13", "00005", "BOTTEGA DELLE CARNI");
    butcher("13", "00010", "la carne buona");
    butcher("14", "00001", "CARNI MONTANE");
  }
  static QStringList codes(const common::ZoomLogic& z) {
    QStringList out;
    for (const QStringList& r : z.rows()) out << r.at(0);
    return out;
  }
};

// The code is a beginning, not a whole: "13" lists three businesses here, where the butcher search
// stops at the first.
TEST_F(ZoomTest, CodeSearchListsEveryCodeWithThatStartInCodeOrder) {
  ui::ScriptedPrompter prompts;
  common::ZoomLogic z(&t("macel"), common::Register::Macel);
  EXPECT_EQ(z.search("13", ""), 3);
  EXPECT_EQ(codes(z), QStringList({"1300005", "1300010", "1300020"}));
  EXPECT_EQ(z.rows()[0].at(1), "BOTTEGA DELLE CARNI");
  // The register is left in code order after the last row listed.
  EXPECT_EQ(t("macel").order(), "MACEL_C");
  // This is 14 00001, the first code that no longer begins with 13, where the reading stopped.
  EXPECT_EQ(t("macel").text("mac_codi"), "00001");

  EXPECT_EQ(z.search("2400014", ""), 1);
  EXPECT_EQ(codes(z), QStringList({"2400014"}));
  // 2400014 is the highest code, so reading on from it runs off the end.
  EXPECT_TRUE(t("macel").eof());

  EXPECT_EQ(z.search("2400014", "ROSSI"), 1);  // both given: the code is used
  EXPECT_EQ(codes(z), QStringList({"2400014"}));
  EXPECT_TRUE(prompts.prompts().empty());
}

// CARNI occurs at the start of two names and at the end of a third; all three are listed, by code
// and not by name.
TEST_F(ZoomTest, NameSearchFindsAPieceAnywhereCaseSensitive) {
  ui::ScriptedPrompter prompts;
  common::ZoomLogic z(&t("ris"), common::Register::Ris);
  common::ZoomLogic m(&t("macel"), common::Register::Macel);
  EXPECT_EQ(m.search("", "CARNI"), 3);
  EXPECT_EQ(codes(m), QStringList({"1300005", "1400001", "2400014"}));
  // A piece of a name can be in any row, so the register is read to its end.
  EXPECT_TRUE(t("macel").eof());

  EXPECT_EQ(m.search("", "CARNE"), 0);  // "la carne buona" is stored in lower case
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0], (ui::Prompt{"Dato non trovato", ui::Icon::Exclamation, "Zoom"}));

  EXPECT_EQ(z.search("99", ""), 0);  // empty register
  EXPECT_EQ(prompts.texts().last(), "Dato non trovato");
}

TEST_F(ZoomTest, EmptyBoxesKeepTheListAndNoSelectionKeepsThePickerOpen) {
  ui::ScriptedPrompter prompts;
  common::ZoomLogic z(&t("macel"), common::Register::Macel);
  z.search("14", "");
  // Blanks count as nothing typed. The result is still 1 because the list of the search before
  // stays, and its size is returned.
  EXPECT_EQ(z.search("  ", ""), 1);
  EXPECT_EQ(codes(z), QStringList({"1400001"}));
  EXPECT_EQ(prompts.prompts().back(),
            (ui::Prompt{"Inserire uno dei prametri di ricerca", ui::Icon::Stop, "Zoom"}));
  // -1 stands for no selected row: a message appears and nothing is returned, so the caller has no
  // choice to write.
  EXPECT_FALSE(z.choose(-1));
  EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Selezionare una riga", ui::Icon::Exclamation, "Ricerca"}));
  // The joined code 1400001 comes back in its two parts, province and code.
  const auto chosen = z.choose(0);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->first, "14");
  EXPECT_EQ(chosen->second, "00001");
}

TEST_F(ZoomTest, FormWritesTheChoiceIntoTheCallersBoxes) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  // The boxes start with values no butcher has, so a picker that closes without a choice can be
  // seen to leave them alone.
  QLineEdit prov("XX"), codi("99999");
  auto search_and_pick = [](const char* code, const char* name, int row, bool expect_closed) {
    // Captures by value, because the handler runs after this helper has returned and its
    // parameters are gone.
    return [=](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Zoom");
      QTest::keyClicks(d.findChild<QLineEdit*>("ccodi"), code);
      QTest::keyClicks(d.findChild<QLineEdit*>("cragi"), name);
      d.findChild<QPushButton*>("cerca")->click();
      auto* list = d.findChild<QTableView*>("elenco");
      // A negative row stands for a person who selects nothing.
      if (row >= 0) list->selectRow(row);
      d.findChild<QPushButton*>("scegli")->click();
      EXPECT_EQ(d.isVisible(), !expect_closed);
      // The refused choice left the picker open, so it has to be closed here or zoom() would not
      // return.
      if (!expect_closed) d.findChild<QPushButton*>("esci")->click();
    };
  };

  // Nothing selected: the boxes stay, the picker stays open until "Esci".
  modals.expect("zoom", search_and_pick("13", "", -1, false));
  common::zoom(registers(), "macel", prov, codi);
  EXPECT_EQ(prov.text(), "XX");
  EXPECT_EQ(codi.text(), "99999");

  // A name typed in lower case is searched in capitals.
  modals.expect("zoom", search_and_pick("", "carni m", 0, true));
  // "CARNI M" fits CARNI MONTANE alone, so row 0 is 14 00001.
  common::zoom(registers(), "macel", prov, codi);
  EXPECT_EQ(prov.text(), "14");
  EXPECT_EQ(codi.text(), "00001");

  modals.expect("zoom", search_and_pick("13", "", 1, true));
  // Row 1 of the three codes of province 13, counted from 0, is 1300010.
  common::zoom(registers(), "macel", prov, codi);
  EXPECT_EQ(prov.text() + codi.text(), "1300010");

  // A "Cerca" with both boxes emptied keeps the rows and the row chosen in them.
  modals.expect("zoom", [](QDialog& d) {
    QTest::keyClicks(d.findChild<QLineEdit*>("ccodi"), "13");
    d.findChild<QPushButton*>("cerca")->click();
    d.findChild<QTableView*>("elenco")->selectRow(2);
    d.findChild<QLineEdit*>("ccodi")->clear();
    // This search is refused with a message, but the selection made above must survive it for
    // "scegli" to work.
    d.findChild<QPushButton*>("cerca")->click();
    EXPECT_EQ(d.findChild<QTableView*>("elenco")->model()->rowCount(), 3);
    d.findChild<QPushButton*>("scegli")->click();
  });
  common::zoom(registers(), "macel", prov, codi);
  // Row 2, selected before the refused search, is 1300020.
  EXPECT_EQ(prov.text() + codi.text(), "1300020");
  EXPECT_EQ(prompts.texts().last(), "Inserire uno dei prametri di ricerca");

  // "Esci" without a search.
  modals.expect("zoom", [](QDialog& d) { d.findChild<QPushButton*>("esci")->click(); });
  common::zoom(registers(), "macel", prov, codi);
  // Closed without a choice, the picker leaves the boxes with the result of the opening before.
  EXPECT_EQ(prov.text() + codi.text(), "1300020");
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty());
}

}  // namespace
