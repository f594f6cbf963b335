// azzera on a real data folder.

#include <gtest/gtest.h>

#include "store/check.h"
#include "store/reset.h"
#include "store_test_util.h"

namespace {

using namespace store_test;
using xbase::Table;

using Reset = StoreTest;

// The eight tables, the work tables, a backup an upgrade left, and tmpdir with a file.
void populate(const fs::path& dir, bool some_missing) {
  {
    // Answers any message box with Ok while the tables are built. The block ends before the caller
    // makes its own Recorder, so these boxes are not counted there.
    Recorder quiet;
    store::DataFolder folder(dir);
    ASSERT_TRUE(store::corr_ver_new(folder, {}).ok());
  }
  const xbase::Structure work{{"CAMPO", 'C', 5, 0}, {"NOTE", 'M', 4, 0}};
  // The memo field and the tag give each of these tables three files: dbf, fpt and cdx.
  for (const char* name : {"docma_web", "lotti_r", "lavor_r", "docmabak"}) {
    make_table(dir, name, work, {{{"CAMPO", "x"}}});
    auto t = Table::open(dir, name, xbase::Share::Exclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_tag("campo", "campo").ok());
  }
  // An index in upper case must be found as well; listing() lowers names, so one left behind would
  // show as docma_web.cdx.
  fs::rename(dir / "docma_web.cdx", dir / "DOCMA_WEB.CDX");
  if (some_missing) {
    ASSERT_TRUE(Table::remove(dir, "macel").ok());
    fs::remove(dir / "labse.dbf");  // its memo file stays behind
  }
  write_bytes(dir / "tmpdir" / "kept.csv", "x");
}

TEST_F(Reset, RemovesEveryTableAndTheWorkTableAndSaysSoAnyway) {
  // Only the pass with 2 has a full folder and open tables; 1 and 0 start with macel gone and
  // labse reduced to its memo.
  for (int quando : {2, 1, 0}) {
    SCOPED_TRACE(quando);
    TempDir d;
    populate(d.path(), quando != 2);
    Recorder rec;
    store::DataFolder folder(d.path());
    if (quando == 2) {
      ASSERT_TRUE(folder.sel().ok());  // the reset closes what the run holds open
    }
    const store::RunEnd end = store::azzera(folder, quando);
    EXPECT_EQ(end, quando == 2 ? store::RunEnd::EndEventWait : store::RunEnd::ExitNow);
    EXPECT_FALSE(folder.all_open());
    // Stops here on a wrong count, since the next checks index prompts.
    ASSERT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.prompts[0], (ui::Prompt{QStringLiteral("Azzeramento completato"), ui::Icon::Stop,
                                          QStringLiteral("Attenzione"), ui::Buttons::Ok}));
    EXPECT_EQ(rec.prompts[1], (ui::Prompt{QStringLiteral("E' necessario riavviare l'applicazione ora."),
                                          ui::Icon::Stop, QStringLiteral("Attenzione"), ui::Buttons::Ok}));
    // Of the four extra tables only lavor_r and lotti_r stay, each with its three files;
    // docma_web, docmabak and the orphan labse memo must go.
    EXPECT_EQ(listing(d.path()), (std::vector<std::string>{"lavor_r.cdx", "lavor_r.dbf", "lavor_r.fpt", "lotti_r.cdx",
                                                           "lotti_r.dbf", "lotti_r.fpt", "tmpdir/"}));
    EXPECT_EQ(read_bytes(d.path() / "tmpdir" / "kept.csv"), "x");
  }
}

TEST_F(Reset, NextStartBuildsEverythingAnew) {
  populate(dir(), false);
  {
    // The block ends the first run, destroying its folder and Recorder before the second start.
    Recorder quiet;
    store::DataFolder folder(dir());
    (void)store::azzera(folder);
  }
  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, {});
  ASSERT_TRUE(report.ok());
  EXPECT_TRUE(report.flag_agg);
  EXPECT_EQ(rec.boxes(), std::vector<std::string>{"Ricostruzione terminata"});
  // The rebuilt config already holds two rows, while docma comes back empty.
  EXPECT_EQ(rows_of(dir(), "config").size(), 2u);
  EXPECT_TRUE(rows_of(dir(), "docma").empty());
}

}  // namespace
