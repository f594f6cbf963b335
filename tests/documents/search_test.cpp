// The document search, the whole road of one document, and the speed of the lists.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "documents/documenti_di_macellazione.h"
#include "documents/documenti_di_macellazione_ricerca.h"
#include "documents/parts.h"
#include "fixture.h"
#include "service/operations.h"
#include "platform/ui/modal.h"

namespace documents::testing {
namespace {

// Drives the document search against a simulated service, both directly through SearchLogic and
// through the real form with clicks and keys. Documents, lots and processings are put in sim()
// first, ricerca fetches the list, and loading a row fills the lower list with the processings of
// the document's lot or with its parts. Results are read back from the two lists, the lavor table,
// the recorded service calls, and the prompts and abandon messages the fixture collects. Tests
// that open the slaughter form queue a handler in ScriptedModals before the click, because the
// handler runs while that click is still in progress.
class Search : public DocFixture {
 public:
  // The names shown for butcher codes, such as MACELLERIA UNO for BU00001, have to be in place
  // before a test body runs; no test here adds them itself.
  void SetUp() override {
    DocFixture::SetUp();
    add_usual_registers();
  }
  // Builds a document of 300 with one part of 120 and neither a lab_ nor an int_ holder, so
  // choosing it lists the part. Tests that want a lot fill in one of those holder pairs, and clear
  // parts[0] when the part must not be there.
  docvarn::Document doc(int number) {
    docvarn::Document d;
    d.doc_nume = number;
    // The number is zero-padded to ten digits, so 72 gives IT0000000072. Tests rely on this to
    // predict the ear tag from the document number.
    d.doc_matr = QStringLiteral("IT%1").arg(number, 10, 10, QLatin1Char('0'));
    d.doc_data = d.mat_data = QDate(2026, 12, 18);
    d.mat_prov = "AB", d.mat_codi = "12345", d.mat_nume = "9";
    d.con_prov = "CD", d.con_codi = "54321";
    d.doc_peso = 300;
    d.parts[0].prov = "BU", d.parts[0].codi = "00001", d.parts[0].peso = 120;
    return d;
  }
};

TEST_F(Search, NeedsAParameterAndListsPartsOfTheChosenDocument) {
  sim().documents.push_back(doc(40));
  SearchLogic s(ctx_, [](int, const QString&) {});
  // No number and no tick: the search is refused with a prompt and no service call, yet ricerca
  // returns true. False is kept for the service having failed, so callers can't read true as
  // "something was found".
  EXPECT_TRUE(s.ricerca("", false));
  EXPECT_EQ(prompts_->texts(), QStringList({"Scegliere un parametro di ricerca."}));
  EXPECT_EQ(calls("Ritorna_Domumenti_Incompleti_b"), 0);
  prompts_->clear();
  EXPECT_TRUE(s.ricerca("", true));
  ASSERT_EQ(s.listed().size(), 1u);
  // A leftover row is planted so that the empty table checked below proves the row click cleared
  // it, rather than that it was empty from the start.
  ASSERT_TRUE(ctx_.tables.lavor->append({{"taglio", std::string("OLD")}}).ok());
  EXPECT_TRUE(s.row_click(s.listed()[0]));
  ASSERT_EQ(s.lower().size(), 1u);
  // Column 2 is the weight of the part, 3 its cut and 4 the name found for its code; parts[0] is
  // the one shown as MEZZENA SX.
  EXPECT_EQ(s.lower()[0][2], "120");
  EXPECT_EQ(s.lower()[0][3], "MEZZENA SX");
  EXPECT_EQ(s.lower()[0][4], "MACELLERIA UNO");
  // On an empty table going to the top lands at the end of file, which is how emptiness is checked
  // here.
  ctx_.tables.lavor->go_top();
  EXPECT_TRUE(ctx_.tables.lavor->eof());  // emptied on every row click
  // A number that matches nothing is a normal answer: one prompt, and still true.
  EXPECT_TRUE(s.ricerca("999", false));
  EXPECT_EQ(prompts_->texts(), QStringList({"Dato non trovato"}));
}

TEST_F(Search, LotTheServiceDoesNotReturnAsksForNoProcessings) {
  auto d = doc(41);
  // The lab_ pair says the rest went to LB00001, but no lot is put in sim().lots, so the request
  // for it comes back without a row.
  d.lab_intp = "LB", d.lab_intc = "00001";
  sim().documents.push_back(d);
  SearchLogic s(ctx_, [](int, const QString&) {});
  ASSERT_TRUE(s.ricerca("41", false));
  ASSERT_EQ(s.listed().size(), 1u);
  EXPECT_TRUE(s.row_click(s.listed()[0]));
  EXPECT_EQ(calls("Ritorna_lotti"), 1);
  for (const auto& c : sim_->calls())
    if (c.operation == "Ritorna_lotti") {
      // Holder code first, then the document number right-aligned in ten columns (eight blanks and
      // 41), and last the holder kind, 2 for a lab_ holder.
      EXPECT_EQ(c.arguments, QStringList({"LB00001", "1", "        41", "", "", "2"}));
    }
  EXPECT_EQ(calls("Ritorna_lavorazioni"), 0);
  // The document still has its part of 120, but the holder of the rest decides what is listed:
  // without a lot the list stays empty and does not fall back to the parts.
  EXPECT_TRUE(s.lower().empty());
  // A missing lot is not a service failure, so the work goes on.
  EXPECT_TRUE(abandon_messages_.empty());
}

// A document whose rest is a lot lists the lot's processings, asked with the lot row's
// holder, and leaves them in lavor; the lot stays in lotti_r.
TEST_F(Search, LotListsItsProcessingsAskedWithTheLotsHolder) {
  // IN00001 holds the lot in the second case; IN00002 is the destination of one processing, so a
  // name taken from the wrong code would show.
  add_interm("IN00001", "INTERMEDIARIO SRL");
  add_interm("IN00002", "ALTRO INTERMEDIARIO");
  // The same steps run for both sorts of holder. The flag picks the int_ or the lab_ fields, and
  // kind is the text the service must receive, matching the 3 or 2 stored in the lot's
  // holder_kind.
  struct Case {
    const char* holder;  // the document's holder code
    bool intermediary;
    const char* kind;
  } cases[] = {{"LB00001", false, "2"}, {"IN00001", true, "3"}};
  // Goes up with each case, because the first case's document, lot and processings stay in the
  // simulator. Document 60 has lot 60VARN and document 61 has lot 61VARN, so neither search picks
  // up the other's rows.
  int number = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    const QString holder = QString::fromLatin1(c.holder);
    auto d = doc(number);
    d.parts[0] = {};
    if (c.intermediary)
      d.int_prov = holder.left(2), d.int_codi = holder.mid(2);
    else
      d.lab_intp = holder.left(2), d.lab_intc = holder.mid(2);
    sim().documents.push_back(d);
    docvarn::Lot lot;
    lot.lotto_n = QStringLiteral("%1VARN").arg(number);
    lot.doc_nume = number;
    lot.holder_kind = c.intermediary ? 3 : 2;
    lot.holder = holder;
    lot.peso = lot.res_peso = 300;
    sim().lots.push_back(lot);
    // Adds a processing that takes its input from this lot, with the holder in the pair of fields
    // the case calls for. The pointer it returns is used within the same statement, before another
    // push_back could move the element.
    auto processing = [&](double peso, const char* taglio) {
      docvarn::Processing p;
      (c.intermediary ? p.int_prov : p.lab_prov) = holder.left(2);
      (c.intermediary ? p.int_codi : p.lab_codi) = holder.mid(2);
      p.lotto_ing = lot.lotto_n;
      p.lotto_out = "OUT1";
      p.peso_cer = int(peso);
      p.taglio = taglio;
      sim().processings.push_back(p);
      return &sim().processings.back();
    };
    // Four rows for the four ways a destination can be given: a butcher code, another
    // intermediary, free text, and none. The comma matters: the call adds the row first, and
    // back() then refers to that same row.
    processing(40, "FESA")->mac_prov = "BU", sim().processings.back().mac_codi = "00002";
    processing(25, "LOMBATA")->new_intp = "IN", sim().processings.back().new_intc = "00002";
    processing(12, "MACINATO")->lav_dest = "MENSA AZIENDALE";
    processing(3, "SCARTO");  // no destination
    // Drops the calls recorded so far, so the arguments gathered below belong to this case.
    sim_->clear_calls();

    SearchLogic s(ctx_, [](int, const QString&) {});
    ASSERT_TRUE(s.ricerca(QString::number(number), false));
    ASSERT_EQ(s.listed().size(), 1u);
    ASSERT_TRUE(s.row_click(s.listed()[0]));
    QStringList lotti_args, lavorazioni_args;
    for (const auto& call : sim_->calls()) {
      if (call.operation == "Ritorna_lotti") lotti_args = call.arguments;
      if (call.operation == "Ritorna_lavorazioni") lavorazioni_args = call.arguments;
    }
    EXPECT_EQ(lotti_args, QStringList({holder, "1", QStringLiteral("        %1").arg(number), "",
                                       "", c.kind}));
    // The processings are asked for with the lot number without trailing blanks, although the
    // table cell it is compared with further down needs trimming.
    EXPECT_EQ(lavorazioni_args, QStringList({holder, lot.lotto_n, c.kind}));
    ASSERT_NE(s.lotti_r(), nullptr);
    EXPECT_EQ(common::trim_right(q(s.lotti_r()->text("lotto_n"))), lot.lotto_n);
    // lavor is shared by both cases, so four and not eight in the second one shows that the
    // earlier rows were replaced.
    EXPECT_EQ(ctx_.tables.lavor->record_count(), 4u);
    ASSERT_EQ(s.lower().size(), 4u);
    const auto& r = s.lower();
    EXPECT_EQ(common::trim_right(r[0][0]), lot.lotto_n);
    EXPECT_EQ(common::trim_right(r[0][1]), "OUT1");
    // Weights and row numbers come as text right-aligned in ten columns: 40 has eight blanks
    // before it, row 1 has nine.
    EXPECT_EQ(r[0][2], "        40");
    EXPECT_EQ(common::trim_right(r[0][3]), "FESA");
    // Column 4 follows whichever destination the row has: the butcher's name, the intermediary's
    // name, the free text as typed, or an empty cell.
    EXPECT_EQ(r[0][4], "MACELLERIA DUE");
    EXPECT_EQ(r[0][5], "         1");
    EXPECT_EQ(r[1][4], "ALTRO INTERMEDIARIO");
    EXPECT_EQ(r[2][4], "MENSA AZIENDALE");
    EXPECT_EQ(r[3][4], "");
    EXPECT_EQ(r[3][5], "         4");
    ++number;
  }
  EXPECT_TRUE(abandon_messages_.empty());
  EXPECT_TRUE(prompts_->texts().isEmpty()) << prompts_->texts().join("|").toStdString();
}

// The boxes and buttons of the search form: the number box and the check box exclude
// each other, "Scheda" wants a row, "Nuovo" leaves the last saved number to search for.
TEST_F(Search, FormBoxesAndButtons) {
  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  auto* cfind = search.findChild<QLineEdit*>("cfind_doc");
  auto* check1 = search.findChild<QCheckBox*>("Check1");
  ASSERT_NE(cfind, nullptr);
  ASSERT_NE(check1, nullptr);
  // A number is typed first so that ticking the box has something to empty.
  QTest::keyClicks(cfind, "57");
  check1->click();
  EXPECT_TRUE(check1->isChecked());
  EXPECT_EQ(cfind->text(), "");
  QTest::keyClicks(cfind, "5");  // typing after ticking unticks
  EXPECT_FALSE(check1->isChecked());
  check1->click();
  EXPECT_TRUE(check1->isChecked());
  leave(cfind);  // leaving the box unticks, even empty
  EXPECT_FALSE(check1->isChecked());
  check1->click();
  check1->click();  // a click that unticks empties the number as well
  EXPECT_FALSE(check1->isChecked());
  EXPECT_EQ(cfind->text(), "");

  // No search has run, so no row is current: both buttons must warn with the same prompt, and the
  // check on modals.runs() confirms that neither opened a form.
  search.findChild<QPushButton*>("Scheda")->click();
  search.findChild<QPushButton*>("Stampa")->click();
  ASSERT_EQ(prompts_->prompts().size(), 2u);
  for (const auto& p : prompts_->prompts()) {
    EXPECT_EQ(p.text, "Selezionare un documento di macellazione");
    EXPECT_EQ(p.icon, ui::Icon::Exclamation);
    EXPECT_EQ(p.title, "Gestione Documenti di Macellazione");
  }
  EXPECT_TRUE(modals.runs().isEmpty());

  // The form closed without saving: the box shows the last saved number (varn - 1).
  modals.expect("documenti_di_macellazione", [](QDialog& form) {
    form.findChild<QPushButton*>("Command8")->click();
  });
  search.findChild<QPushButton*>("Nuovo")->click();
  // Nothing pending means the queued handler was used, so the form did open and was closed through
  // its own button.
  EXPECT_EQ(modals.pending(), 0);
  // The next free number is 151, the one a new form shows in RoadOfOneDocument, hence 150 here.
  EXPECT_EQ(cfind->text(), "150");
}

// After "Nuovo" the number box holds the last saved number and "Ricerca" finds that
// document, even when all active documents were listed before: a box that shows a number
// never goes with the tick that ignores it.
TEST_F(Search, NuovoLeavesTheNumberToSearchForAlone) {
  for (int n : {149, 150}) sim().documents.push_back(doc(n));
  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  search.resize(800, 600);
  search.show();
  auto* check1 = search.findChild<QCheckBox*>("Check1");
  auto* ricerca = search.findChild<QPushButton*>("Ricerca");
  QTest::mouseClick(check1, Qt::LeftButton);
  ASSERT_TRUE(check1->isChecked());
  QTest::mouseClick(ricerca, Qt::LeftButton);
  ASSERT_EQ(search.documents_model().rowCount(), 2);
  modals.expect("documenti_di_macellazione", [](QDialog& form) {
    QTest::mouseClick(form.findChild<QPushButton*>("Command8"), Qt::LeftButton);
  });
  QTest::mouseClick(search.findChild<QPushButton*>("Nuovo"), Qt::LeftButton);
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_EQ(search.findChild<QLineEdit*>("cfind_doc")->text(), "150");
  EXPECT_FALSE(check1->isChecked());
  QTest::mouseClick(ricerca, Qt::LeftButton);
  ASSERT_EQ(search.documents_model().rowCount(), 1);
  EXPECT_EQ(search.documents_model().index(0, 0).data().toString().trimmed(), "150");
  EXPECT_TRUE(prompts_->texts().isEmpty()) << prompts_->texts().join("|").toStdString();
}

// While the slaughter form is open on a row of documenti, the list beneath it may
// repaint: reading its cells leaves the form's row current.
TEST_F(Search, ListRepaintKeepsTheFormsRowCurrent) {
  for (int n : {70, 71, 72}) sim().documents.push_back(doc(n));
  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  // The view needs a size and must be shown, otherwise the repaint below would have no cells to
  // read.
  search.resize(800, 600);
  search.show();
  search.findChild<QCheckBox*>("Check1")->click();
  search.findChild<QPushButton*>("Ricerca")->click();
  ASSERT_EQ(search.documents_model().rowCount(), 3);
  auto* elenco = search.findChild<QTableView*>("elenco");
  // View rows count from 0 and table records from 1, so row 1 is record 2, document 71.
  elenco->selectRow(1);
  // A failed ASSERT inside the handler leaves just the handler, and a form that never opens runs
  // none of it. The flag turns both into a failure of the test.
  bool ran = false;
  modals.expect("documenti_di_macellazione", [&](QDialog& dlg) {
    auto& form = static_cast<DocumentiDiMacellazione&>(dlg);
    xbase::Table* d = form.logic().documenti();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->recno(), 2u);
    // Rows on either side of the form's own are read, since fetching a cell from another record is
    // what could move the table's current row away from 71.
    EXPECT_EQ(search.documents_model().index(0, 0).data().toString(), "        70");
    EXPECT_EQ(search.documents_model().index(2, 2).data().toString().trimmed(), "IT0000000072");
    // repaint() paints at once, whereas update() would wait for the event loop and the checks
    // below would run too early.
    elenco->repaint();
    EXPECT_EQ(d->recno(), 2u);
    EXPECT_EQ(q(d->text("doc_nume")).trimmed(), "71");
    ran = true;
  });
  search.findChild<QPushButton*>("Scheda")->click();
  EXPECT_TRUE(ran);
}

// The arrow keys move the current row as the mouse does: the row they reach is loaded (its
// lot and processings, or its parts), and "Stampa" opens the form on it with its own lot.
TEST_F(Search, ArrowKeysLoadTheRowTheyReachAndTheFormOpensOnIt) {
  // Row 0 will be document 60 with a lot and no parts, row 1 document 61 with a part and no lot,
  // so moving between them changes what both the lower list and lavor must hold.
  auto with_lot = doc(60);
  with_lot.parts[0] = {};
  with_lot.lab_intp = "LB", with_lot.lab_intc = "00001";
  sim().documents.push_back(with_lot);
  sim().documents.push_back(doc(61));
  docvarn::Lot lot;
  lot.lotto_n = "60VARN", lot.doc_nume = 60, lot.holder_kind = 2, lot.holder = "LB00001";
  lot.peso = lot.res_peso = 300;
  sim().lots.push_back(lot);
  docvarn::Processing p;
  p.lab_prov = "LB", p.lab_codi = "00001", p.lotto_ing = "60VARN", p.lotto_out = "OUT1";
  p.peso_cer = 40, p.taglio = "FESA", p.mac_prov = "BU", p.mac_codi = "00002";
  sim().processings.push_back(p);

  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  search.resize(800, 600);
  search.show();
  auto* check1 = search.findChild<QCheckBox*>("Check1");
  auto* ricerca = search.findChild<QPushButton*>("Ricerca");
  auto* elenco = search.findChild<QTableView*>("elenco");
  // visualRect() is in viewport coordinates, so the click is sent to the viewport and not to the
  // table itself.
  auto click_row = [&](int row) {
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {},
                      elenco->visualRect(search.documents_model().index(row, 0)).center());
  };
  check1->click();
  ricerca->click();
  ASSERT_EQ(search.documents_model().rowCount(), 2);
  click_row(0);
  // loaded() counts from 1, so view row 0 reads as 1.
  ASSERT_EQ(search.logic().loaded(), 1u);
  ASSERT_NE(search.logic().lotti_r(), nullptr);
  EXPECT_EQ(search.lower_model().rowCount(), 1);
  EXPECT_EQ(ctx_.tables.lavor->record_count(), 1u);

  QTest::keyClick(elenco, Qt::Key_Down);
  EXPECT_EQ(search.logic().loaded(), 2u);
  // Document 61 has no lot, so the one loaded for 60 must be let go; otherwise the form opened
  // next would receive another document's lot.
  EXPECT_EQ(search.logic().lotti_r(), nullptr);
  ASSERT_EQ(search.lower_model().rowCount(), 1);
  EXPECT_EQ(search.lower_model().index(0, 3).data().toString(), "MEZZENA SX");
  // The processing of document 60 must be gone from lavor as well, even though 61 puts its own
  // part in the lower list.
  ctx_.tables.lavor->go_top();
  EXPECT_TRUE(ctx_.tables.lavor->eof());

  QString number;
  // Starts as true, the opposite of what is expected, so that the check passes only if the handler
  // has run.
  bool with_lot_table = true;
  modals.expect("documenti_di_macellazione", [&](QDialog& dlg) {
    auto& form = static_cast<DocumentiDiMacellazione&>(dlg);
    number = form.findChild<QLineEdit*>("cdoc_nume")->text().trimmed();
    with_lot_table = form.logic().lotti_r() != nullptr;
  });
  search.findChild<QPushButton*>("Stampa")->click();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_EQ(number, "61");
  EXPECT_FALSE(with_lot_table);

  // Back up to the document with a lot: the form gets the lot the search holds.
  check1->click();
  ricerca->click();
  // Starts on the lower row, so that reaching document 60 is the work of the Up key and not of the
  // mouse.
  click_row(1);
  EXPECT_EQ(search.logic().loaded(), 2u);
  QTest::keyClick(elenco, Qt::Key_Up);
  EXPECT_EQ(search.logic().loaded(), 1u);
  modals.expect("documenti_di_macellazione", [&](QDialog& dlg) {
    auto& form = static_cast<DocumentiDiMacellazione&>(dlg);
    number = form.findChild<QLineEdit*>("cdoc_nume")->text().trimmed();
    xbase::Table* handed = form.logic().lotti_r();
    ASSERT_NE(handed, nullptr);
    // The pointers are compared: the form works on the very table the search holds, not on a copy,
    // so the search has to keep it alive while the form is open.
    EXPECT_EQ(handed, search.logic().lotti_r());
    EXPECT_EQ(common::trim_right(q(handed->text("lotto_n"))), "60VARN");
  });
  search.findChild<QPushButton*>("Stampa")->click();
  EXPECT_EQ(number, "60");
}

// Closing the search while it is shown with both lists filled: the views let go of their
// models before the logic they read goes (AddressSanitizer saw the header view ask a
// freed list for its rows).
TEST_F(Search, DestroyedWhileShownWithItsListsFilled) {
  for (int n : {80, 81}) sim().documents.push_back(doc(n));
  // Held by pointer so that the form can be destroyed at a chosen point, while it is still
  // visible.
  auto search = std::make_unique<DocumentiDiMacellazioneRicerca>(ctx_);
  search->resize(800, 600);
  search->show();
  search->findChild<QCheckBox*>("Check1")->click();
  search->findChild<QPushButton*>("Ricerca")->click();
  auto* elenco = search->findChild<QTableView*>("elenco");
  // Selecting a row fills the lower list too, so both views have rows to ask their models for when
  // the form goes.
  elenco->selectRow(1);
  ASSERT_EQ(search->lower_model().rowCount(), 1);
  elenco->repaint();
  // The destruction itself is the test: there is nothing to compare afterwards, it just has to
  // finish without touching freed lists.
  search.reset();
}

TEST_F(Search, NuovoRefusedForASlaughterhouseNotEnrolled) {
  sim().documents.push_back(doc(42));
  int opened = 0;
  // The callback counts how often the logic asks for a form to be opened; a refusal must leave it
  // at zero.
  SearchLogic s(ctx_, [&](int, const QString&) { ++opened; });
  ASSERT_TRUE(s.ricerca("", true));
  // Set after the search, so there is a filled list that the refusal must leave as it was.
  ctx_.login.isc_varn = "NO";
  EXPECT_FALSE(s.nuovo().has_value());
  EXPECT_EQ(prompts_->texts(), QStringList({"Mattatoio non iscritto al VARN!"}));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(s.listed().size(), 1u);
  EXPECT_NE(s.documenti(), nullptr);
}

TEST_F(Search, ServiceFailureEndsTheLauncherWorkWithOneMessage) {
  SearchLogic s(ctx_, [](int, const QString&) {});
  // The failure is set up once. The second ricerca below returns false because the work has
  // already ended, not because of another fault.
  sim_->fail_next(docvarn::Failure::SoapFault);
  EXPECT_FALSE(s.ricerca("", true));
  ASSERT_EQ(abandon_messages_.size(), 1u);
  // Just the start is compared: the code and separator are fixed here, while the rest of the text
  // comes from the fault.
  EXPECT_TRUE(abandon_messages_[0].startsWith("Error: 4 - "));
  EXPECT_FALSE(s.ricerca("", true));  // no second message, no call
  EXPECT_EQ(abandon_messages_.size(), 1u);
}

// An answer the documents cannot use ends the work the same way, and a later failure of
// the service adds no second message.
TEST_F(Search, UnusableAnswerEndsTheLauncherWorkOnce) {
  SearchLogic s(ctx_, [](int, const QString&) {});
  // The message is built as code, then text: code 5 gives "Error: 5 - " followed by the text
  // passed in.
  service_->abandon(platform::Error{"risposta senza il campo esito", 5});
  EXPECT_EQ(prompts_->texts(), QStringList({"Error: 5 - risposta senza il campo esito"}));
  ASSERT_EQ(abandon_messages_.size(), 1u);
  EXPECT_EQ(abandon_messages_[0], "Error: 5 - risposta senza il campo esito");
  // This failure is never met, since after the abandon no request goes out.
  sim_->fail_next(docvarn::Failure::SoapFault);
  EXPECT_FALSE(s.ricerca("", true));
  EXPECT_EQ(calls("Ritorna_Domumenti_Incompleti_b"), 0);
  // Calls made straight through the service object are refused too, not just those of the search;
  // the empty call list confirms that nothing reached the simulator.
  EXPECT_FALSE(service::registra_lotti(service_->one_call(), "LB", "00001", "1", "151", 10, "2").ok());
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_EQ(prompts_->texts().size(), 1);
  EXPECT_EQ(abandon_messages_.size(), 1u);
}

// Log in (the session the login leaves), search, "Nuovo", ear tag, two parts to two
// butchers, save, print: the service holds the document, docma the local copy.
TEST_F(Search, RoadOfOneDocument) {
  sim().documents.push_back(doc(150));
  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  search.show();
  search.findChild<QCheckBox*>("Check1")->click();
  search.findChild<QPushButton*>("Ricerca")->click();
  EXPECT_EQ(search.documents_model().rowCount(), 1);
  EXPECT_EQ(search.documents_model().index(0, 0).data().toString(), "       150");
  EXPECT_EQ(search.documents_model().index(0, 1).data().toString(), "VARN");
  EXPECT_EQ(search.documents_model().index(0, 3).data().toString(), "18-12-2026");

  modals.expect("documenti_di_macellazione", [&](QDialog& dlg) {
    auto& form = static_cast<DocumentiDiMacellazione&>(dlg);
    // Enters a value as a user would. Leaving the box is part of it, because the lookups that
    // follow, such as the animal data and the butcher's name, depend on the field being left.
    auto edit = [&](const char* name, const QString& text) {
      auto* e = form.findChild<QLineEdit*>(name);
      ASSERT_NE(e, nullptr) << name;
      e->setFocus();
      e->clear();
      QTest::keyClicks(e, text);
      leave(e);
    };
    // The form pads the number on the right, while the list above shows 150 with blanks on the
    // left; both are ten characters wide.
    EXPECT_EQ(form.findChild<QLineEdit*>("cdoc_nume")->text(), "151       ");
    // Typed in lower case on purpose: the stored document must have it in capitals, as must the
    // "bu" typed further down.
    edit("cdoc_matr", "it0011223344");
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("csog_dati")->toPlainText().startsWith("Razza Orsanese"));
    edit("cmat_data", "20-12-2026");
    edit("cmat_nume", "12");
    form.findChild<QComboBox*>("cdoc_tani")->setCurrentIndex(0);  // the blank entry is last
    form.findChild<QComboBox*>("cdoc_seur")->setCurrentIndex(2);
    form.findChild<QComboBox*>("cdoc_ingr")->setCurrentIndex(1);
    edit("cdoc_peso", "300");
    // The cms_ boxes end up in parts[0] and the cmd_ boxes in parts[1]. Their weights, 120 and
    // 110, make 230 of the 300 entered above.
    edit("cms_prov", "bu"), edit("cms_codi", "00001"), edit("cms_peso", "120");
    edit("cmd_prov", "BU"), edit("cmd_codi", "00002"), edit("cmd_peso", "110");
    EXPECT_EQ(form.findChild<QLineEdit*>("cmd_ragi")->text(), "MACELLERIA DUE");
    auto* salva = form.findChild<QPushButton*>("Command4");
    EXPECT_TRUE(salva->isEnabled());
    // The answer must be waiting before the click, because saving asks the question while the
    // click is still running.
    prompts_->queue(ui::Answer::Yes);  // print now
    salva->click();
  });
  search.findChild<QPushButton*>("Nuovo")->click();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  EXPECT_EQ(search.findChild<QLineEdit*>("cfind_doc")->text(), "151");

  const docvarn::Document* stored = sim().find_document("1", 151);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->doc_matr, "IT0011223344");
  EXPECT_EQ(stored->parts[0].prov + stored->parts[0].codi, "BU00001");  // MS
  EXPECT_EQ(stored->parts[1].prov + stored->parts[1].codi, "BU00002");  // MD
  EXPECT_EQ(stored->parts[1].peso, 110);
  // The key is the code 1 followed by the number right-aligned in ten columns, so seven blanks
  // stand before 151.
  ASSERT_TRUE(seek_docma(*ctx_.tables.docma, "1       151"));
  EXPECT_EQ(ctx_.tables.docma->text("md_prov") + ctx_.tables.docma->text("md_codi"), "BU00002");
  EXPECT_EQ(ctx_.tables.docma->text("doc_seur"), "U");
  // Saving uses up 151 and moves the counter on by one, padded on the right to ten characters.
  EXPECT_EQ(varn(), "152       ");
  ASSERT_EQ(printed().size(), 1u);
  // Two rows are printed, as many as the parts entered.
  EXPECT_EQ(printed()[0].rows, 2);
  EXPECT_TRUE(printed()[0].text.contains("CERTIFICATO"));
  // Neither of these tables may remain in the directory once the document has been printed.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "anima_dati.dbf"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "docma_web.dbf"));
}

// The whole list travels over loopback (about 10 MB of table XML) and arrives whole; the
// form opens on the row chosen deep in it. How fast is measured in bench/.
TEST_F(Search, TenThousandOpenDocumentsListAndOpen) {
  for (int i = 1; i <= 10000; ++i) sim().documents.push_back(doc(i));
  // Gives the simulated animal the ear tag that doc(5000) builds, so that it matches the document
  // opened below.
  sim().animals.front().ear_tag = "IT0000005000";
  ui::ScriptedModals modals;
  DocumentiDiMacellazioneRicerca search(ctx_);
  search.resize(800, 600);
  search.show();
  search.findChild<QCheckBox*>("Check1")->click();
  search.findChild<QPushButton*>("Ricerca")->click();
  auto* elenco = search.findChild<QTableView*>("elenco");
  elenco->repaint();
  // If the list falls short, the abandon message, when there is one, is printed to tell a failed
  // transfer from an incomplete list.
  ASSERT_EQ(search.documents_model().rowCount(), 10000)
      << (abandon_messages_.empty() ? std::string() : abandon_messages_[0].toStdString());
  EXPECT_EQ(search.documents_model().index(9999, 0).data().toString().trimmed(), "10000");
  // Row 4999 counted from 0 is document 5000, as row 9999 above is document 10000.
  elenco->selectRow(4999);
  QString opened;
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    opened = form.findChild<QLineEdit*>("cdoc_nume")->text().trimmed();
  });
  search.findChild<QPushButton*>("Scheda")->click();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_EQ(opened, "5000");
}

}  // namespace
}  // namespace documents::testing
