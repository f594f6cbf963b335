// util_1_b, sel and the run's sharing mode on real tables.

#include <gtest/gtest.h>

#include <cerrno>

#include "store/check.h"
#include "store/keys.h"
#include "store/reindex.h"
#include "store_test_util.h"

namespace {

using namespace store_test;
using xbase::Table;

// Fixture for a folder that already holds a table for each entry of store::layouts(). Docma and
// macel get two rows each, entered against key order, so a test can tell a tag's order from plain
// record order; the other tables stay empty.
class Reindex : public StoreTest {
 protected:
  void SetUp() override {
    // The base SetUp puts the process-wide share mode back to Shared, so a run that left it
    // Exclusive cannot change how the next test starts.
    StoreTest::SetUp();
    for (const auto& lay : store::layouts()) {
      auto t = Table::create(dir(), lay.name, lay.fields);
      ASSERT_TRUE(t.ok()) << t.message();
    }
    // DOC_NUME is right-aligned in ten characters, which makes byte order agree with number order:
    // the 30 of record 2 sorts before the 200 of record 1. make_table creates docma a second time,
    // in place of the empty one from the loop.
    make_table(dir(), "docma", store::layout("docma").fields,
               {{{"DOC_TIPO", "1"}, {"DOC_NUME", "       200"}, {"DOC_NOTE", "memo"}},
                {{"DOC_TIPO", "1"}, {"DOC_NUME", "        30"}}});
    make_table(dir(), "macel", store::layout("macel").fields,
               {{{"MAC_PROV", "ZV"}, {"MAC_CODI", "00002"}, {"MAC_RAGI", "beta"}},
                {{"MAC_PROV", "ZV"}, {"MAC_CODI", "00001"}, {"MAC_RAGI", "Alfa"}}});
  }
};

// Builds the text Recorder::progress stores for a three-line update, so expected and recorded
// events compare as plain strings. Three empty arguments give "lines|||".
std::string L(const char* a, const char* b, const char* c) {
  return std::string("lines|") + a + "|" + b + "|" + c;
}

TEST_F(Reindex, ProgressLinesInOrderThenTheEndBoxThenEmptyLines) {
  std::map<std::string, std::string> before;
  // Index files are left out because the run rewrites them; tables and memo files are what must
  // survive it.
  for (const auto& f : listing(dir()))
    if (f.ends_with(".dbf") || f.ends_with(".fpt")) before[f] = read_bytes(dir() / f);

  // The recorder installs itself as the prompter when constructed, so it has to exist before the
  // run. Boxes and progress calls then land in one vector, which is what lets the test check their
  // order against each other.
  Recorder rec;
  store::DataFolder folder(dir());
  ASSERT_EQ(store::default_share(), xbase::Share::Shared);
  auto st = store::util_1_b(folder, 1, rec.progress());
  ASSERT_TRUE(st.ok()) << st.message();
  // Mode 1 changes the share mode for the whole process, not just for this folder object.
  EXPECT_EQ(store::default_share(), xbase::Share::Exclusive);

  // Each table before lavor opens with its name and two blank lines, then shows one update per
  // tag. A clear comes between tables, except from lotti to lavor. Here, in mode 1, the blank
  // second and third lines show that the labels are emptied at each new table; config has no entry
  // at all.
  const std::vector<std::string> want{
      L("Reindicizzazione archivio: DOCMA.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: DOCMA.DBF in corso....", "Tag nome: Docma_n", "Index expr:DOC_TIPO+DOC_NUME"),
      L("Reindicizzazione archivio: DOCMA.DBF in corso....", "Tag nome: Docma_c", "Index expr:DOC_MATR"),
      L("Reindicizzazione archivio: DOCMA.DBF in corso....", "Tag nome: Docma_p", "Index expr:PRO_PROV+PRO_CODI"),
      L("Reindicizzazione archivio: DOCMA.DBF in corso....", "Tag nome: Docma_m",
        "Index expr:MAT_PROV+MAT_CODI+DTOS(MAT_DATA)"),
      "clear",
      L("Reindicizzazione archivio: MACEL.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: MACEL.DBF in corso....", "Tag nome: Macel_c", "Index expr:mac_prov+mac_codi"),
      L("Reindicizzazione archivio: MACEL.DBF in corso....", "Tag nome: Macel_n", "Index expr:mac_ragi"),
      L("Reindicizzazione archivio: MACEL.DBF in corso....", "Tag nome: Macel_p", "Index expr:mac_prov+upper(mac_ragi)"),
      "clear",
      L("Reindicizzazione archivio: LABSE.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: LABSE.DBF in corso....", "Tag nome: Labse_c", "Index expr:lab_prov+lab_codi"),
      L("Reindicizzazione archivio: LABSE.DBF in corso....", "Tag nome: Labse_n", "Index expr:lab_ragi"),
      L("Reindicizzazione archivio: LABSE.DBF in corso....", "Tag nome: Labse_p", "Index expr:lab_prov+upper(lab_ragi)"),
      "clear",
      L("Reindicizzazione archivio: INTERM.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: INTERM.DBF in corso....", "Tag nome: INTERM_C", "Index expr:int_prov+int_codi"),
      L("Reindicizzazione archivio: INTERM.DBF in corso....", "Tag nome: INTERM_N", "Index expr:int_ragi"),
      L("Reindicizzazione archivio: INTERM.DBF in corso....", "Tag nome: INTERM_P",
        "Index expr:int_prov+upper(int_ragi)"),
      "clear",
      L("Reindicizzazione archivio: RIS.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: RIS.DBF in corso....", "Tag nome: Ris_c", "Index expr:ris_prov+ris_codi"),
      L("Reindicizzazione archivio: RIS.DBF in corso....", "Tag nome: Ris_n", "Index expr:ris_ragi"),
      L("Reindicizzazione archivio: RIS.DBF in corso....", "Tag nome: Ris_p", "Index expr:ris_prov+upper(ris_ragi)"),
      "clear",
      L("Reindicizzazione archivio: LOTTI.DBF in corso....", "", ""),
      L("Reindicizzazione archivio: LOTTI.DBF in corso....", "Tag nome: LOTTI_N", "Index expr:lab_prov+lab_codi+lotto_n"),
      L("Reindicizzazione archivio: LOTTI.DBF in corso....", "Tag nome: LOTTI_I", "Index expr:int_prov+int_codi+lotto_n"),
      L("Reindicizzazione archivio: LOTTI.DBF in corso....", "Tag nome: LOTTI_C", "Index expr:doc_tipo+doc_nume"),
      // lavor follows lotti without a clear: its first line overwrites lotti's.
      L("Reindicizzazione archivio: LAVOR.DBF in corso....", "Tag nome: LOTTI_C", "Index expr:doc_tipo+doc_nume"),
      L("Reindicizzazione archivio: LAVOR.DBF in corso....", "Tag nome: LAVOR_C",
        "Index expr:lab_prov+lab_codi+lotto_ing+lotto_out+n_prog"),
      L("Reindicizzazione archivio: LAVOR.DBF in corso....", "Tag nome: LAVOR_I",
        "Index expr:int_prov+int_codi+lotto_ing+lotto_out+n_prog"),
      "box|Ricostruzione terminata",
      L("", "", ""),
  };
  EXPECT_EQ(rec.events, want);
  ASSERT_EQ(rec.prompts.size(), 1u);
  // Compares the whole prompt, so an icon, a title or another set of buttons would fail as well as
  // a different text.
  EXPECT_EQ(rec.prompts[0], (ui::Prompt{QStringLiteral("Ricostruzione terminata"), ui::Icon::None, {}, ui::Buttons::Ok}));

  // Rows untouched; every tag there and in use.
  // (byte 28 of a .dbf gains the mark of its structural index; nothing else changes)
  for (auto [file, bytes] : before) {
    std::string now = read_bytes(dir() / file);
    // Puts the old byte 28 back before comparing, which hides that one permitted change. The size
    // tests keep both accesses in range, and .fpt files get no such allowance.
    if (file.ends_with(".dbf") && now.size() > 28 && bytes.size() > 28) now[28] = bytes[28];
    EXPECT_TRUE(now == bytes) << file;
  }
  // A shared open succeeds here because the run has let go of its exclusive hold on the tables.
  auto macel = Table::open(dir(), "macel", xbase::Share::Shared);
  ASSERT_TRUE(macel.ok());
  EXPECT_EQ(macel->tags().size(), 3u);
  // Alfa is record 2, so landing on code 00001 proves that the tag, not record order, drives
  // go_top.
  ASSERT_TRUE(macel->set_order("macel_p").ok());
  macel->go_top();
  EXPECT_EQ(macel->text("MAC_CODI"), "00001");  // "ALFA" before "BETA" in upper case
  ASSERT_TRUE(macel->set_order("macel_n").ok());
  macel->go_top();
  EXPECT_EQ(macel->text("MAC_CODI"), "00001");  // "Alfa" < "beta" as bytes too
  auto docma = Table::open(dir(), "docma", xbase::Share::Shared);
  ASSERT_TRUE(docma.ok());
  ASSERT_TRUE(docma->set_order("docma_n").ok());
  // The stored key is "1" followed by 30 padded with blanks to ten characters. The typed "0030"
  // must therefore lose its zeros and gain the padding, or the seek would miss record 2.
  EXPECT_TRUE(docma->seek(store::docma_n(QStringLiteral("1"), QStringLiteral("0030")).toStdString()));
  EXPECT_EQ(docma->recno(), 2u);
  EXPECT_TRUE(tag_names(dir(), "config").empty());
  // Mode 1 leaves the folder closed; mode 2, tested next, opens it again.
  EXPECT_FALSE(folder.all_open());
}

TEST_F(Reindex, ModeTwoKeepsTheLabelsAcrossClearsAndReopensTheEightTables) {
  Recorder rec;
  store::DataFolder folder(dir());
  // The folder is already open when this run starts, so util_1_b has to cope with tables held by
  // the same folder object.
  ASSERT_TRUE(folder.sel().ok());
  auto st = store::util_1_b(folder, 2, rec.progress());
  ASSERT_TRUE(st.ok()) << st.message();
  // After a clear the labels still show the previous table's last tag.
  auto clear = std::find(rec.events.begin(), rec.events.end(), "clear");
  // Must stay fatal: the next check reads the element after clear, which does not exist if the
  // search reached the end.
  ASSERT_NE(clear, rec.events.end());
  EXPECT_EQ(*(clear + 1), L("Reindicizzazione archivio: MACEL.DBF in corso....", "Tag nome: Docma_m",
                            "Index expr:MAT_PROV+MAT_CODI+DTOS(MAT_DATA)"));
  EXPECT_EQ(rec.events.back(), L("", "", ""));
  EXPECT_EQ(rec.boxes(), std::vector<std::string>{"Ricostruzione terminata"});

  ASSERT_TRUE(folder.all_open());
  // Slot order is not rebuild order: config has slot 6 though it is never reindexed, and interm
  // comes last. Slots count from 1 and the vector from 0, so slot 4 is in_slot[3], lotti.
  const std::vector<std::string> in_slot{"docma", "macel", "labse", "lotti", "lavor", "config", "ris", "interm"};
  for (int slot = 1; slot <= 8; ++slot) {
    xbase::Table* t = folder.table(slot);
    ASSERT_NE(t, nullptr) << slot;
    EXPECT_EQ(t->name(), in_slot[static_cast<size_t>(slot - 1)]);
    // Lookup by name and by slot must give the same object, not a second opening of the table.
    EXPECT_EQ(folder.table(in_slot[static_cast<size_t>(slot - 1)]), t);
    // No tag is active after reopening, so rows come in record order until a caller sets one.
    EXPECT_EQ(t->order(), "");
  }
  // Table names are matched without regard to case. Record 1 is current here, whereas docma_n
  // would have put record 2 first.
  EXPECT_EQ(folder.table("DOCMA")->recno(), 1u);
  EXPECT_EQ(folder.table("docma")->tags().size(), 4u);
}

TEST_F(Reindex, SelOpensExclusivelyAndNamesATableThatWillNotOpen) {
  // With no waiting time, the refused open below returns at once. The setting is static and
  // outlives the test, hence the 5000 put back at the end.
  Table::set_lock_timeout_ms(0);
  store::DataFolder folder(dir());
  ASSERT_TRUE(folder.sel().ok());
  // The default share is Shared when sel is called, yet it holds lavor exclusively, so even a
  // shared open is refused.
  EXPECT_FALSE(Table::open(dir(), "lavor", xbase::Share::Shared).ok());
  // Releases the locks as well as emptying the slots, which the shared open of lavor then
  // confirms.
  folder.close_all();
  EXPECT_EQ(folder.table(1), nullptr);
  EXPECT_TRUE(Table::open(dir(), "lavor", xbase::Share::Shared).ok());

  ASSERT_TRUE(Table::remove(dir(), "ris").ok());
  auto st = folder.sel();
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("ris"), std::string::npos) << st.message();
  // Ris belongs in slot 7 and docma in slot 1, so an empty slot 1 shows that one table's failure
  // leaves the healthy ones closed too.
  EXPECT_EQ(folder.table(1), nullptr);  // all or nothing
  Table::set_lock_timeout_ms(5000);
}

TEST_F(Reindex, TableThatWillNotOpenIsNamedAndTheOthersAreIndexed) {
  // Six bytes are too few for a table header, so labse cannot be opened.
  write_bytes(dir() / "labse.dbf", "broken");
  Recorder rec;
  store::DataFolder folder(dir());
  auto st = store::util_1_b(folder, 1, rec.progress());
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message().find("labse"), std::string::npos);
  // The failure's box alone: a rebuild that left a table without its tags is not "terminata".
  ASSERT_EQ(rec.prompts.size(), 1u);
  EXPECT_TRUE(rec.prompts[0].text.contains(QStringLiteral("LABSE.DBF"))) << rec.prompts[0].text.toStdString();
  // Lavor is last in the run and labse third, so lavor's two tags show that the loop went on past
  // the failure.
  EXPECT_EQ(tag_names(dir(), "lavor").size(), 2u);
}

}  // namespace

namespace {

using namespace store_test;
using xbase::Table;

using DamagedIndex = StoreTest;

// An index file that does not decode no longer locks its table out of the run: the check
// and "Ricostruzione Indici" set it aside, keep it, and build the tags again from the rows.
// Anything else wrong with the table is left as it is.
TEST_F(DamagedIndex, IsSetAsideAndTheTagsAreBuiltAgain) {
  struct Case {
    const char* what;
    bool through_check;  // corr_ver_new at start, or util_1_b mode 2 from the menu
  };
  // Both ways in must give the same boxes and files. Each pass has its own folder, so the
  // docma.cdx.bad kept by the first cannot affect the second.
  for (const Case& c : {Case{"start-up check", true}, Case{"menu rebuild", false}}) {
    SCOPED_TRACE(c.what);
    TempDir d;
    {
      // Absorbs any box shown while the check fills the empty folder with tables. The block ends
      // before the damage is done, which closes the folder and puts the previous prompter back.
      Recorder quiet;
      store::DataFolder folder(d.path());
      ASSERT_TRUE(store::corr_ver_new(folder, {}).ok());
    }
    make_table(d.path(), "docma", store::layout("docma").fields,
               {{{"DOC_TIPO", "1"}, {"DOC_NUME", "        30"}, {"DOC_NOTE", "memo"}}});
    {
      auto t = Table::open(d.path(), "docma", xbase::Share::Exclusive);
      ASSERT_TRUE(t.ok());
      // Creates one of docma's four tags. Finding four at the end shows that the rebuild follows
      // the program's own list, not what the old index held.
      ASSERT_TRUE(t->create_tag("docma_n", "doc_tipo+doc_nume").ok());
    }
    std::string damaged = read_bytes(d.path() / "docma.cdx");
    // Overwrites just the start of the index and keeps its length; the second bound covers a file
    // shorter than 32 bytes. The damaged bytes are kept for comparison with the .bad copy.
    for (size_t i = 0; i < 32 && i < damaged.size(); ++i) damaged[i] = 'x';
    write_bytes(d.path() / "docma.cdx", damaged);
    // Confirms the starting point: an ordinary open refuses the table because of its index alone.
    ASSERT_FALSE(Table::open(d.path(), "docma", xbase::Share::Shared).ok());

    Recorder rec;
    store::DataFolder folder(d.path());
    if (c.through_check) {
      auto report = store::corr_ver_new(folder, {});
      EXPECT_TRUE(report.ok()) << report.status.message();
      EXPECT_TRUE(report.flag_agg);
    } else {
      auto st = store::util_1_b(folder, 2, {});
      EXPECT_TRUE(st.ok()) << st.message();
      EXPECT_TRUE(folder.all_open());
      // Mode 2 leaves the tables open in the folder, and the helpers below open docma again by
      // themselves.
      folder.close_all();
    }
    // The warning comes before the closing box, and the healthy tables add none of their own.
    ASSERT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.prompts[0].text, QStringLiteral("Il file indice docma.cdx è danneggiato: viene conservato come "
                                                  "docma.cdx.bad e gli indici sono ricostruiti."));
    EXPECT_EQ(rec.prompts[0].icon, ui::Icon::Stop);
    EXPECT_EQ(rec.prompts[0].title, QStringLiteral("Attenzione"));
    EXPECT_EQ(rec.prompts[1].text, QStringLiteral("Ricostruzione terminata"));
    EXPECT_EQ(read_bytes(d.path() / "docma.cdx.bad"), damaged);
    EXPECT_EQ(tag_names(d.path(), "docma").size(), 4u);
    auto rows = rows_of(d.path(), "docma");
    ASSERT_EQ(rows.size(), 1u);
    // Reading the memo back shows that the row still finds its text in the memo file after the
    // rebuild.
    EXPECT_EQ(rows[0].at("DOC_NOTE"), "memo");
  }

  // A damaged table file is not the index's fault: nothing is renamed.
  TempDir d;
  {
    Recorder quiet;
    store::DataFolder folder(d.path());
    ASSERT_TRUE(store::corr_ver_new(folder, {}).ok());
  }
  write_bytes(d.path() / "lavor.dbf", "broken");
  Recorder rec;
  store::DataFolder folder(d.path());
  EXPECT_FALSE(store::util_1_b(folder, 1, {}).ok());
  // The index keeps its own name even though its table failed to open: setting it aside depends on
  // the index being at fault, not on any failed open.
  EXPECT_TRUE(fs::exists(d.path() / "lavor.cdx"));
  EXPECT_FALSE(fs::exists(d.path() / "lavor.cdx.bad"));
  EXPECT_EQ(read_bytes(d.path() / "lavor.dbf"), "broken");
}

// The index set aside and the rebuild cut short by a full disk: the start says what failed
// and not that the rebuild ended; the table, whose header still marks an index file, gets
// its tags at the next start, once there is room.
TEST_F(DamagedIndex, ARebuildThatFailsIsNotReportedDoneAndTheNextStartBuildsTheTags) {
  {
    Recorder quiet;
    store::DataFolder folder(dir());
    ASSERT_TRUE(store::corr_ver_new(folder, {}).ok());
  }
  make_table(dir(), "docma", store::layout("docma").fields,
             {{{"DOC_TIPO", "1"}, {"DOC_NUME", "        30"}, {"DOC_NOTE", "memo"}}});
  {
    auto t = Table::open(dir(), "docma", xbase::Share::Exclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_tag("docma_n", "doc_tipo+doc_nume").ok());
  }
  std::string damaged = read_bytes(dir() / "docma.cdx");
  for (size_t i = 0; i < 32 && i < damaged.size(); ++i) damaged[i] = 'x';
  write_bytes(dir() / "docma.cdx", damaged);
  {
    Recorder rec;
    store::DataFolder folder(dir());
    // The hook returns an errno value, and 0 lets the write go ahead. rfind with position 0 is a
    // prefix test, so longer names starting with docma.cdx fail too, while the other tables can
    // still be written.
    xbase::testing::set_write_hook(
        [](const std::string& file) { return file.rfind("docma.cdx", 0) == 0 ? ENOSPC : 0; });
    auto report = store::corr_ver_new(folder, {});
    // Cleared straight after the call, since the hook would otherwise still be in force for the
    // second start below.
    xbase::testing::set_write_hook({});
    EXPECT_FALSE(report.ok());
    ASSERT_EQ(rec.prompts.size(), 2u) << ::testing::PrintToString(rec.boxes());
    EXPECT_TRUE(rec.prompts[0].text.startsWith(QStringLiteral("Il file indice docma.cdx è danneggiato")));
    EXPECT_TRUE(rec.prompts[1].text.startsWith(QStringLiteral("Reindicizzazione di DOCMA.DBF non eseguita: ")))
        << rec.prompts[1].text.toStdString();
    EXPECT_TRUE(rec.prompts[1].text.contains(QStringLiteral("disco pieno"))) << rec.prompts[1].text.toStdString();
    EXPECT_EQ(rec.prompts[1].icon, ui::Icon::Stop);
    // The failed build leaves no partial index behind, so the next start meets a missing file and
    // not another damaged one.
    EXPECT_FALSE(fs::exists(dir() / "docma.cdx"));
  }
  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, {});
  EXPECT_TRUE(report.ok()) << report.status.message();
  EXPECT_TRUE(report.flag_agg);
  // No warning this time, because the damaged index was already moved away; the closing box is the
  // whole dialogue.
  EXPECT_EQ(rec.boxes(), std::vector<std::string>{"Ricostruzione terminata"});
  EXPECT_EQ(tag_names(dir(), "docma").size(), 4u);
  auto rows = rows_of(dir(), "docma");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("DOC_NOTE"), "memo");
  // and from then on a start is silent
  Recorder later;
  // The recorder declared just above is installed over rec and receives the boxes of this third
  // start. Locals are destroyed in reverse order, so it hands the prompter back to rec before rec
  // restores the one before it.
  store::DataFolder again(dir());
  auto quiet = store::corr_ver_new(again, {});
  EXPECT_TRUE(quiet.ok());
  // flag_agg was true for the start that rebuilt the tags and is false for one that finds nothing
  // to do.
  EXPECT_FALSE(quiet.flag_agg);
  EXPECT_TRUE(later.boxes().empty());
}

}  // namespace
