// The animal and farm look-ups against the simulated service on loopback.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <mutex>

#include "common/allev_r.h"
#include "common/animale_r.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "../support/qt_app.h"
#include "../support/typing.h"
#include "service/operations.h"

// Lets a failed check print the text in quotes instead of raw bytes. It stands outside the unnamed
// namespace because GoogleTest finds it by argument-dependent lookup, in the namespace of QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Gives each test its own running simulator with two animals and two farms, so that expected rows,
// verdicts and call counts are exact.
class ServiceLookUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    ASSERT_TRUE(sim_.start(0));
    // Asked for only after the start, when the simulator is running.
    settings_.wsdl_url = sim_.wsdl_url();
    settings_.timeout_ms = 10000;
    // The simulator answers requests from the same state, so it is changed under its mutex. The
    // lock lasts until the end of SetUp.
    std::lock_guard lock(sim_.state().mutex);
    sim_.state().clear();  // only the animals and farms below
    docvarn::Animal a;
    a.ear_tag = "IT054990000108";
    a.sog_note = "ATTENZIONE AZIENDA DI NASCITA NON ISCRITTA";
    a.sog_razz = "Razza: Chianina";
    a.sog_sess = "F";
    a.nas_data = QDate(2006, 4, 9);
    a.nas_prov = "PG";
    a.nas_codi = "60001";
    a.nas_ragi = "AZIENDA AGRICOLA BIANCHI";
    a.pro_prov = "TR";
    a.pro_codi = "60002";
    a.pro_ragi = "AZIENDA AGRICOLA VERDI";
    sim_.state().animals.push_back(a);
    // The same object is changed and added again, so the second animal differs from the first only
    // in ear tag and note.
    a.ear_tag = "IT054990000109";
    a.sog_note = "ANIMALE NON CERTIFICABILE: ETA' SUPERIORE";
    sim_.state().animals.push_back(a);

    docvarn::Farm f;
    f.pro_prov = "PG";
    f.pro_codi = "60001";
    f.pro_asl = "051PG100";
    f.pro_ragi = "AZIENDA AGRICOLA BIANCHI";
    f.pro_indic = "Loc. Pila 4";
    f.pro_tel1 = "075 600001";
    f.isc_d820 = QDate(2004, 1, 1);
    sim_.state().farms.push_back(f);
    // The second farm keeps the province, address and telephone of the first. Both names contain
    // "BIANC", but only this one contains "BIANCONI", so a search can match two farms or one.
    f.pro_codi = "60009";
    f.pro_asl = "051PG109";
    f.pro_ragi = "AZIENDA AGRICOLA BIANCONI";
    // With this date set the farm counts as withdrawn, and the list shows "NO" for it instead of
    // "SI".
    f.dim_d820 = QDate(2008, 6, 1);
    sim_.state().farms.push_back(f);
  }

  docvarn::Simulator sim_{docvarn::Style::Rpc};
  soap::Settings settings_;
};

TEST_F(ServiceLookUpTest, AnimalShownWithItsVerdict) {
  ui::ScriptedPrompter prompts;
  service::OneCall channel(settings_);
  common::AnimaleRLogic logic;
  // The blanks around the ear tag are deliberate: the recorded arguments below show that it is
  // sent without them.
  auto shown = logic.cerca(channel, "  IT054990000108 ");
  // The boxes hold finished texts, not raw fields: the breed in capitals, the date as
  // day-month-year, and province and code joined, so "PG" and "60001" become "PG60001".
  EXPECT_EQ(shown.boxes[0], "RAZZA: CHIANINA");
  EXPECT_EQ(shown.boxes[1], "Sesso: F");
  EXPECT_EQ(shown.boxes[2], "Nascita: 09-04-2006");
  EXPECT_EQ(shown.boxes[3], "Allev.: PG60001 AZIENDA AGRICOLA BIANCHI");
  EXPECT_EQ(shown.boxes[4], "Prop.: TR60002 AZIENDA AGRICOLA VERDI");
  // A note about the farm of birth still counts as certifiable here.
  EXPECT_EQ(shown.verdict, "ANIMALE CERTIFICABILE VARN");
  const auto calls = sim_.calls();
  // One search makes exactly one call to the service.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "Ritorna_Dati_Animale");
  EXPECT_EQ(calls[0].arguments, QStringList({"IT054990000108", "1", "", ""}));

  // A note that rules the animal out becomes the verdict itself, word for word.
  EXPECT_EQ(logic.cerca(channel, "IT054990000109").verdict, "ANIMALE NON CERTIFICABILE: ETA' SUPERIORE");
  EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(ServiceLookUpTest, AnimalFormAsksNothingWithoutEarTagAndReportsAFailedCall) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  // The steps are queued first and run once animale_r() opens its dialog. They have to close it,
  // or the call at the end would not return.
  modals.expect("animale_r", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Ricerca Animali");
    // The box is still empty, so this click must lead to a message and not to a call.
    d.findChild<QPushButton*>("cerca")->click();
    EXPECT_TRUE(sim_.calls().empty());
    // Typed in small letters, while the simulator holds the tag in capitals: the search must find
    // it all the same.
    QTest::keyClicks(d.findChild<QLineEdit*>("csog_matr"), "it054990000108");
    d.findChild<QPushButton*>("cerca")->click();
    EXPECT_EQ(d.findChild<QLineEdit*>("csog_sess")->text(), "Sesso: F");
    EXPECT_EQ(d.findChild<QLabel*>("cverdetto")->text(), "ANIMALE CERTIFICABILE VARN");
    // Only the next call fails, so the search just before it has filled the boxes that must now be
    // emptied.
    sim_.fail_next(docvarn::Failure::SoapFault);
    d.findChild<QPushButton*>("cerca")->click();
    EXPECT_EQ(d.findChild<QLineEdit*>("csog_sess")->text(), "");  // emptied before the call
    EXPECT_EQ(d.findChild<QLabel*>("cverdetto")->text(), "");
    d.reject();
  });
  common::animale_r(settings_);
  // One message for the empty box and one for the failed call. The successful search in between
  // says nothing.
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[0], (ui::Prompt{"Inserire al matricola!", ui::Icon::Stop, "Attenzione"}));
  EXPECT_TRUE(prompts.prompts()[1].text.startsWith("Error: 4 - ")) << prompts.prompts()[1].text.toStdString();
  EXPECT_EQ(prompts.prompts()[1].icon, ui::Icon::None);
  EXPECT_EQ(prompts.prompts()[1].title, "");
}

TEST_F(ServiceLookUpTest, FarmSearchSendsBothBoxesAndListsTheAnswer) {
  ui::ScriptedPrompter prompts;
  service::OneCall channel(settings_);
  common::AllevRLogic logic;
  // The result is the number of farms found, and the rows themselves stay in the logic object.
  EXPECT_EQ(logic.cerca(channel, " 051pg ", " BIANC "), 2);
  // Blanks at the ends are cut off, but small letters are sent as typed.
  EXPECT_EQ(sim_.calls().back().arguments, QStringList({"051pg", "BIANC"}));
  ASSERT_EQ(logic.rows().size(), 2u);
  // The last column is the row's number, right-aligned in ten places: nine blanks and "1".
  EXPECT_EQ(logic.rows()[0],
            QStringList({"PG60001", "051PG100", "AZIENDA AGRICOLA BIANCHI", "SI", "         1"}));
  EXPECT_EQ(logic.rows()[1].at(3), "NO");  // withdrawn
  EXPECT_EQ(logic.rows()[1].at(4), "         2");

  // Finding nothing clears no doubt by itself, so the user is told, and the result is zero.
  EXPECT_EQ(logic.cerca(channel, "", "NESSUNA"), 0);
  EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Dato non trovato", ui::Icon::Stop, "Attenzione"}));
  // Remembered to show that a search with nothing but blanks is refused before any call is made.
  const size_t calls = sim_.calls().size();
  EXPECT_EQ(logic.cerca(channel, " ", ""), 0);
  EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Inserire i dati di ricerca!", ui::Icon::Stop, "Attenzione"}));
  EXPECT_EQ(sim_.calls().size(), calls);
}

TEST_F(ServiceLookUpTest, FarmCardOpensFromTheChosenRow) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  // The card opens from inside these steps, while the list is still on screen, so the steps for
  // both dialogs are queued before allev_r() is called.
  modals.expect("allev_r", [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Ricerca Allevatori");
    QTest::keyClicks(d.findChild<QLineEdit*>("cpro_ragi"), "bianconi");
    d.findChild<QPushButton*>("cerca")->click();
    d.findChild<QPushButton*>("scheda")->click();  // nothing selected
    // The search for "bianconi" leaves a single farm, so row 0 is the withdrawn one.
    d.findChild<QTableView*>("elenco")->selectRow(0);
    d.findChild<QPushButton*>("scheda")->click();
    d.findChild<QPushButton*>("esci")->click();
  });
  // Filled while the card is open and compared after both dialogs are closed, when their widgets
  // can no longer be read.
  QString ragi, code, asl, indic, tel;
  modals.expect("allev_d", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Dati Allevatore");
    ragi = d.findChild<QLineEdit*>("cpro_ragi")->text();
    code = d.findChild<QLineEdit*>("cpro_code")->text();
    asl = d.findChild<QLineEdit*>("cpro_asl")->text();
    indic = d.findChild<QLineEdit*>("cpro_indic")->text();
    tel = d.findChild<QLineEdit*>("cpro_tel1")->text();
    d.findChild<QPushButton*>("esci")->click();
  });
  common::allev_r(settings_);
  EXPECT_EQ(prompts.texts(), QStringList({"Selezionare un allevatore"}));
  EXPECT_EQ(prompts.prompts()[0].title, "Gestione Allevatori");
  EXPECT_EQ(ragi, "AZIENDA AGRICOLA BIANCONI");
  EXPECT_EQ(code, "PG60009");
  EXPECT_EQ(asl, "051PG109");
  EXPECT_EQ(indic, "Loc. Pila 4");
  EXPECT_EQ(tel, "075 600001");
  // Nothing left over means that both dialogs really opened. Without this check, steps that never
  // ran would go unnoticed.
  EXPECT_EQ(modals.pending(), 0);
}

// At the keyboard: after "Cerca" said there is nothing to search for, or found nothing,
// the cursor is back in the first box; Enter there searches; Tab into the list chooses its
// first farm, which "SCHEDA" then opens, pressed with Enter.
TEST_F(ServiceLookUpTest, FarmSearchAtTheKeyboard) {
  using testsupport::focus_name;
  using testsupport::press;
  using testsupport::type_keys;
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  QStringList after;  // where the cursor was after each step
  modals.expect("allev_r", [&](QDialog& d) {
    // Key presses and focus need an active window.
    testsupport::activate(d);
    auto* cerca = d.findChild<QPushButton*>("cerca");
    QTest::mouseClick(cerca, Qt::LeftButton);  // both boxes empty
    after << focus_name(d);
    type_keys(d, "nessuna");
    press(d, Qt::Key_Return);
    after << focus_name(d);
    // Seven presses, one for each letter of "nessuna", empty the box for the next search.
    for (int i = 0; i < 7; ++i) press(d, Qt::Key_Backspace);
    type_keys(d, "bianconi");
    press(d, Qt::Key_Return);
    // The limit of six keeps a broken tab order from looping forever. The focus recorded next then
    // shows where the cursor stopped.
    for (int tabs = 0; tabs < 6 && focus_name(d) != "elenco"; ++tabs) press(d, Qt::Key_Tab);
    after << focus_name(d);
    for (int tabs = 0; tabs < 6 && focus_name(d) != "scheda"; ++tabs) press(d, Qt::Key_Tab);
    after << focus_name(d);
    press(d, Qt::Key_Return);
    d.reject();
  });
  QString card;
  modals.expect("allev_d", [&](QDialog& d) {
    card = d.findChild<QLineEdit*>("cpro_ragi")->text();
    d.reject();
  });
  common::allev_r(settings_);
  // "Selezionare un allevatore" is absent, which proves that entering the list with Tab has
  // selected a row.
  EXPECT_EQ(prompts.texts(), QStringList({"Inserire i dati di ricerca!", "Dato non trovato"}));
  EXPECT_EQ(after, QStringList({"cpro_ragi", "cpro_ragi", "elenco", "scheda"}));
  EXPECT_EQ(card, "AZIENDA AGRICOLA BIANCONI");
  EXPECT_EQ(modals.pending(), 0);
}

TEST_F(ServiceLookUpTest, FarmListAndCardShowWhatTheyHold) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  const QString long_name = "SOCIETA' AGRICOLA ALLEVAMENTI RIUNITI DELLA VALLE";
  {
    std::lock_guard lock(sim_.state().mutex);
    // Farm 0 is the one with ASL code 051PG100, which the search below finds. Its long name tests
    // the widths of column and card.
    sim_.state().farms[0].pro_ragi = long_name;
  }
  QStringList captions;
  bool name_whole = false, code_whole = false;
  modals.expect("allev_r", [&](QDialog& d) {
    testsupport::activate(d);
    // Searches by the second box this time, entered as if by a mouse click.
    d.findChild<QLineEdit*>("cpro_code")->setFocus(Qt::MouseFocusReason);
    testsupport::type_keys(d, "051pg100");
    d.findChild<QPushButton*>("cerca")->click();
    auto* list = d.findChild<QTableView*>("elenco");
    for (int c = 0; c < list->model()->columnCount(); ++c)
      captions << list->model()->headerData(c, Qt::Horizontal).toString();
    // The widths are measured in the list's own font, so the check does not depend on the fonts
    // installed.
    const QFontMetrics fm(list->font());
    name_whole = list->columnWidth(2) >= fm.horizontalAdvance(long_name);
    code_whole = list->columnWidth(0) >= fm.horizontalAdvance("PG60001");
    list->selectRow(0);
    d.findChild<QPushButton*>("scheda")->click();
    d.findChild<QPushButton*>("esci")->click();
  });
  int cursor = -1;
  bool card_whole = false;
  modals.expect("allev_d", [&](QDialog& d) {
    auto* ragi = d.findChild<QLineEdit*>("cpro_ragi");
    // QLineEdit puts the cursor at the end when its text is set, which would scroll a long name to
    // its last letters. The card has to move it back.
    cursor = ragi->cursorPosition();
    card_whole = ragi->width() >= QFontMetrics(ragi->font()).horizontalAdvance(long_name);
    d.findChild<QPushButton*>("esci")->click();
  });
  common::allev_r(settings_);
  // No column for the record number: the list is the farm's own data.
  EXPECT_EQ(captions, QStringList({"Codice Consorzio", "Codice ASL", "Ragione Sociale", "1760\nIscrizione"}));
  EXPECT_TRUE(name_whole);
  EXPECT_TRUE(code_whole);
  EXPECT_EQ(cursor, 0);  // the name shows from its start
  EXPECT_TRUE(card_whole);
  EXPECT_EQ(modals.pending(), 0);
}

}  // namespace
