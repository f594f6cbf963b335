// The start-up check on real table files: creation, the untouched current folder,
// upgrades of old layouts, failures that keep the old table, config's two rows, work
// tables and tmpdir.

#include <gtest/gtest.h>

#include "store/check.h"
#include "store/layouts.h"
#include "store_test_util.h"

namespace {

using namespace store_test;
using xbase::Table;

using Check = StoreTest;

// Text of the box that closes the tag rebuild. The tests expect it last after a run of
// corr_ver_new that changed something, and not at all when the folder was already current.
const char* kDone = "Ricostruzione terminata";

// Builds the tag list a table must end up with, one "NAME=expression" per tag in layout order.
// Only the name is upper-cased: a tag Docma_n on DOC_TIPO+DOC_NUME gives
// "DOCMA_N=DOC_TIPO+DOC_NUME". The expression is compared as the layout writes it, so its case
// matters.
std::vector<std::string> expected_tags(const std::string& table) {
  std::vector<std::string> out;
  for (const auto& t : store::layout(table).tags)
    out.push_back(QString::fromStdString(t.tag).toUpper().toStdString() + "=" + t.expression);
  return out;
}

// Starts from an empty folder. Creating tables counts as an update (flag_agg is true) but not as a
// failure, and it is not announced table by table.
TEST_F(Check, FreshFolderGetsEveryTableConfigRowsTagsAndTmpdir) {
  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, rec.progress());
  ASSERT_TRUE(report.ok()) << report.status.message();
  EXPECT_TRUE(report.flag_agg);
  EXPECT_TRUE(report.failed.isEmpty());

  // Reads each structure back from disk and compares it whole with the layout, so field order,
  // types, widths and decimals must all agree here, more strictly than the start-up check itself
  // compares them.
  for (const auto& lay : store::layouts()) {
    auto s = Table::read_structure(dir(), lay.name);
    ASSERT_TRUE(s.ok()) << lay.name;
    EXPECT_EQ(*s, lay.fields) << lay.name;
    if (!lay.tags.empty()) {
      EXPECT_EQ(tag_names(dir(), lay.name), expected_tags(lay.name)) << lay.name;
    }
  }
  EXPECT_TRUE(tag_names(dir(), "config").empty());
  EXPECT_TRUE(fs::is_directory(dir() / "tmpdir"));
  // No table's message; the tag rebuild reports its end.
  EXPECT_EQ(rec.boxes(), std::vector<std::string>{kDone});
  // A progress event is recorded as one string with its parts joined by "|". It is searched for
  // anywhere in the list, so the order of the other events is left open.
  EXPECT_NE(std::find(rec.events.begin(), rec.events.end(),
                      "lines|Reindicizzazione archivio: DOCMA.DBF in corso....|Tag nome: Docma_n|Index expr:DOC_TIPO+DOC_NUME"),
            rec.events.end());
  // Run's end: nothing left open, no helper tables.
  for (const auto& f : listing(dir())) EXPECT_EQ(f.find("bak."), std::string::npos) << f;

  // config: exactly two rows, header lines byte for byte in the file, all else blank.
  auto cfg = rows_of(dir(), "config");
  ASSERT_EQ(cfg.size(), 2u);
  // The raw file is read so that padding and the deletion flag are compared too. In a DBF header,
  // bytes 8-9 hold the header length and bytes 10-11 the record length, both low byte first; the
  // casts keep bytes above 127 from turning negative.
  const std::string dbf = read_bytes(dir() / "config.dbf");
  const size_t header = static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8);
  const size_t reclen = static_cast<unsigned char>(dbf[10]) | (static_cast<unsigned char>(dbf[11]) << 8);
  // One byte of deletion flag, fifteen lines of 27, then fields of 10 and 8: 1 + 405 + 18 = 424
  // bytes.
  ASSERT_EQ(reclen, 1u + 15 * 27 + 10 + 8);
  for (int r = 1; r <= 2; ++r) {
    const std::string rec_bytes = dbf.substr(header + (r - 1) * reclen, reclen);
    // The leading blank is the deletion flag of a live record. The six default lines fill 6 * 27 =
    // 162 bytes and the blanks below the other 9 * 27 + 18 = 261, which makes up the 424. A
    // default line that is not exactly 27 bytes long breaks the match.
    std::string want = " ";
    for (const auto& line : store::config_default_lines(r)) want += line;
    want += std::string(9 * 27 + 10 + 8, ' ');
    EXPECT_EQ(rec_bytes, want) << "record " << r;
  }
}

// The first run creates everything; the second must then find nothing to do: no event, no box, and
// the same snapshot of the folder. The inner block closes the first DataFolder before that
// snapshot is taken.
TEST_F(Check, CurrentFolderIsLeftUntouched) {
  {
    Recorder first;
    store::DataFolder folder(dir());
    ASSERT_TRUE(store::corr_ver_new(folder, first.progress()).ok());
  }
  const auto before = snapshot(dir());
  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, rec.progress());
  EXPECT_TRUE(report.ok());
  EXPECT_FALSE(report.flag_agg);
  // The front() in the message is evaluated only when the expectation fails, that is when there is
  // at least one event, so it never runs on an empty list.
  EXPECT_TRUE(rec.events.empty()) << rec.events.front();
  EXPECT_EQ(snapshot(dir()), before);
}

// A docma of the older 67-field layout, with a field of its own in the middle, a memo, a
// deleted row and old tags.
TEST_F(Check, OlderDocmaIsUpgradedKeepingRowsAndItsOwnField) {
  // XTRA goes in as the fourth field, between known ones, so the test can tell a rebuild that
  // keeps the old field order from one that follows the layout's order.
  xbase::Structure old = store::docma_67_fields();
  old.insert(old.begin() + 3, xbase::Field{"XTRA", 'C', 6, 0});
  // The last argument lists the rows to delete, counted from 0: {1} deletes document 102, which is
  // why 101 and 103 are the ones expected later.
  make_table(dir(), "docma", old,
             {{{"DOC_NUME", "       101"}, {"DOC_TIPO", "1"}, {"DOC_MATR", "IT0012345678"}, {"XTRA", "keep-1"},
               {"DOC_DATA", xbase::Date{2008, 5, 17}}, {"MS_PESO", 123.0}, {"MS_CHIP", "PDF"},
               {"DOC_NOTE", "nota lunga più di una riga\ncon accenti"}, {"PS_RESA", 62.0}},
              {{"DOC_NUME", "       102"}, {"DOC_TIPO", "1"}, {"XTRA", "gone"}},
              {{"DOC_NUME", "       103"}, {"DOC_TIPO", "2"}, {"XTRA", "keep-3"}, {"DATA_FAT", xbase::Date{2009, 2, 3}}}},
             {1});
  {
    // Opened exclusively to add the old tag, in a block of its own so that the table is closed
    // again before the check has to rebuild it.
    auto t = Table::open(dir(), "docma", xbase::Share::Exclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_tag("docma_n", "doc_tipo+doc_nume").ok());
  }
  const auto before = rows_of(dir(), "docma");
  ASSERT_EQ(before.size(), 2u);

  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, rec.progress());
  ASSERT_TRUE(report.ok()) << report.status.message();
  EXPECT_EQ(rec.boxes(), (std::vector<std::string>{"Aggiornamento file docma.dbf completato", kDone}));
  EXPECT_EQ(rec.prompts.front().icon, ui::Icon::None);
  EXPECT_TRUE(rec.prompts.front().title.isEmpty());

  auto s = Table::read_structure(dir(), "docma");
  ASSERT_TRUE(s.ok());
  // The expected structure is the old one unchanged, XTRA in its place, with the missing fields
  // appended at the end in the order listed here. Their definitions come from the current layout.
  xbase::Structure want = old;
  for (const char* n : {"INT_PROV", "INT_CODI", "DOC_PESO", "LAB_INTP", "LAB_INTC", "DOC_WEB"})
    for (const auto& f : store::layout("docma").fields)
      if (f.name == n) want.push_back(f);
  EXPECT_EQ(*s, want);
  EXPECT_TRUE(store::layout_current(*s, store::layout("docma")));

  auto after = rows_of(dir(), "docma");
  ASSERT_EQ(after.size(), 2u);
  // Values that were there must survive exactly as read before the upgrade, while the added fields
  // are blank in the old rows.
  for (size_t i = 0; i < 2; ++i) {
    for (const auto& [name, value] : before[i]) EXPECT_EQ(after[i].at(name), value) << name;
    for (const char* n : {"INT_PROV", "INT_CODI", "DOC_PESO", "LAB_INTP", "LAB_INTC", "DOC_WEB"})
      EXPECT_EQ(trimmed(after[i].at(n)), "") << n;
  }
  EXPECT_EQ(after[0].at("XTRA"), "keep-1");
  EXPECT_EQ(after[0].at("DOC_NOTE"), "nota lunga più di una riga\ncon accenti");
  EXPECT_EQ(after[1].at("XTRA"), "keep-3");
  EXPECT_EQ(tag_names(dir(), "docma"), expected_tags("docma"));
  // A finished rebuild leaves none of its helper tables behind, nor the memo and index files that
  // would belong to the backup.
  for (const char* leftover : {"docmabak", "docmastr", "docmanew"})
    EXPECT_FALSE(Table::exists(dir(), leftover)) << leftover;
  EXPECT_FALSE(Table::find_file(dir(), "docmabak.fpt"));
  EXPECT_FALSE(Table::find_file(dir(), "docmabak.cdx"));

  // The upgraded table is current now: a second start rebuilds nothing.
  Recorder again;
  auto second = store::corr_ver_new(folder, again.progress());
  EXPECT_FALSE(second.flag_agg);
  EXPECT_TRUE(again.boxes().empty());
}

// Pins what makes a table outdated: a missing field or a different width. Types, decimals and
// extra fields do not count, so a user's own field never triggers a rebuild by itself.
TEST_F(Check, OnlyAMissingFieldOrAnotherWidthCausesARebuild) {
  const auto& lotti = store::layout("lotti").fields;
  struct Case {
    const char* what;
    xbase::Structure structure;
    store::CheckOutcome outcome;
  };
  std::vector<Case> cases{
      {"res_peso N 6.0: decimals are not compared", with_field_changed(lotti, "RES_PESO", 'N', 6, 0),
       store::CheckOutcome::Current},
      {"doc_tipo as N 1: types are not compared", with_field_changed(lotti, "DOC_TIPO", 'N', 1, 0),
       store::CheckOutcome::Current},
      {"an extra field alone", [&] {
         auto s = lotti;
         s.push_back({"MIO", 'C', 3, 0});
         return s;
       }(),
       store::CheckOutcome::Current},
      {"res_peso missing", without_field(lotti, "RES_PESO"), store::CheckOutcome::Rebuilt},
      {"proven C 19", with_field_changed(lotti, "PROVEN", 'C', 19, 0), store::CheckOutcome::Rebuilt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    make_table(d.path(), "lotti", c.structure, {{{"LOTTO_N", "L1"}}});
    const auto before = snapshot(d.path());
    // The recorder is not passed to corr_ver_lotti, yet the box is read from it afterwards, so it
    // has to be alive before the call.
    Recorder rec;
    EXPECT_EQ(store::corr_ver_lotti(d.path()), c.outcome);
    if (c.outcome == store::CheckOutcome::Current) {
      EXPECT_EQ(snapshot(d.path()), before);
      EXPECT_TRUE(rec.boxes().empty());
    } else {
      EXPECT_EQ(rec.boxes(), std::vector<std::string>{"Aggiornamento file lotti.dbf completato"});
      auto s = Table::read_structure(d.path(), "lotti");
      ASSERT_TRUE(s.ok());
      EXPECT_TRUE(store::layout_current(*s, store::layout("lotti")));
      EXPECT_EQ(rows_of(d.path(), "lotti").at(0).at("LOTTO_N"), "L1        ");
    }
  }
  // A missing res_peso arrives as N 6.2, last.
  TempDir d;
  // The table is empty here, so a rebuild does not depend on having rows to copy. The field goes
  // to the end even though the layout may place it elsewhere.
  make_table(d.path(), "lotti", without_field(lotti, "RES_PESO"), {});
  Recorder rec;
  ASSERT_EQ(store::corr_ver_lotti(d.path()), store::CheckOutcome::Rebuilt);
  auto s = Table::read_structure(d.path(), "lotti");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->back(), (xbase::Field{"RES_PESO", 'N', 6, 2}));
}

TEST_F(Check, MemoTestsDifferPerTable) {
  // macel and labse only need their memo present; docma and ris want width 4. A memo of
  // another width cannot be written by the engine, so width is tested through a missing
  // memo: it is a missing field for every table.
  for (const char* table : {"macel", "labse", "docma", "ris"}) {
    const auto& lay = store::layout(table);
    xbase::Structure s = lay.fields;
    // Changes the width only in the structure held in memory; no file is written. A layout with
    // memo_width_checked must then be reported as not current, the others as still current.
    for (auto& f : s)
      if (f.type == 'M') f.width = 10;
    EXPECT_EQ(store::layout_current(s, lay), !lay.memo_width_checked) << table;
    std::erase_if(s, [](const xbase::Field& f) { return f.type == 'M'; });
    EXPECT_FALSE(store::layout_current(s, lay)) << table;
  }
}

TEST_F(Check, NewWidthsCutTextsAndRoundNumbers) {
  // Both fields are wider than the layout, 40 against 27 characters and N 8.3 against N 6.2, so
  // the rebuild has to shorten the values.
  xbase::Structure old = with_field_changed(store::layout("lotti").fields, "PRO_RAGI", 'C', 40, 0);
  old = with_field_changed(old, "RES_PESO", 'N', 8, 3);
  make_table(dir(), "lotti", old,
             {{{"PRO_RAGI", "AZIENDA AGRICOLA DEI COLLI ALTI E BASSI"}, {"RES_PESO", 2.125}},
              {{"PRO_RAGI", "BREVE"}, {"RES_PESO", -0.004}}});
  Recorder rec;
  ASSERT_EQ(store::corr_ver_lotti(dir()), store::CheckOutcome::Rebuilt);
  auto rows = rows_of(dir(), "lotti");
  ASSERT_EQ(rows.size(), 2u);
  // The cut falls after 27 characters, just behind the blank that follows COLLI, so the value
  // keeps that trailing blank.
  EXPECT_EQ(rows[0].at("PRO_RAGI"), "AZIENDA AGRICOLA DEI COLLI ");
  EXPECT_EQ(rows[0].at("PRO_RAGI").size(), 27u);
  // 2.125 is exact in binary, so this is a true tie: it must round away from zero to 2.13, where
  // rounding to even would give 2.12.
  EXPECT_EQ(trimmed(rows[0].at("RES_PESO")), "2.13");
  EXPECT_EQ(rows[1].at("PRO_RAGI"), "BREVE" + std::string(22, ' '));
  // -0.004 rounds to zero and must be stored without a minus sign, not as "-0.00".
  EXPECT_EQ(trimmed(rows[1].at("RES_PESO")), "0.00");
}

TEST_F(Check, NumberThatNoLongerFitsKeepsTheOldTableAndTheOthersGoOn) {
  // 12.5 fits the layout's SOG_PESO but 123456.78 does not. One such row is enough to give up the
  // whole table, even though the row before it could be copied.
  make_table(dir(), "lotti", with_field_changed(store::layout("lotti").fields, "SOG_PESO", 'N', 9, 2),
             {{{"LOTTO_N", "A"}, {"SOG_PESO", 12.5}}, {{"LOTTO_N", "B"}, {"SOG_PESO", 123456.78}}});
  // A second outdated table, to show that a failed upgrade does not stop the run.
  make_table(dir(), "interm", without_field(store::layout("interm").fields, "PAS_WEB"), {{{"INT_RAGI", "X"}}});
  const std::string lotti_before = read_bytes(dir() / "lotti.dbf");

  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, rec.progress());
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.failed, QStringList{QStringLiteral("lotti.dbf")});
  EXPECT_NE(report.status.message().find("lotti.dbf"), std::string::npos);

  EXPECT_EQ(read_bytes(dir() / "lotti.dbf"), lotti_before);
  for (const char* leftover : {"lottibak", "lottistr", "lottinew"}) EXPECT_FALSE(Table::exists(dir(), leftover));
  ASSERT_GE(rec.prompts.size(), 1u);
  // The failure box must name the field and the row, counted from 1: the value in the second row
  // is reported as "riga 2".
  const ui::Prompt& p = rec.prompts[0];
  EXPECT_TRUE(p.text.startsWith(QStringLiteral("Aggiornamento file lotti.dbf non eseguito"))) << p.text.toStdString();
  EXPECT_TRUE(p.text.contains(QStringLiteral("SOG_PESO"))) << p.text.toStdString();
  EXPECT_TRUE(p.text.contains(QStringLiteral("riga 2"))) << p.text.toStdString();
  EXPECT_EQ(p.icon, ui::Icon::Stop);
  EXPECT_EQ(p.title, QStringLiteral("Attenzione"));
  // interm was upgraded all the same, and the tags of the other tables were built.
  EXPECT_EQ(rec.boxes(), (std::vector<std::string>{p.text.toStdString(), "Aggiornamento file INTERM.dbf completato",
                                                   kDone}));
  EXPECT_EQ(rows_of(dir(), "interm").at(0).at("INT_RAGI").substr(0, 1), "X");
  EXPECT_EQ(tag_names(dir(), "interm"), expected_tags("interm"));
}

// The file is found under its upper-case name but reported as macel.dbf. It fails to open, stays
// byte for byte as it was, and the run goes on to the tags of the other tables.
TEST_F(Check, TableThatCannotBeOpenedIsNamedAndLeftAlone) {
  write_bytes(dir() / "MACEL.DBF", "not a table at all, just text written by someone");
  const std::string before = read_bytes(dir() / "MACEL.DBF");
  Recorder rec;
  store::DataFolder folder(dir());
  auto report = store::corr_ver_new(folder, rec.progress());
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.failed, QStringList{QStringLiteral("macel.dbf")});
  EXPECT_EQ(read_bytes(dir() / "MACEL.DBF"), before);
  ASSERT_EQ(rec.prompts.size(), 2u);  // the failure, then the end of the tag rebuild: no second word on macel
  EXPECT_TRUE(rec.prompts[0].text.contains(QStringLiteral("macel.dbf"))) << rec.prompts[0].text.toStdString();
  EXPECT_EQ(rec.prompts[0].icon, ui::Icon::Stop);
  EXPECT_EQ(rec.boxes()[1], kDone);
  EXPECT_EQ(tag_names(dir(), "docma"), expected_tags("docma"));
}

// An empty table gets both default rows. With one row, that row stays as the user left it, its
// blank lines included, and only the second is added.
TEST_F(Check, ConfigWithFewerThanTwoRowsIsToppedUp) {
  const auto& fields = store::layout("config").fields;
  for (int existing : {0, 1}) {
    SCOPED_TRACE(existing);
    TempDir d;
    std::vector<xbase::Assignments> rows;
    if (existing == 1) rows.push_back({{"RIGA01", "MIA INTESTAZIONE"}, {"VARN", "7"}});
    make_table(d.path(), "config", fields, rows);
    Recorder rec;
    // Adding rows is not a rebuild: the outcome stays Current and no box appears.
    EXPECT_EQ(store::corr_ver_config(d.path()), store::CheckOutcome::Current);
    EXPECT_TRUE(rec.boxes().empty());
    auto got = rows_of(d.path(), "config");
    ASSERT_EQ(got.size(), 2u);
    if (existing == 1) {
      EXPECT_EQ(trimmed(got[0].at("RIGA01")), "MIA INTESTAZIONE");
      EXPECT_EQ(trimmed(got[0].at("RIGA02")), "");
      EXPECT_EQ(trimmed(got[0].at("VARN")), "7");
    } else {
      EXPECT_EQ(got[0].at("RIGA01"), store::config_default_lines(1)[0]);
    }
    for (int i = 0; i < 6; ++i) {
      // Field names count from 01 and the default lines from 0, so i = 0 pairs RIGA01 with element
      // 0. "RIGA06" and its terminator take 7 of the 8 bytes.
      char name[8];
      std::snprintf(name, sizeof name, "RIGA%02d", i + 1);
      EXPECT_EQ(got[1].at(name), store::config_default_lines(2)[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(trimmed(got[1].at("VARN")), "");
  }
  // Two rows or more: nothing is added.
  TempDir d;
  make_table(d.path(), "config", fields, {{{"VARN", "1"}}, {{"VARN", "2"}}, {{"VARN", "3"}}});
  Recorder rec;
  EXPECT_EQ(store::corr_ver_config(d.path()), store::CheckOutcome::Current);
  EXPECT_EQ(rows_of(d.path(), "config").size(), 3u);
}

TEST_F(Check, WorkTablesGoAndAnyTmpdirStays) {
  // The memo field and the tag give each work table a .fpt and a .cdx beside its .dbf, so the test
  // also covers the removal of the companion files.
  const xbase::Structure work{{"CAMPO", 'C', 5, 0}, {"NOTE", 'M', 4, 0}};
  for (const char* name : {"docma_web", "lotti_r", "lavor_r"}) {
    make_table(dir(), name, work, {{{"CAMPO", "x"}, {"NOTE", "memo"}}});
    auto t = Table::open(dir(), name, xbase::Share::Exclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_tag("campo", "campo").ok());
  }
  fs::rename(dir() / "lotti_r.dbf", dir() / "LOTTI_R.DBF");
  // Makes sure an index file really exists beforehand; otherwise its absence after the run would
  // prove nothing.
  ASSERT_TRUE(fs::exists(dir() / "docma_web.cdx"));
  fs::create_directory(dir() / "TmpDir");
  write_bytes(dir() / "TmpDir" / "conad.csv", "riga");

  Recorder rec;
  store::DataFolder folder(dir());
  ASSERT_TRUE(store::corr_ver_new(folder, rec.progress()).ok());
  for (const auto& f : listing(dir())) {
    EXPECT_EQ(f.find("docma_web"), std::string::npos) << f;
    EXPECT_EQ(f.find("lotti_r"), std::string::npos) << f;
    EXPECT_EQ(f.find("lavor_r"), std::string::npos) << f;
  }
  auto l = listing(dir());
  EXPECT_EQ(std::count(l.begin(), l.end(), "tmpdir/"), 1);
  EXPECT_EQ(read_bytes(dir() / "TmpDir" / "conad.csv"), "riga");

  // A plain file of that name counts as the entry too.
  TempDir d2;
  write_bytes(d2.path() / "TMPDIR", "");
  store::DataFolder f2(d2.path());
  ASSERT_TRUE(store::corr_ver_new(f2, rec.progress()).ok());
  EXPECT_TRUE(fs::is_regular_file(d2.path() / "TMPDIR"));
  // Needs a case-sensitive file system: elsewhere "tmpdir" and "TMPDIR" would be the same entry
  // and this would fail.
  EXPECT_FALSE(fs::exists(d2.path() / "tmpdir"));
}

TEST_F(Check, TablesNamedInUpperCaseAreFound) {
  make_table(dir(), "docma", store::docma_67_fields(), {{{"DOC_NUME", "         5"}}});
  // The memo file is renamed along with the table, so the rebuild has to find both under their
  // upper-case names.
  fs::rename(dir() / "docma.dbf", dir() / "DOCMA.DBF");
  fs::rename(dir() / "docma.fpt", dir() / "DOCMA.FPT");
  Recorder rec;
  ASSERT_EQ(store::corr_ver_docma(dir()), store::CheckOutcome::Rebuilt);
  auto l = listing(dir());
  // The full list shows that no helper file remains. There is no .cdx either, since checking this
  // one table does not build its tags.
  EXPECT_EQ(l, (std::vector<std::string>{"docma.dbf", "docma.fpt"}));
  EXPECT_EQ(rows_of(dir(), "docma").at(0).at("DOC_NUME"), "         5");
}

}  // namespace
