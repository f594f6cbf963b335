// Page 3 of the slaughter form over a host that stands for the form: the lot just made,
// a stored lot's processings, "AGG. LAVORAZIONE", the emissions and the lot "Stampa".

#include <gtest/gtest.h>

#include "common/helpers.h"
#include "documents/context.h"
#include "documents/form_state.h"
#include "fixture.h"
#include "page3_host.h"
#include "processing/page3_logic.h"
#include "service/operations.h"

namespace processing::testing {
namespace {

using common::q;

using Host = Page3TestHost;

// Records what the outputs were asked; check fails while `refuse` holds a message.
class FakeOutputs : public OutputRunner {
 public:
  // Empty by default, so check passes; a test that sets it must clear it again before it expects
  // an output to go through.
  QString refuse;
  // Grows in call order for the whole test and is not emptied between presses, so sizes and
  // indexes count from the start of the test.
  std::vector<OutputCall> produced;
  platform::Status check(const OutputCall&) override {
    if (refuse.isEmpty()) return {};
    return platform::fail(refuse.toStdString());
  }
  platform::Status produce(const OutputCall& call) override {
    produced.push_back(call);
    return {};
  }
};

class Page3 : public ProcessingFixture {
 protected:
  // wire() copies the folder, the tables and the service out of the fixture, so the base set-up
  // has to run before it.
  void SetUp() override {
    ProcessingFixture::SetUp();
    host_.wire(*this);
  }
  // A failed ASSERT inside a helper only returns from that helper. The wrapper here passes the
  // failure on, and the tests wrap the call once more so that their own body stops too.
  void lot_just_made(double kg) { ASSERT_NO_FATAL_FAILURE(host_.lot_just_made(*this, kg)); }
  void stored_53(int mode) { ASSERT_NO_FATAL_FAILURE(host_.stored_53(*this, mode)); }
  // Fills the boxes in the order a user would: weight and cut, the shop option, the shop's code,
  // then the leaving of the code box. It stops short of aggiungi(), so each test checks that
  // result itself; an empty `cut` gives the refusal for a missing part.
  void to_shop(Page3Logic& p, const char* peso, const char* cut = "PERA") {
    p.boxes.cp_peso = peso;
    p.boxes.cp_parte = cut;
    p.choose_option(3);
    p.boxes.cp_prov = "VR";
    p.boxes.cp_codi = "10001";
    p.destination_code_left();
  }
  // Reads the first row of lotti, where these tests expect their lot, and leaves the table
  // positioned there.
  double lotti_residual() {
    work_.tables.lotti->go_top();
    return work_.tables.lotti->number("res_peso");
  }
  Host host_;
  FakeOutputs outputs_;
};

TEST_F(Page3, ALotOfHundredTwentyKilos) {
  ASSERT_NO_FATAL_FAILURE(lot_just_made(120));
  Page3Logic p(host_, printer_.get(), &outputs_);
  // With a lot just made the page stays locked until lavorazioni() opens it for entry.
  p.form_changed();
  EXPECT_EQ(p.state(), Page3State::Locked);
  p.lavorazioni();
  EXPECT_EQ(p.state(), Page3State::NewLot);
  EXPECT_TRUE(host_.holder_locked);
  EXPECT_FALSE(host_.form.show_salva);
  EXPECT_EQ(p.boxes.clab_prov + p.boxes.clab_codi, "PG20001");
  EXPECT_FALSE(p.boxes.clab_ragi.isEmpty());
  EXPECT_EQ(p.cres_peso, 120);

  struct Step {
    const char* peso;
    bool added;
    double left;
    const char* proposal;
  };
  // From 120 kg, 80 leaves 40; 50 is more than 40, so it is refused and neither the residual nor
  // the proposed number moves; 40 is exactly what remains and is accepted, leaving 0. The proposed
  // number advances only with an accepted processing.
  for (const Step& s : {Step{"80", true, 40, "815.1.2"}, Step{"50", false, 40, "815.1.2"},
                        Step{"40", true, 0, "815.1.3"}}) {
    SCOPED_TRACE(s.peso);
    prompts_->clear();
    to_shop(p, s.peso);
    EXPECT_EQ(p.aggiungi(), s.added);
    EXPECT_EQ(p.cres_peso, s.left);
    // The page's residual and the one in the lotti table are separate values and must agree after
    // each step, refused ones included.
    EXPECT_EQ(lotti_residual(), s.left);
    EXPECT_EQ(p.boxes.clotto_out, s.proposal);
    if (!s.added) {
      EXPECT_EQ(prompt_texts(), QStringList{"Il peso inserito supera quello residuo"});
    }
  }
  ASSERT_EQ(p.list().size(), 2u);
  // "Elimina" gives the 40 kg back to the lot and to the page alike.
  prompts_->queue(ui::Answer::Yes);
  // Lines count from 0, so this is the second processing, the one of 40 kg. The Yes has to be
  // queued beforehand because the question is asked inside the call.
  p.elimina(1);
  EXPECT_EQ(p.cres_peso, 40);
  EXPECT_EQ(lotti_residual(), 40);
  // With a residual still at 0 this weight would be refused, so its acceptance shows that the
  // weight given back can be used again.
  to_shop(p, "40");
  EXPECT_TRUE(p.aggiungi());
}

TEST_F(Page3, AggLavorazioneKeepsTheStoredLinesApart) {
  ASSERT_NO_FATAL_FAILURE(stored_53(2));
  Page3Logic p(host_, printer_.get(), &outputs_);
  p.form_changed();
  ASSERT_EQ(p.state(), Page3State::Stored);
  ASSERT_EQ(p.list().size(), 3u);
  EXPECT_TRUE(p.show_emissions);
  EXPECT_EQ(p.boxes.clab_prov + p.boxes.clab_codi, "PG20001");

  p.agg_lavorazione();
  ASSERT_EQ(p.state(), Page3State::StoredEntry);
  // Numbering goes on from the three stored processings, hence 4 and 53.1.4.
  EXPECT_EQ(p.boxes.cn_prog, 4);
  EXPECT_EQ(p.boxes.clotto_out, "53.1.4");
  EXPECT_EQ(p.cres_peso, 50);
  EXPECT_FALSE(p.show_agg_lavorazione);
  to_shop(p, "20", "");
  EXPECT_FALSE(p.aggiungi());
  EXPECT_EQ(prompt_texts(), QStringList{"Inserire la parte destinata"});
  to_shop(p, "20");
  ASSERT_TRUE(p.aggiungi());
  ASSERT_EQ(p.list().size(), 4u);
  EXPECT_TRUE(p.list()[0].stored);
  EXPECT_FALSE(p.list()[3].stored);

  prompts_->clear();
  p.elimina(0);
  EXPECT_TRUE(prompt_texts().value(0).contains("non si può eliminare da qui"));
  prompts_->clear();
  EXPECT_FALSE(p.emissione(EmissionButton::Pdf417, 3));
  EXPECT_TRUE(prompt_texts().value(0).contains("non è ancora registrata"));
  // Both refusals come before the output is reached.
  EXPECT_TRUE(outputs_.produced.empty());

  prompts_->clear();
  EXPECT_TRUE(p.conferma());
  // One print only: the three processings already stored are not printed again by the sending.
  EXPECT_TRUE(printer_->printed().size() == 1u) << "the new processing's certificate";
  const auto held = stored("53VARN");
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(held[3].n_prog.trimmed(), "4");
  EXPECT_EQ(held[3].stampa, "1");
  // The 50 kg left before, less the 20 sent now.
  EXPECT_EQ(residual("53VARN"), 30);
}

// After "AGG. LAVORAZIONE" lavor holds only the processings added now, while the list keeps
// the stored ones: an emission on a stored line takes that processing, as the service
// holds it, and marks it there, not the row of lavor with the same number.
TEST_F(Page3, AnEmissionAfterAggLavorazioneActsOnTheStoredProcessing) {
  ASSERT_NO_FATAL_FAILURE(stored_53(2));
  Page3Logic p(host_, printer_.get(), &outputs_);
  p.form_changed();
  p.agg_lavorazione();
  p.boxes.cp_peso = "15";
  p.boxes.cp_parte = "TAGLI MISTI";
  p.choose_option(3);
  p.boxes.cp_prov = "AR";
  p.boxes.cp_codi = "10003";
  p.destination_code_left();
  ASSERT_TRUE(p.aggiungi()) << prompt_texts().join("|").toStdString();
  ASSERT_EQ(work_.tables.lavor->record_count(), 1u);

  prompts_->clear();
  // False does not mean that the output failed: emissione() returns true when the form has to
  // close, as after a refused mark.
  EXPECT_FALSE(p.emissione(EmissionButton::Pdf417, 0));
  EXPECT_TRUE(prompt_texts().isEmpty()) << prompt_texts().join("|").toStdString();
  ASSERT_EQ(outputs_.produced.size(), 1u);
  EXPECT_EQ(outputs_.produced[0].code, "VR10001") << "the stored processing's shop";
  EXPECT_EQ(outputs_.produced[0].parte.trimmed(), "MEZZENA");
  EXPECT_EQ(outputs_.produced[0].peso, 80);
  const auto held = stored("53VARN");
  ASSERT_EQ(held.size(), 3u) << "nothing added by the mark";
  EXPECT_EQ(held[0].chip, "PDF");
  // Table records count from 1, while the page's lines count from 0.
  ASSERT_TRUE(work_.tables.lavor->go_to(1).ok());
  EXPECT_EQ(q(work_.tables.lavor->text("chip")).trimmed(), "") << "the processing added now";
  EXPECT_EQ(q(work_.tables.lavor->text("taglio")).trimmed(), "TAGLI MISTI");

  // Sent afterwards, the new processing joins the three with their marks unchanged.
  EXPECT_TRUE(p.conferma());
  const auto after = stored("53VARN");
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].chip, "PDF");
  EXPECT_EQ(after[3].chip, "");
  EXPECT_EQ(after[3].mac_prov + after[3].mac_codi, "AR10003");
}

TEST_F(Page3, EmissionsOnStoredProcessings) {
  ASSERT_NO_FATAL_FAILURE(stored_53(2));
  Page3Logic p(host_, printer_.get(), &outputs_);
  p.form_changed();
  // Line 1 to a shop, line 2 declassed, line 3 to an operator (printed, not emitted).
  struct Case {
    EmissionButton b;
    int line;
    const char* refusal;  // "" : emitted
  };
  outputs_.refuse = "Sesso soggetto non valido";
  EXPECT_FALSE(p.emissione(EmissionButton::Pdf417, 0));
  EXPECT_EQ(prompt_texts(), QStringList{"Sesso soggetto non valido"});
  EXPECT_EQ(stored("53VARN")[0].chip, "") << "a refused output is never marked";
  outputs_.refuse.clear();

  const std::vector<Case> cases = {
      {EmissionButton::Pdf417, 1, "Documento non necessario, merce declassata!"},
      {EmissionButton::Pdf417, 0, ""},
      {EmissionButton::Ean128, 0, "Documento già emesso!"},
      {EmissionButton::ChipMacelleria, 0, "Documento già emesso!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    prompts_->clear();
    EXPECT_FALSE(p.emissione(c.b, c.line));
    EXPECT_EQ(prompt_texts(), c.refusal[0] ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
  }
  ASSERT_EQ(outputs_.produced.size(), 1u);
  EXPECT_EQ(outputs_.produced[0].code, "VR10001");
  EXPECT_EQ(stored("53VARN")[0].chip, "PDF");

  // A refused mark: the form closes and the processing is offered again.
  sim().refuse_next_mark = true;
  prompts_->clear();
  // The mark is sent before the output is produced, so a refused mark leaves nothing produced.
  EXPECT_TRUE(p.emissione(EmissionButton::ChipLaboratorio, 2));
  EXPECT_EQ(prompt_texts(), QStringList{"Impossibile stampare ora si sono verificati dei problemi"});
  ASSERT_TRUE(p.stored()->go_to(3).ok());
  EXPECT_EQ(q(p.stored()->text("chip")).trimmed(), "");
  prompts_->clear();
  EXPECT_FALSE(p.emissione(EmissionButton::ChipLaboratorio, 2));
  EXPECT_TRUE(prompt_texts().isEmpty());
  // One from the PDF417 and one from the repeated press; the press with the refused mark added
  // none.
  ASSERT_EQ(outputs_.produced.size(), 2u);
  // For the laboratory's chip the call carries the lot holder's code and no cut.
  EXPECT_EQ(outputs_.produced[1].parte, "");
  EXPECT_EQ(outputs_.produced[1].code, "PG20001");
}

TEST_F(Page3, LotStampaPrintsTheChosenProcessing) {
  ASSERT_NO_FATAL_FAILURE(stored_53(3));
  Page3Logic p(host_, printer_.get(), &outputs_);
  p.form_changed();
  ASSERT_EQ(p.state(), Page3State::StoredPrint);
  EXPECT_FALSE(p.show_emissions);
  // Here each call returns true, whether it printed, refused or had nothing to do, so the boxes
  // and the print count tell the cases apart.
  EXPECT_TRUE(p.print_selected(std::nullopt));
  EXPECT_EQ(prompt_texts(), QStringList{"Selezionare una lavorazione"});
  prompts_->clear();
  EXPECT_TRUE(p.print_selected(0));  // to a shop: the certificate, marked
  EXPECT_TRUE(prompt_texts().isEmpty());
  EXPECT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(stored("53VARN")[0].stampa, "1");
  EXPECT_TRUE(p.print_selected(0));
  EXPECT_EQ(prompt_texts(), QStringList{"Documento già stampato!"});
  prompts_->clear();
  EXPECT_TRUE(p.print_selected(2));  // to an operator: the accompanying document, any time
  EXPECT_TRUE(p.print_selected(2));
  // One certificate and two accompanying documents: the second certificate was stopped by its
  // mark, while the accompanying document may be repeated.
  EXPECT_EQ(printer_->printed().size(), 3u);
  EXPECT_TRUE(printed_text(2).contains("DOCUMENTO DI ACCOMPAGNAMENTO"));
  EXPECT_TRUE(p.print_selected(1));  // declassed: nothing
  EXPECT_EQ(printer_->printed().size(), 3u);
  EXPECT_TRUE(prompt_texts().isEmpty());
}

}  // namespace
}  // namespace processing::testing
