// Load titles: every part's title stored in docma before the first registration, then
// registered part by part; what a refusal, a failed call and a time-out leave behind.

#include <gtest/gtest.h>

#include "emission/titles.h"
#include "emission_fixture.h"

namespace emission {
namespace {

using testing::EmissionFixture;

class TitlesTest : public EmissionFixture {
 protected:
  // Document 130 has three parts, so the tests that break the second Registra call hit MD, with MS
  // already done and AD still to come.
  void SetUp() override {
    EmissionFixture::SetUp();
    add_document(130, {{"MS", {"BU00001", 100, 0, ""}},
                       {"MD", {"BU00001", 100, 0, ""}},
                       {"AD", {"BU00001", 40, 0, ""}}});
  }
  // Reads docma back in the fixed order MS, MD, AD, whatever order a test passed the parts in.
  QStringList docma_titles() { return {title("MS"), title("MD"), title("AD")}; }
};

TEST_F(TitlesTest, StoresEveryTitleThenRegistersInTheStoreOrder) {
  // The parts are two-letter codes run together. They are passed here as AD, MS, MD, yet the calls
  // expected below go MS, MD, AD, so the order in this string must not decide the order of
  // registration.
  auto r = store_and_register(e_, "ADMSMD", "PDF", "PDF");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->complete());
  EXPECT_EQ(docma_titles(), QStringList({"PDF", "PDF", "PDF"}));
  EXPECT_EQ(registra_calls(), QStringList({"MS=PDF", "MD=PDF", "AD=PDF"}));
  EXPECT_EQ(service_titles(), QStringList({"MS=PDF", "MD=PDF", "AD=PDF"}));
  for (const auto& c : sim_->calls()) {
    if (c.operation == "Registra") {
      EXPECT_EQ(c.arguments.mid(0, 2), QStringList({"1", "130"}));
    }
  }
  EXPECT_TRUE(prompts_->prompts().empty());
}

TEST_F(TitlesTest, ARefusalIsShownForItsPartAndTheNextPartsGoOn) {
  sim().refuse_registra = {2};
  // The first title, "PDF COOP", is what docma must hold and the second, "PDF", is what Registra
  // must be sent, so a mix-up of the two would show below.
  auto r = store_and_register(e_, "MSMDAD", "PDF COOP", "PDF");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->refused, QStringList({"MD"}));
  EXPECT_EQ(docma_titles(), QStringList({"PDF COOP", "PDF COOP", "PDF COOP"}));
  EXPECT_EQ(registra_calls(), QStringList({"MS=PDF", "MD=PDF", "AD=PDF"}));
  // The refused title was sent, so MD is among the calls above but not among the titles the
  // service kept.
  EXPECT_EQ(service_titles(), QStringList({"MS=PDF", "AD=PDF"}));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("Problemi di connessione. Errore di registrazione!", ui::Icon::Stop,
                       "Attenzione"));
}

TEST_F(TitlesTest, AFailedCallKeepsEveryTitleAndNamesThePartsNotRegisteredOnce) {
  sim_->fail_call_at("Registra", 2, docvarn::Failure::SoapFault);
  auto r = store_and_register(e_, "MSMDAD", "PDF", "PDF");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->registered, QStringList({"MS"}));
  EXPECT_EQ(r->not_sent, QStringList({"MD", "AD"}));
  EXPECT_EQ(docma_titles(), QStringList({"PDF", "PDF", "PDF"}));
  // Unlike a refusal, a fault stops the run: the call for AD is not made, and AD is reported with
  // MD as not sent.
  EXPECT_EQ(registra_calls(), QStringList({"MS=PDF", "MD=PDF"}));
  EXPECT_TRUE(service_->abandoned());
  // The launcher's one message, then ours.
  const QStringList texts = prompts_->texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith("Error: 4 - ")) << texts[0].toStdString();
  EXPECT_EQ(prompts_->prompts()[1],
            ui::Prompt("I titoli di carico restano memorizzati nel documento.\n"
                       "Parti non registrate: MD, AD",
                       ui::Icon::Exclamation, "Attenzione"));
}

TEST_F(TitlesTest, ATimeOutIsAnUnknownOutcomeAndItsTitleStays) {
  // A service scope whose calls give up long before the service answers.
  service_.reset();
  soap::Settings s = settings();
  s.timeout_ms = 3000;
  launcher_ = std::make_unique<service::Launcher>(s);
  ASSERT_TRUE(launcher_->start());
  service_ = std::make_unique<documents::SoapDocService>(*launcher_, s);
  // The context holds a raw pointer; without this line it would still point to the service
  // destroyed by the reset above.
  ctx_.service = service_.get();
  sim_->set_slow_ms(60000);
  // The second call takes 60000 ms against a limit of 3000 ms, so the client gives up first and
  // cannot tell whether MD was registered.
  sim_->fail_call_at("Registra", 2, docvarn::Failure::Slow);

  auto r = store_and_register(e_, "MSMDAD", "PDF", "PDF");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->registered, QStringList({"MS"}));
  EXPECT_EQ(r->unknown, QStringList({"MD"}));
  EXPECT_EQ(r->not_sent, QStringList({"AD"}));
  EXPECT_EQ(docma_titles(), QStringList({"PDF", "PDF", "PDF"}));
  ASSERT_FALSE(prompts_->prompts().empty());
  EXPECT_EQ(prompts_->prompts().back(),
            ui::Prompt("I titoli di carico restano memorizzati nel documento.\n"
                       "Parti non registrate: AD\n"
                       "Registrazione con esito sconosciuto: MD",
                       ui::Icon::Exclamation, "Attenzione"));
}

}  // namespace
}  // namespace emission
