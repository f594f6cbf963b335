// The simulated service on the road of a processing: the lot a slaughterhouse registers is
// found by its holder, processings lower its residual, marks name exactly one processing,
// holder fields are checked, and the switches that change the next answer.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../support/simulated_run.h"
#include "docvarn-sim/state.h"
#include "processing/core.h"
#include "service/operations.h"

namespace processing {
namespace {

// Runs a simulator for each test and talks to it through the real service operations. Residuals
// are read straight from the simulator's state, so a check does not depend on the answers being
// tested.
class SimRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper's fatal assertions would end the helper alone; this wrapper also ends SetUp,
    // before sim_ is used for the address.
    ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
    settings_.wsdl_url = sim_->wsdl_url();
    settings_.timeout_ms = 30000;
  }
  void TearDown() override { testsupport::end_simulated_run(*sim_); }

  service::OneCall channel() { return service::OneCall(settings_); }

  // A lot of `weight` kg for the demo laboratory on demo document 52.
  void make_lot_52(double weight) {
    auto ch = channel();
    auto a = service::registra_lotti(ch, "PG", "20001", "1", "52", weight, "2");
    ASSERT_TRUE(a.ok());
    a->go_top();
    ASSERT_EQ(a->text("ok"), "1");
  }

  // The number n goes into both the outgoing lot and the progressive: 3 gives "52.1.3" and 3. Two
  // calls with the same n therefore differ in weight alone and share their key.
  static Processing to_shop(int n, int peso) {
    Processing p;
    p.lab_prov = "PG";
    p.lab_codi = "20001";
    p.lotto_ing = "52VARN";
    p.lotto_out = QStringLiteral("52.1.%1").arg(n);
    p.n_prog = n;
    p.peso_cer = peso;
    p.destination = {Kind::Macelleria, false, "VR", "10001", "M"};
    p.taglio = "PERA";
    return p;
  }
  static xbase::Table table_of(const std::vector<Processing>& rows) {
    xbase::Table t = xbase::Table::in_memory("lavor", lavor_structure());
    // Non-fatal because a function that returns a value cannot use the ASSERT macros.
    for (const auto& p : rows) EXPECT_TRUE(t.append(lavor_assignments(p)).ok());
    return t;
  }
  // Gives one entry for each answer row, in order: "1" for accepted, "0" for refused. It leaves
  // the answer at its end, so go_top() is needed before reading it again.
  static QStringList oks(xbase::Table& answer) {
    QStringList l;
    for (answer.go_top(); !answer.eof(); answer.skip()) l << QString::fromStdString(answer.text("ok"));
    return l;
  }
  double residual_52() {
    std::lock_guard lock(sim_->state().mutex);
    // The lot found is dereferenced unchecked, so make_lot_52() must have succeeded.
    return sim_->state().find_lot("52VARN")->res_peso;
  }

  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
  soap::Settings settings_;
};

TEST_F(SimRoad, TheHolderFindsItsLotAndProcessingsLowerItsResidual) {
  ASSERT_NO_FATAL_FAILURE(make_lot_52(120));
  auto ch = channel();
  auto lots = service::ritorna_lotti_ricerca(ch, "PG", "20001", false, "52", "", 2);
  ASSERT_TRUE(lots.ok());
  lots->go_top();
  ASSERT_FALSE(lots->eof());
  EXPECT_EQ(QString::fromStdString(lots->text("lotto_n")).trimmed(), "52VARN");
  EXPECT_EQ(lots->number("res_peso"), 120);
  // Another laboratory does not see it.
  auto other = service::ritorna_lotti_ricerca(ch, "RM", "20007", false, "52", "", 2);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->record_count(), 0u);

  // 80 accepted, 50 above what is left, a row of another holder, a row sent as the wrong kind.
  Processing foreign = to_shop(3, 10);
  foreign.lab_codi = "20007";
  // Rows are judged in order against what is left: 120 - 80 = 40, so the 50 kg are too much. The
  // third row's 10 kg would fit, but it names laboratory 20007, which does not hold the lot.
  xbase::Table sent = table_of({to_shop(1, 80), to_shop(2, 50), foreign});
  auto answer = service::registra_lavorazioni_nuove(ch, sent, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer), (QStringList{"1", "0", "0"}));
  EXPECT_EQ(residual_52(), 40);
  xbase::Table as_operator = table_of({to_shop(4, 10)});
  // Kind 3 is the intermediary's, while the row carries laboratory fields and no intermediary. The
  // simulator refuses it although 10 kg would fit in the remaining 40.
  answer = service::registra_lavorazioni_nuove(ch, as_operator, 3);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer), QStringList{"0"});
  EXPECT_EQ(residual_52(), 40);

  auto held = service::ritorna_lavorazioni_ricerca(ch, "PG", "20001", "52VARN", 2);
  ASSERT_TRUE(held.ok());
  // Of the four rows sent, the 80 kg one alone was stored.
  EXPECT_EQ(held->record_count(), 1u);
}

TEST_F(SimRoad, AMarkNamesExactlyOneProcessing) {
  ASSERT_NO_FATAL_FAILURE(make_lot_52(120));
  auto ch = channel();
  // Two processings that share incoming lot, outgoing lot and progressive.
  xbase::Table twins = table_of({to_shop(1, 10), to_shop(1, 20), to_shop(2, 30)});
  auto answer = service::registra_lavorazioni_nuove(ch, twins, 2);
  ASSERT_TRUE(answer.ok());
  ASSERT_EQ(oks(*answer), (QStringList{"1", "1", "1"}));

  // Row 1 has a twin and row 3 has none, so the same mark is tried on an ambiguous key and on a
  // unique one.
  for (uint32_t row : {1u, 3u}) {
    ASSERT_TRUE(twins.go_to(row).ok());
    ASSERT_TRUE(twins.replace("stampa", std::string("1")).ok());
  }
  answer = service::registra_lavorazioni_riga(ch, twins, 1, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer).value(0), "0") << "an ambiguous key is refused";
  // Sends the row number as text instead of a number; the simulator accepts this form too.
  // Repeating the identical call below must fail, because the processing is already marked.
  answer = service::registra_lavorazioni_riga_testo(ch, twins, 3, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer).value(0), "1");
  answer = service::registra_lavorazioni_riga_testo(ch, twins, 3, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer).value(0), "0") << "marked once";
}

TEST_F(SimRoad, SwitchesShortenLengthenAndRefuse) {
  ASSERT_NO_FATAL_FAILURE(make_lot_52(120));
  auto ch = channel();
  {
    std::lock_guard lock(sim_->state().mutex);
    // The value is added to the number of rows sent: -1 turns two rows into one answer. The
    // residual falls by the first 10 kg, from 120 to 110.
    sim_->state().next_processing_answer_rows = -1;
  }
  xbase::Table two = table_of({to_shop(1, 10), to_shop(2, 20)});
  auto answer = service::registra_lavorazioni_nuove(ch, two, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer), QStringList{"1"});
  EXPECT_EQ(residual_52(), 110) << "the row left unanswered is not stored";

  {
    std::lock_guard lock(sim_->state().mutex);
    // One row sent gives 1 + 2 = 3 answers. The two extra ones store nothing: the residual falls
    // by 10 once, to 100.
    sim_->state().next_processing_answer_rows = 2;
  }
  xbase::Table one = table_of({to_shop(3, 10)});
  answer = service::registra_lavorazioni_nuove(ch, one, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer), (QStringList{"1", "1", "1"}));
  EXPECT_EQ(residual_52(), 100);

  {
    std::lock_guard lock(sim_->state().mutex);
    sim_->state().refuse_next_mark = true;
  }
  one.go_top();
  // A value in chip counts as a mark just as one in stampa does. The same call is made twice, so
  // the second success also shows that the refusal left no mark behind.
  ASSERT_TRUE(one.replace("chip", std::string("PDF")).ok());
  answer = service::registra_lavorazioni_riga(ch, one, 1, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer).value(0), "0");
  answer = service::registra_lavorazioni_riga(ch, one, 1, 2);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(oks(*answer).value(0), "1") << "the switch is spent";
}

TEST_F(SimRoad, DemoLotsOfEveryKind) {
  auto ch = channel();
  auto lab = service::ritorna_lotti_ricerca(ch, "PG", "20001", true, "", "", 2);
  ASSERT_TRUE(lab.ok());
  // Two lists filled in step: the position of a lot in names gives its type. If the lot were
  // absent, value(-1) would return an empty string and the comparison would fail without reading
  // out of range.
  QStringList names, types;
  for (lab->go_top(); !lab->eof(); lab->skip()) {
    names << QString::fromStdString(lab->text("lotto_n")).trimmed();
    types << QString::fromStdString(lab->text("doc_tipo"));
  }
  EXPECT_TRUE(names.contains("53VARN"));
  EXPECT_TRUE(names.contains("21VARN"));
  EXPECT_EQ(types.value(names.indexOf("21VARN")), "2");
  auto done = service::ritorna_lavorazioni_ricerca(ch, "PG", "20001", "53VARN", 2);
  ASSERT_TRUE(done.ok());
  QStringList printed;
  for (done->go_top(); !done->eof(); done->skip()) printed << QString::fromStdString(done->text("stampa"));
  EXPECT_TRUE(printed.contains("1"));
  auto op = service::ritorna_lotti_ricerca(ch, "RM", "30001", true, "", "", 3);
  ASSERT_TRUE(op.ok());
  op->go_top();
  ASSERT_FALSE(op->eof());
  // An operator's lots carry their holder in int_prov and int_codi, here "RM" + "30001".
  EXPECT_EQ(QString::fromStdString(op->text("int_prov") + op->text("int_codi")), "RM30001");
}

}  // namespace
}  // namespace processing
