// The register download on real table files in a temporary folder, fed by the simulated
// service: success, a failed register, an empty answer, and the copy rules.

#include "service/download.h"

#include <QTemporaryDir>

#include "docvarn-sim/state.h"
#include "platform/clock.h"
#include "platform/ui/prompt.h"
#include "store/config.h"
#include "store/layouts.h"
#include "test_support.h"

namespace {

// Turns screen calls into lines of text so that their order and positions can be compared: a box
// at 2,2 to 11,50 becomes "box 2,2-11,50". Written text is added straight after the colon, so a
// blank there comes from the caller.
struct ScreenLog : service::TextScreen {
  QStringList lines;
  void clear() override { lines << "clear"; }
  void double_box(int t, int l, int b, int r) override {
    lines << QStringLiteral("box %1,%2-%3,%4").arg(t).arg(l).arg(b).arg(r);
  }
  void write(int row, int col, const QString& text) override {
    lines << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(text);
  }
};

// Creates the tables of all the store's layouts with their index tags. Each is closed again, since
// the tests and the download have to open them afterwards.
void create_tables(const std::filesystem::path& dir) {
  for (const store::Layout& l : store::layouts()) {
    auto t = xbase::Table::create(dir, l.name, l.fields);
    ASSERT_TRUE(t.ok()) << t.message();
    for (const auto& tag : l.tags) ASSERT_TRUE(t->create_tag(tag.tag, tag.expression).ok());
    ASSERT_TRUE(t->close().ok());
  }
}

// The exclusive share means that no other handle may be open on the table. This is why the tests
// close a table before the download or count() touches it.
xbase::Table open(const std::filesystem::path& dir, const char* name) {
  auto t = xbase::Table::open(dir, name, xbase::Share::Exclusive);
  EXPECT_TRUE(t.ok()) << t.message();
  return std::move(t.value());
}

// Character fields come back padded with blanks to their width, which would defeat a comparison
// with the plain text.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class DownloadTest : public service_test::SimTest {
 protected:
  void SetUp() override {
    // Fixes the date the download stamps, 21 December 2026, so that the test can compare it
    // exactly.
    platform::set_fixed_now({2026, 12, 21, 36000});
    service_test::SimTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path().toStdString();
    create_tables(dir);
    // A row that an earlier download left in macel.
    xbase::Table macel = open(dir, "macel");
    // Serves as a witness: it must vanish after a successful download and survive a failed one.
    // Its key "XX99999" is later sought in the rebuilt index.
    ASSERT_TRUE(macel.append({{"mac_prov", std::string("XX")}, {"mac_codi", std::string("99999")},
                              {"mac_ragi", std::string("VECCHIA MACELLERIA")}})
                    .ok());
    ASSERT_TRUE(macel.close().ok());
  }
  void TearDown() override {
    // The clock and the default share are set for the whole process, so they are put back lest
    // they reach the tests that follow.
    platform::reset_clock();
    store::set_default_share(xbase::Share::Shared);
  }
  size_t count(const char* name) { return open(dir, name).record_count(); }
  xbase::Date agg_data() {
    xbase::Table config = open(dir, "config");
    return store::config_agg_data(config);
  }

  QTemporaryDir tmp;
  std::filesystem::path dir;
  ScreenLog screen;
};

// Follows a full download from the simulator's lists to the table files, the index, the stamped
// date and the closing message.
TEST_P(DownloadTest, SuccessReplacesTheFourRegistersAndStampsTheDate) {
  ui::ScriptedPrompter prompts;
  store::DataFolder folder(dir);
  docvarn::Butcher first;
  size_t butchers = 0, labs = 0, restaurants = 0, intermediaries = 0;
  {
    // Copies the first butcher and the list sizes before the download, and frees the lock so that
    // the simulator can answer.
    std::lock_guard lock(sim->state().mutex);
    auto& st = sim->state();
    first = st.butchers.front();
    butchers = st.butchers.size();
    labs = st.laboratories.size();
    restaurants = st.restaurants.size();
    intermediaries = st.intermediaries.size();
  }
  const QStringList failed = service::aggiorna(folder, settings, screen);
  EXPECT_TRUE(failed.isEmpty()) << failed.join(",").toStdString();

  // Compares the first seven lines alone, because the lines written by the index rebuild follow
  // them. The completion line comes before that rebuild.
  EXPECT_EQ(screen.lines.mid(0, 7),
            (QStringList{"clear", "box 2,2-11,50", "4,4: Aggiornamento file MACEL in corso....",
                         "5,4: Aggiornamento file LABSE in corso....",
                         "6,4: Aggiornamento file INTERMED in corso....",
                         "7,4: Aggiornamento file RIS in corso....", "9,4: Aggiornamento completato!"}));
  EXPECT_GT(screen.lines.size(), 7) << "the index rebuild shows its progress";

  EXPECT_EQ(count("macel"), butchers);
  EXPECT_EQ(count("labse"), labs);
  EXPECT_EQ(count("ris"), restaurants);
  EXPECT_EQ(count("interm"), intermediaries);

  xbase::Table macel = open(dir, "macel");
  macel.go_top();
  EXPECT_EQ(rtrim(macel.text("mac_prov")), first.prov.toStdString());
  EXPECT_EQ(rtrim(macel.text("mac_codi")), first.codi.toStdString());
  // The name is cut to 50 characters, the width of mac_ragi, so the expected value is cut in the
  // same way.
  EXPECT_EQ(rtrim(macel.text("mac_ragi")), first.ragi.left(50).toStdString());
  EXPECT_EQ(rtrim(macel.text("mac_sist")), first.sist.toStdString());
  // The date is compared just when the simulator's first butcher has one; an invalid QDate has no
  // year, month or day to compare.
  if (first.isc_d820.isValid()) {
    EXPECT_EQ(macel.date("isc_d820"),
              (xbase::Date{first.isc_d820.year(), first.isc_d820.month(), first.isc_d820.day()}));
  }
  EXPECT_EQ(rtrim(macel.text("mac_tito")), "") << "fields not copied stay blank";
  EXPECT_EQ(rtrim(macel.text("mac_escl")), "");
  // The old row is gone and the index finds the new ones.
  ASSERT_FALSE(macel.tags().empty());
  // A seek needs an active order. The key is province and code joined, so a hit proves that the
  // index was rebuilt over the new rows and the miss above it that the old key is gone.
  ASSERT_TRUE(macel.set_order(macel.tags().front().name).ok());
  EXPECT_FALSE(macel.seek("XX99999"));
  EXPECT_TRUE(macel.seek((first.prov + first.codi).toStdString()));
  macel.close().ok();

  EXPECT_EQ(agg_data(), (xbase::Date{2026, 12, 21}));
  ASSERT_FALSE(prompts.prompts().empty());
  EXPECT_EQ(prompts.prompts().back(), (ui::Prompt{"Archivi aggiornati con successo!",
                                                  ui::Icon::Exclamation, "Zelvora", ui::Buttons::Ok}));
}

TEST_P(DownloadTest, AFailedCallKeepsTheRegisterAndTheDateIsNotStamped) {
  ui::ScriptedPrompter prompts;
  store::DataFolder folder(dir);
  {
    std::lock_guard lock(sim->state().mutex);
    // Sets an empty answer beside a failed call in the same run. Having no rows is not a failure:
    // RIS is missing from the failed list and no prompt mentions it.
    sim->state().restaurants.clear();  // an answer without rows: ris is emptied, silently
  }
  sim->fail_next(docvarn::Failure::Http500);  // the first call: butchers
  int rebuilds = 0;
  // The last argument takes the place of the index rebuild and counts its runs. It must run once
  // even though a register failed, since the others were replaced.
  const QStringList failed = service::aggiorna(
      folder, settings, screen, [&](store::DataFolder&, service::TextScreen&) { ++rebuilds; });
  EXPECT_EQ(failed, QStringList{"MACEL"});
  EXPECT_EQ(rebuilds, 1);

  xbase::Table macel = open(dir, "macel");
  // The failed call must leave the old row in place, and the laboratories asked for after it must
  // still arrive.
  ASSERT_EQ(macel.record_count(), 1u) << "the rows it had";
  macel.go_top();
  EXPECT_EQ(rtrim(macel.text("mac_ragi")), "VECCHIA MACELLERIA");
  macel.close().ok();
  EXPECT_GT(count("labse"), 0u);
  EXPECT_EQ(count("ris"), 0u);
  // The date stands for a complete download, so one failed register is enough to leave it blank.
  EXPECT_TRUE(agg_data().empty());

  // The error of the call comes first, then one summary that names the registers to try again.
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[0],
            (ui::Prompt{"Error: 3 - il servizio ha risposto con lo stato HTTP 500 Internal Server Error",
                        ui::Icon::None, QString(), ui::Buttons::Ok}));
  EXPECT_EQ(prompts.prompts()[1], (ui::Prompt{"Aggiornamento non riuscito per: MACEL",
                                              ui::Icon::Exclamation, "Zelvora", ui::Buttons::Ok}));
}

// An answer lacking a copied field is a failed call like any other: that register keeps its
// rows, the others are replaced, and the date is not stamped.
TEST_P(DownloadTest, AnAnswerWithoutACopiedFieldKeepsTheRegister) {
  ui::ScriptedPrompter prompts;
  store::DataFolder folder(dir);
  // The answer arrives and is well formed but lacks a column, so the error is number 5, an
  // unreadable answer, and not the 3 of the HTTP failure above.
  sim->answer_next_without(QStringLiteral("mac_tel1"));  // the first call: butchers
  // The empty function leaves out the index rebuild, which this test does not look at.
  const QStringList failed = service::aggiorna(
      folder, settings, screen, [](store::DataFolder&, service::TextScreen&) {});
  EXPECT_EQ(failed, QStringList{"MACEL"});
  xbase::Table macel = open(dir, "macel");
  ASSERT_EQ(macel.record_count(), 1u);
  macel.go_top();
  EXPECT_EQ(rtrim(macel.text("mac_ragi")), "VECCHIA MACELLERIA");
  macel.close().ok();
  EXPECT_GT(count("labse"), 0u);
  EXPECT_TRUE(agg_data().empty());
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[0].text,
            QStringLiteral("Error: 5 - risposta del servizio non leggibile (Ritorna_Macellerie_b): "
                           "manca il campo mac_tel1"));
  EXPECT_EQ(prompts.prompts()[1].text, QStringLiteral("Aggiornamento non riuscito per: MACEL"));
}

// Runs the DownloadTest cases once in each binding style, with the style's name in the test name.
INSTANTIATE_TEST_SUITE_P(Styles, DownloadTest,
                         ::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                         [](const auto& info) { return service_test::style_name(info.param); });

// A channel that answers a prepared table, for answers the simulator does not give.
struct PreparedChannel : service::Channel {
  // Must be set before the first call, because calling an empty std::function throws. It is given
  // the operation, so one channel can answer the registers differently.
  std::function<service::Answer(service::Operation)> answer;
  service::Answer call(service::Operation op, const std::vector<soap::Argument>&) override {
    return answer(op);
  }
};

TEST(ReplaceRegister, CopiesNamedFieldsCutsLongTextsAndKeepsRowsOnAStoreFailure) {
  QTemporaryDir tmp;
  const std::filesystem::path dir = tmp.path().toStdString();
  create_tables(dir);
  PreparedChannel ch;
  ch.answer = [](service::Operation) -> service::Answer {
    // mac_ragi is a memo here, so it can hold 63 characters where the register's field takes 50.
    // The columns mac_cap and extra must not be copied, the first although the register has a
    // field of that name.
    xbase::Table t = xbase::Table::in_memory(
        "macel_lista", {{"mac_prov", 'M', 4, 0}, {"mac_codi", 'C', 5, 0}, {"mac_ragi", 'M', 4, 0},
                        {"mac_cap", 'C', 5, 0}, {"extra", 'C', 5, 0}});
    EXPECT_TRUE(t.append({{"mac_prov", std::string("PR")},
                          {"mac_codi", std::string("00001")},
                          {"mac_ragi", std::string(60, 'A') + "ZZZ"},
                          {"mac_cap", std::string("43100")},
                          {"extra", std::string("x")}})
                    .ok());
    return t;
  };
  ASSERT_TRUE(service::aggiorna_macel(ch, dir).ok());
  xbase::Table macel = open(dir, "macel");
  ASSERT_EQ(macel.record_count(), 1u);
  macel.go_top();
  EXPECT_EQ(macel.text("mac_ragi"), std::string(50, 'A')) << "cut to the field's width";
  EXPECT_EQ(rtrim(macel.text("mac_cap")), "") << "mac_cap is not a downloaded field";
  macel.close().ok();

  // A register table that cannot be opened: the call's rows are not stored, nothing lost.
  xbase::Table holder = open(dir, "labse");
  // The holder keeps labse open exclusively during the call, so aggiorna_labse cannot open it. Its
  // one row is the one that must survive.
  ASSERT_TRUE(holder.append({{"lab_prov", std::string("PR")}}).ok());
  ch.answer = [](service::Operation) -> service::Answer {
    // The answer has no rows, so if the register could be opened, the download would empty it and
    // the count below would be 0.
    return xbase::Table::in_memory("labse_lista", {{"lab_prov", 'C', 2, 0}});
  };
  // Shortens the wait for the held table to a tenth of a second. The limit is static, so it is set
  // to 5000 right after the call for whatever runs next.
  xbase::Table::set_lock_timeout_ms(100);
  const platform::Status st = service::aggiorna_labse(ch, dir);
  xbase::Table::set_lock_timeout_ms(5000);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(holder.record_count(), 1u);
}

// An answer row that does not fit the register's layout stops that register before it is
// touched: the rows it had stay, the message names the row and the field, the other
// registers are replaced, and the date of the download is not stamped.
TEST(ReplaceRegister, ARowThatDoesNotFitKeepsTheOldRowsAndNoDate) {
  QTemporaryDir tmp;
  const std::filesystem::path dir = tmp.path().toStdString();
  create_tables(dir);
  {
    xbase::Table macel = open(dir, "macel");
    ASSERT_TRUE(macel.append({{"mac_prov", std::string("XX")}, {"mac_ragi", std::string("VECCHIA")}}).ok());
    ASSERT_TRUE(macel.close().ok());
  }
  // One way of spoiling isc_d820: the value, the column type that carries it, and the reason the
  // message must give.
  struct Bad {
    const char* why;
    xbase::Value isc_d820;
    char type;
  };
  // The first value is a text in date form for a day that does not exist, 31 February. The second
  // is a number whose digits read like a date; it is refused too, and its message does not quote
  // the value.
  for (const Bad& bad : {Bad{"il campo isc_d820 non è una data: \"31-02-2026\"", std::string("31-02-2026"), 'C'},
                         Bad{"il campo isc_d820 non è una data", 20260302.0, 'N'}}) {
    PreparedChannel ch;
    ch.answer = [&bad](service::Operation op) -> service::Answer {
      // The other registers get an answer without rows, which counts as success, so MACEL is the
      // one that can fail.
      if (op != service::Operation::Ritorna_Macellerie_b)
        return xbase::Table::in_memory("lista", {{"nota", 'C', 5, 0}});  // no rows
      // The column must be wide enough for its value: ten characters for "31-02-2026", eight
      // digits for 20260302.
      const int width = bad.type == 'C' ? 10 : 8;
      xbase::Table t = xbase::Table::in_memory(
          "macel_lista", {{"mac_prov", 'C', 2, 0}, {"mac_ragi", 'C', 50, 0},
                          {"isc_d820", bad.type, width, 0}});
      // The first row is good and the second is not. If rows were written as they were read,
      // "NUOVA" would already have replaced "VECCHIA" when the bad one was met. A blank date is
      // accepted, since the message names row 2.
      EXPECT_TRUE(t.append({{"mac_prov", std::string("PR")}, {"mac_ragi", std::string("NUOVA")}}).ok());
      EXPECT_TRUE(t.append({{"mac_prov", std::string("MI")}, {"isc_d820", bad.isc_d820}}).ok());
      return t;
    };
    // A new prompter for each pass keeps the count of two prompts right. The register itself needs
    // no reset, because a refused answer leaves it as it was.
    ui::ScriptedPrompter prompts;
    store::DataFolder folder(dir);
    ScreenLog screen;
    const QStringList failed =
        service::aggiorna(folder, ch, screen, [](store::DataFolder&, service::TextScreen&) {});
    EXPECT_EQ(failed, QStringList{"MACEL"}) << bad.why;
    xbase::Table macel = open(dir, "macel");
    ASSERT_EQ(macel.record_count(), 1u) << bad.why;
    macel.go_top();
    EXPECT_EQ(rtrim(macel.text("mac_ragi")), "VECCHIA");
    macel.close().ok();
    xbase::Table config = open(dir, "config");
    EXPECT_TRUE(store::config_agg_data(config).empty());
    // Closed before the next pass, whose download needs the same table.
    config.close().ok();
    ASSERT_EQ(prompts.prompts().size(), 2u);
    // Rows are counted from 1 in the message, so the second row appended is "riga 2".
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("macel: riga 2 della risposta non memorizzabile: ") +
                  QString::fromUtf8(bad.why));
    EXPECT_EQ(prompts.prompts()[1].text, QStringLiteral("Aggiornamento non riuscito per: MACEL"));
  }
}

}  // namespace
