// An output's own check refuses the same way from page 3 of the slaughter form and from the
// processing search: the same text in the same box, and nothing marked on the service.

#include <gtest/gtest.h>

#include "common/helpers.h"
#include "outputs_fixture.h"
#include "page3_host.h"
#include "processing/outputs.h"
#include "processing/page3_logic.h"

namespace processing::testing {
namespace {

using common::q;

class OutputRefusals : public OutputsFixture {
 protected:
  // What one press showed: every box, and the texts of the message dialog.
  struct Shown {
    std::vector<ui::Prompt> prompts;
    QStringList dialogs;
  };
  Shown take() {
    Shown s{prompts_->prompts(), dialog_texts_};
    prompts_->clear();
    dialog_texts_.clear();
    return s;
  }
};

// Demo document 53's first processing goes to a shop; its animal is given a sex that the
// outputs do not take.
TEST_F(OutputRefusals, AnOutputsCheckIsShownAlikeOnPageThreeAndInTheSearch) {
  Page3TestHost host;
  host.wire(*this);
  ASSERT_NO_FATAL_FAILURE(host.stored_53(*this, 2));
  host.anima.emplace(xbase::Table::in_memory("anima_dati", {{"sog_sess", 'C', 1, 0}, {"sog_razz", 'C', 50, 0}}));
  ASSERT_TRUE(host.anima->append({{"sog_sess", std::string("X")}, {"sog_razz", std::string("Razza: Chianina")}}).ok());
  host.anima->go_top();
  auto outputs = program_outputs(dir_, QStringLiteral(WRITCHIP_SIM), printer_.get());
  Page3Logic page(host, printer_.get(), outputs.get());
  page.form_changed();
  ASSERT_EQ(page.state(), Page3State::Stored);

  ASSERT_NE(open_lot("53VARN"), 0u);
  ASSERT_EQ(search_->processings().size(), 3u);
  ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
  ASSERT_TRUE(search_->lotti_r()->replace("sog_sess", std::string("X")).ok());

  const ui::Prompt plain("Sesso soggetto non valido", ui::Icon::None, QString());
  struct Case {
    EmissionButton on_page3;
    const char* in_search;
    bool in_dialog;  // the scale card says it in the message dialog, the labels in a plain box
  };
  for (const Case c : {Case{EmissionButton::Pdf417, "pdf417", false}, Case{EmissionButton::Ean128, "ean128", false},
                       Case{EmissionButton::ChipMacelleria, "chip_macelleria", true}}) {
    SCOPED_TRACE(c.in_search);
    take();
    sim_->clear_calls();
    EXPECT_FALSE(page.emissione(c.on_page3, 0));
    const Shown on_page3 = take();
    EXPECT_EQ(buttons_->run(c.in_search, 1), ButtonOutcome::Refused);
    const Shown in_search = take();
    EXPECT_EQ(marks_sent(), 0);

    if (c.in_dialog) {
      EXPECT_TRUE(on_page3.prompts.empty());
      EXPECT_EQ(on_page3.dialogs, QStringList{"Sesso soggetto non valido"});
    } else {
      ASSERT_EQ(on_page3.prompts.size(), 1u);
      EXPECT_EQ(on_page3.prompts[0], plain);
      EXPECT_TRUE(on_page3.dialogs.isEmpty());
    }
    EXPECT_EQ(in_search.prompts, on_page3.prompts);
    EXPECT_EQ(in_search.dialogs, on_page3.dialogs);
  }
  EXPECT_EQ(on_service("53VARN", "53.1.1").chip, "");
}

}  // namespace
}  // namespace processing::testing
