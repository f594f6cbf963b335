// The emission form's rules: the option proposed by the recipient's equipment, the
// sectioning controls, the re-issue questions and what "OK" runs.

#include <gtest/gtest.h>

#include "emission/docmca3_logic.h"
#include "emission_fixture.h"

namespace emission {
namespace {

using testing::EmissionFixture;

// The equipment code is matched as a whole string: "01" proposes option 1, but "1" proposes
// nothing. Unknown or empty codes give 0, which means that no option is selected.
TEST(DefaultOption, FollowsTheRecipientsEquipment) {
  const std::vector<std::pair<QString, int>> cases = {
      {"01", 1}, {"02", 1}, {"06", 1}, {"07", 2}, {"03", 3}, {"05", 4}, {"04", 5},
      {"08", 6}, {"09", 8}, {"10", 9}, {"13", 10}, {"", 0}, {"11", 0}, {"1", 0}, {"99", 0}};
  for (const auto& [sist, option] : cases) EXPECT_EQ(default_option(sist), option) << sist.toStdString();
}

// Replaces the real outputs with recorders, so a test can check which output ran, in what order
// and with which sectioning data.
class Docmca3LogicTest : public EmissionFixture {
 protected:
  // Outputs that only record what ran and answer `result`.
  Outputs recording(int result) {
    Outputs o;
    // The remaining options get no callback, and choosing one of them is what leads to the
    // "Funzione non attiva" message.
    for (int option : {1, 2, 3, 9, 10})
      o.by_option[option] = [this, option, result](Emission& e, const QString& parte) {
        // Reads the sectioning values from the shared Emission, so the entry shows what the form
        // handed over. Option 3 on MS with stamp IT 9 Z is recorded as "3:MS:sez:IT 9 Z".
        ran_ << QStringLiteral("%1:%2:%3:%4").arg(option).arg(parte)
                    .arg(e.sectioning.sezionamento ? "sez" : "-").arg(e.sectioning.clab_bcee);
        return result;
      };
    o.cutting_document = [this](Emission&, const QString& parte) { ran_ << "sez:" + parte; };
    return o;
  }
  // Collects entries across several logic objects in one test. The callbacks hold a pointer to the
  // fixture, so they must not outlive it.
  QStringList ran_;
};

TEST_F(Docmca3LogicTest, LaboratoryPrefillSurvivesOnlyASectioningOption) {
  add_shop("BU00001", "MACELLERIA UNO", "01");
  add_shop("BU00003", "CONAD UNO", "13");
  add_lab("LB00001", "LABORATORIO SEZIONE", "IT 77 L");
  add_document(140, {{"MS", {"BU00001", 100, 0, ""}}, {"MD", {"BU00003", 100, 0, ""}}});
  // Puts the laboratory on the document as province and code, together LB00001. Opening the form
  // looks up its stamp from these.
  ASSERT_TRUE(ctx_.tables.docma->replace({{"lab_prov", std::string("LB")}, {"lab_codi", std::string("00001")}}).ok());

  Docmca3Logic one(e_, "MS", "BU", "00001", recording(1));
  ASSERT_TRUE(one.open());
  EXPECT_EQ(one.tipo_emi(), 1);
  EXPECT_TRUE(one.sezionamento());
  EXPECT_EQ(one.clab_bcee(), "IT 77 L");
  EXPECT_EQ(one.emissione_per(), "Documento N.        140 MS Destinatario :MACELLERIA UNO");
  // A change to an option without sectioning clears it; coming back does not restore it.
  one.set_option(2);
  EXPECT_FALSE(one.sezionamento());
  EXPECT_EQ(one.clab_bcee(), "");
  one.set_option(3);
  EXPECT_FALSE(one.sezionamento());
  EXPECT_EQ(one.clab_bcee(), "");

  // Same document and laboratory, but this shop's equipment proposes option 10, which does not
  // allow sectioning, so the prefill is dropped on opening.
  Docmca3Logic conad(e_, "MD", "BU", "00003", recording(1));
  ASSERT_TRUE(conad.open());
  EXPECT_EQ(conad.tipo_emi(), 10);
  EXPECT_FALSE(conad.sectioning_enabled());
  EXPECT_FALSE(conad.sezionamento());
  EXPECT_EQ(conad.clab_bcee(), "");
}

TEST_F(Docmca3LogicTest, OneReissueQuestionPerTitledPartAndNoSkipsTheGroup) {
  // The last value of a part is the title already issued. PD has none and so raises no question.
  add_document(141, {{"AD", {"BU00001", 40, 0, "PDF"}},
                     {"LD", {"BU00001", 40, 0, "BERKEL"}},
                     {"PD", {"BU00001", 40, 0, ""}}});
  // Answers are used in order: Yes for AD, then No for LD. That single No makes open() fail for
  // the whole group, with err() left at 0.
  prompts_->queue(ui::Answer::Yes);
  prompts_->queue(ui::Answer::No);
  Docmca3Logic logic(e_, "ADLDPD", "BU", "00001", recording(1));
  EXPECT_FALSE(logic.open());
  EXPECT_EQ(logic.err(), 0);
  ASSERT_EQ(prompts_->prompts().size(), 2u);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("E' stato già emesso un titolo di carico per il documento        141/AD\n"
                       "Nuova Emissione? ",
                       ui::Icon::Question, "Attenzione !!", ui::Buttons::YesNo));
  EXPECT_TRUE(prompts_->prompts()[1].text.contains("141/LD\n"));
}

TEST_F(Docmca3LogicTest, OkRunsTheChosenOutputAndTheCuttingDocumentAfterSuccessOnly) {
  add_shop("BU00001", "MACELLERIA UNO", "03");
  add_document(142, {{"MS", {"BU00001", 100, 0, ""}}});
  {
    Docmca3Logic logic(e_, "MS", "BU", "00001", recording(1));
    ASSERT_TRUE(logic.open());
    EXPECT_EQ(logic.tipo_emi(), 3);
    logic.set_sezionamento(true);
    // Typed in lower case to show that the stamp reaches the output in capitals.
    logic.set_clab_bcee("it 9 z");
    logic.set_documento_sez(true);
    logic.ok();
    EXPECT_EQ(logic.err(), 1);
  }
  {
    // The output now returns 0, so the cutting document is skipped although it was requested, and
    // err() takes that 0.
    Docmca3Logic logic(e_, "MS", "BU", "00001", recording(0));
    ASSERT_TRUE(logic.open());
    logic.set_documento_sez(true);
    logic.ok();
    EXPECT_EQ(logic.err(), 0);
  }
  // The output comes before its cutting document. The third entry has no sectioning, so the first
  // form's choices did not carry over to the second.
  EXPECT_EQ(ran_, QStringList({"3:MS:sez:IT 9 Z", "sez:MS", "3:MS:-:"}));
}

TEST_F(Docmca3LogicTest, InactiveOrMissingOptionsSayWhyAndEmitNothing) {
  // The recipient is not registered as a shop, so there is no equipment to propose an option from.
  // The form still opens, with option 0.
  add_document(143, {{"MS", {"BU09999", 100, 0, ""}}});
  Docmca3Logic logic(e_, "MS", "BU", "09999", recording(1));
  ASSERT_TRUE(logic.open());
  EXPECT_EQ(logic.tipo_emi(), 0);
  logic.ok();
  for (int option : {4, 5, 6, 7, 8, 11, 12}) {
    logic.set_option(option);
    logic.ok();
    EXPECT_EQ(logic.err(), 0);
  }
  logic.esci();
  // Leaving the form sets err() to 1 without running an output, so 1 alone does not prove that
  // something was issued.
  EXPECT_EQ(logic.err(), 1);
  EXPECT_TRUE(ran_.isEmpty());
  // One prompt for the missing choice plus one for each of the seven inactive options; leaving the
  // form adds none.
  ASSERT_EQ(prompts_->prompts().size(), 8u);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("Selezionare un tipo di emissione", ui::Icon::Exclamation, "Attenzione!!"));
  EXPECT_EQ(prompts_->prompts()[1],
            ui::Prompt("Funzione non attiva", ui::Icon::Stop, "Documenti di certificazione"));
}

}  // namespace
}  // namespace emission
