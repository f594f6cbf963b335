// The processing search of a laboratory and the entry form of processings, over the logic
// and against the simulated service's demo lots.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "../support/qt_app.h"
#include "../support/widgets.h"
#include "common/helpers.h"
#include "fixture.h"
#include "processing/lavorazioni_form.h"
#include "processing/lavorazioni_ricerca_form.h"
#include "../support/typing.h"
#include "processing/entry_logic.h"
#include "processing/search_logic.h"
#include "processing/sending.h"

namespace processing::testing {
namespace {

using common::q;

class SearchEntry : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    as_laboratory();
  }
  // The row of lotti_r holding `lotto`, after a search of every lot.
  uint32_t row_of(SearchLogic& s, const QString& lotto) { return lot_row(s, lotto); }
  void type_entry(EntryLogic& e, const QString& peso, const QString& cut, int option,
                  const QString& code = {}) {
    e.boxes.cp_peso = peso;
    e.boxes.cp_parte = cut;
    e.choose_option(option);
    e.boxes.cp_prov = code.left(2);
    e.boxes.cp_codi = code.mid(2);
    e.destination_code_left();
  }
};

TEST_F(SearchEntry, LotsAndTheirProcessings) {
  SearchLogic s(work_);
  ASSERT_TRUE(s.ricerca("", "", false));
  EXPECT_EQ(prompt_texts(), QStringList{"Scegliere un parametro di ricerca."});
  EXPECT_EQ(s.lotti_r(), nullptr);

  ASSERT_TRUE(s.ricerca("", "", true));
  ASSERT_GE(s.lot_count(), 3u);
  const uint32_t r21 = row_of(s, "21VARN");
  const LotLine l = s.lot_line(r21);
  EXPECT_EQ(l.tipo, "VARN") << "whatever the document type";
  EXPECT_EQ(l.numero, "        21");
  EXPECT_EQ(l.residuo, "       160");
  EXPECT_EQ(l.recno, QString::number(r21).rightJustified(10));

  prompts_->clear();
  ASSERT_TRUE(s.lot_click(row_of(s, "54VARN")));
  EXPECT_EQ(prompt_texts(), QStringList{"Lotto non lavorato!"});
  prompts_->clear();
  ASSERT_TRUE(s.lot_click(row_of(s, "53VARN")));
  EXPECT_TRUE(prompt_texts().isEmpty());
  ASSERT_EQ(s.processings().size(), 3u);
  EXPECT_EQ(s.processings()[1].destinatario, "DECLASSATA");  // its text
  EXPECT_EQ(s.processings()[2].recno, "         3");
  EXPECT_EQ(s.lavor_r_lot(), "53VARN");

  // Only the ear tag: mode "1" with an empty number.
  sim_->clear_calls();
  ASSERT_TRUE(s.ricerca("", "IT054990000205", false));
  EXPECT_EQ(s.lot_count(), 1u);
  EXPECT_EQ(sim_->calls().back().arguments, (QStringList{"PG20001", "1", "", "", "IT054990000205", "2"}));
  EXPECT_TRUE(s.processings().empty());

  s.esci();
  EXPECT_FALSE(xbase::Table::exists(dir_, kLottiR));
}

// Every cell and caption of a list stands whole in its column: no ear tag, slaughterhouse or
// destination cut short.
void expect_whole_cells(QTableView* view) {
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel& m = *view->model();
  const QFontMetrics cells(view->font()), captions(view->horizontalHeader()->font());
  for (int c = 0; c + 1 < m.columnCount(); ++c) {  // the last one takes the room left
    const QString caption = m.headerData(c, Qt::Horizontal).toString();
    EXPECT_LE(captions.horizontalAdvance(caption), view->columnWidth(c)) << caption.toStdString();
    for (int r = 0; r < m.rowCount(); ++r) {
      const QString text = m.index(r, c).data().toString();
      EXPECT_LE(cells.horizontalAdvance(text), view->columnWidth(c)) << text.toStdString();
    }
  }
}

TEST_F(SearchEntry, ListsShowTheirTextsWhole) {
  ensure_qt_app();
  SearchLogic s(work_);
  LavorazioniRicercaForm form(s);
  form.show();
  auto* lots = testsupport::named_child<QTableView>(form, "elenco");
  ASSERT_NO_FATAL_FAILURE(expect_whole_cells(lots));  // the captions, before any search
  testsupport::named_child<QCheckBox>(form, "check_tutti")->click();
  QTest::mouseClick(testsupport::named_child<QPushButton>(form, "ricerca"), Qt::LeftButton);
  ASSERT_GE(lots->model()->rowCount(), 3);
  expect_whole_cells(lots);
  lots->selectRow(row_of(s, "53VARN") - 1);  // the lot with three processings
  auto* processings = testsupport::named_child<QTableView>(form, "list1");
  ASSERT_EQ(processings->model()->rowCount(), 3);
  expect_whole_cells(processings);
  s.esci();
}

// "Residuo KG" in whole kg, halves away from zero, as the lot-loading list shows it.
TEST_F(SearchEntry, ResidualIsListedRoundedToWholeKilos) {
  ensure_qt_app();
  const struct {
    const char* lot;
    double res_peso;
    const char* listed;
  } cases[] = {{"54VARN", 82.5, "        83"}, {"53VARN", 124.49, "       124"}, {"21VARN", 160, "       160"}};
  for (const auto& c : cases) sim().find_lot(c.lot)->res_peso = c.res_peso;
  SearchLogic s(work_);
  LavorazioniRicercaForm form(s);
  form.show();
  testsupport::named_child<QCheckBox>(form, "check_tutti")->click();
  QTest::mouseClick(testsupport::named_child<QPushButton>(form, "ricerca"), Qt::LeftButton);
  auto* lots = testsupport::named_child<QTableView>(form, "elenco");
  for (const auto& c : cases) {
    const int row = static_cast<int>(row_of(s, c.lot)) - 1;
    ASSERT_GE(row, 0);
    EXPECT_EQ(lots->model()->index(row, 6).data().toString(), c.listed) << c.lot;
  }
  s.esci();
}

TEST_F(SearchEntry, EntryFormTakesTheKeysInItsFirstBoxThatTakesTyping) {
  ensure_qt_app();
  {
    ShownEntryForm shown(work_, "54VARN");
    LavorazioniForm& form = *shown.form;
    // Not the lot's number, type or ear tag, which only show the lot, nor the laboratory's
    // code the login filled in: the weight.
    EXPECT_EQ(testsupport::focus_name(form), "cp_peso");
    // One processing to a shop, typed and added: its row reads whole in the list.
    testsupport::type_keys(form, "40");
    testsupport::press(form, Qt::Key_Tab);  // the outgoing lot's proposal stays
    testsupport::press(form, Qt::Key_Tab);
    testsupport::press(form, Qt::Key_Tab);
    testsupport::type_keys(form, "PERA");
    testsupport::named_child<QRadioButton>(form, "option3")->click();
    EXPECT_EQ(testsupport::focus_name(form), "cp_prov");  // the chosen kind's code
    testsupport::type_keys(form, "vr10001");
    QTest::mouseClick(testsupport::named_child<QPushButton>(form, "aggiungi"), Qt::LeftButton);
    auto* list = testsupport::named_child<QTableView>(form, "list1");
    ASSERT_EQ(list->model()->rowCount(), 1) << prompt_texts().join("|").toStdString();
    expect_whole_cells(list);
  }
}

TEST_F(SearchEntry, ResidualAcceptedOnlyWhenTheServiceAccepts) {
  SearchLogic s(work_);
  ASSERT_TRUE(s.ricerca("54", "", false));
  ASSERT_TRUE(s.lot_click(1));
  {
    EntryLogic e(work_, *s.lotti_r(), 1, s.lavor_r());
    ASSERT_TRUE(e.open().ok());
    EXPECT_EQ(e.boxes.clab_ragi.isEmpty(), false);
    EXPECT_EQ(e.boxes.clotto_out, "54.1.1");
    EXPECT_EQ(e.boxes.cn_prog, 1);
    // 120 of the 200.5 kg are typed in three tries.
    struct Step {
      const char* peso;
      bool added;
      double shown;
    };
    const std::vector<Step> steps = {{"120", true, 80.5}, {"81", false, 80.5}, {"80", true, 0.5}};
    int n = 0;
    for (const Step& st : steps) {
      SCOPED_TRACE(st.peso);
      e.boxes.clotto_out = QStringLiteral("54.1.%1").arg(++n);
      type_entry(e, st.peso, "PERA", 3, "VR10001");
      EXPECT_EQ(e.aggiungi(), st.added);
      EXPECT_EQ(e.cres_peso, st.shown);
      EXPECT_EQ(e.boxes.clotto_out, st.added ? "54.1.1" : QStringLiteral("54.1.%1").arg(n));
    }
    EXPECT_EQ(e.boxes.cn_prog, 3);
    ASSERT_EQ(e.list().size(), 2u);
    // "Elimina" of the 80 kg gives it back to the residual shown.
    prompts_->clear();
    e.elimina(1);
    EXPECT_EQ(prompt_texts(), (QStringList{"Sicuri di voler cancellare la lavorazione?", "Lavorazione eliminata!"}));
    EXPECT_EQ(e.cres_peso, 80.5);
    ASSERT_EQ(e.list().size(), 1u);
    // Nothing is written to the lot while typing.
    ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
    EXPECT_EQ(s.lotti_r()->number("res_peso"), 200.5);
    e.esci();
  }
  ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
  EXPECT_EQ(s.lotti_r()->number("res_peso"), 200.5) << "nothing was sent";
  EXPECT_FALSE(xbase::Table::exists(dir_, kTempLavor));

  // Two sent, the second refused: the lot keeps what the service did not take.
  {
    EntryLogic e(work_, *s.lotti_r(), 1, s.lavor_r());
    ASSERT_TRUE(e.open().ok());
    type_entry(e, "50", "PERA", 3, "VR10001");
    ASSERT_TRUE(e.aggiungi());
    e.boxes.clotto_out = "54.1.2";
    type_entry(e, "30", "PERA", 3, "AR10003");
    ASSERT_TRUE(e.aggiungi());
    sim().refuse_processing_rows = {2};
    prompts_->clear();
    e.conferma();
    EXPECT_EQ(prompt_texts(), QStringList{"Si sono verificati problemi con alcune lavorazioni!"});
  }
  ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
  EXPECT_EQ(s.lotti_r()->number("res_peso"), 150.5);
  EXPECT_EQ(residual("54VARN"), 150.5);
}

TEST_F(SearchEntry, NumberingGoesOnAfterTheStoredProcessings) {
  SearchLogic s(work_);
  ASSERT_TRUE(s.ricerca("53", "", false));
  ASSERT_TRUE(s.lot_click(1));
  EntryLogic e(work_, *s.lotti_r(), 1, s.lavor_r());
  ASSERT_TRUE(e.open().ok());
  EXPECT_EQ(e.boxes.cn_prog, 4);
  EXPECT_EQ(e.boxes.clotto_out, "53.1.1");
  // The stored processing to operator RM30001 has 53.1.3: the same outgoing lot to the
  // same operator is refused, to another laboratory it is not.
  e.boxes.clotto_out = "53.1.3";
  type_entry(e, "10", "PERA", 1, "RM30001");
  ASSERT_FALSE(e.boxes.cp_ragi.isEmpty());
  EXPECT_FALSE(e.aggiungi());
  EXPECT_EQ(prompt_texts(), QStringList{"Cambiare il numero di lotto in uscita!"});
  type_entry(e, "10", "PERA", 2, "RM20007");
  e.boxes.clotto_out = "53.1.3";
  EXPECT_TRUE(e.aggiungi());
  // To itself.
  prompts_->clear();
  e.boxes.clotto_out = "53.1.9";
  type_entry(e, "10", "PERA", 2, "PG20001");
  EXPECT_FALSE(e.aggiungi());
  EXPECT_EQ(prompt_texts(), QStringList{"Impossibile creare un lotto a se stessi"});
  e.conferma();
  ASSERT_TRUE(s.nuova_lavorazione(1, [](uint32_t) {}));
  ASSERT_EQ(s.processings().size(), 4u);
  EXPECT_EQ(stored("53VARN").at(3).n_prog.trimmed(), "4");
}

// The service stopped mid-road: the launcher's one message, the typed rows dropped, the
// lot's residual what the service holds, and no mark left on a processing.
TEST_F(SearchEntry, TheServiceStoppedMidRoad) {
  SearchLogic s(work_);
  ASSERT_TRUE(s.ricerca("53", "", false));
  ASSERT_TRUE(s.lot_click(1));
  {
    EntryLogic e(work_, *s.lotti_r(), 1, s.lavor_r());
    ASSERT_TRUE(e.open().ok());
    type_entry(e, "10", "PERA", 3, "VR10001");
    ASSERT_TRUE(e.aggiungi());
    sim_->stop();
    e.conferma();
  }
  EXPECT_EQ(abandoned_.size(), 1u);
  ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
  EXPECT_EQ(s.lotti_r()->number("res_peso"), 50);
  EXPECT_FALSE(xbase::Table::exists(dir_, kTempLavor));
  EXPECT_EQ(registra_lavorazioni_ricerca(work_, *s.lavor_r(), 1, false, "PDF"), Mark::Ended);
  ASSERT_TRUE(s.lavor_r()->go_to(1).ok());
  EXPECT_EQ(q(s.lavor_r()->text("chip")).trimmed(), "");
}

}  // namespace
}  // namespace processing::testing
