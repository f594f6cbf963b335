// An upgrade killed at any step loses no row, and the next start (itself killed at any
// step of its recovery) ends with the upgraded table holding every row.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/check.h"
#include "store/layouts.h"
#include "store_test_util.h"

namespace {

using namespace store_test;
using xbase::Table;

using Crash = StoreTest;

const std::vector<std::string> kHelperSuffixes{"bak", "new", "str"};

// docma of the older layout with memos, a deleted row and a tag; ris without its memo
// field (the upgrade gives the table a memo file it did not have).
void old_folder(const fs::path& dir) {
  std::vector<xbase::Assignments> docs;
  for (int i = 1; i <= 4; ++i)
    docs.push_back({{"DOC_NUME", QString::number(i).rightJustified(10).toStdString()},
                    {"DOC_TIPO", "1"},
                    {"DOC_MATR", "IT00" + std::to_string(i)},
                    {"MS_PESO", double(100 + i)},
                    {"DOC_NOTE", "nota " + std::to_string(i)}});
  make_table(dir, "docma", store::docma_67_fields(), docs, {2});
  {
    auto t = Table::open(dir, "docma", xbase::Share::Exclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_tag("docma_n", "doc_tipo+doc_nume").ok());
  }
  make_table(dir, "ris", without_field(store::layout("ris").fields, "RIS_NOTE"),
             {{{"RIS_PROV", "ZV"}, {"RIS_CODI", "00001"}, {"RIS_RAGI", "Trattoria"}},
              {{"RIS_PROV", "ZV"}, {"RIS_CODI", "00002"}, {"RIS_RAGI", "Osteria"}}});
}

// The rows the old folder holds, by key field and the value the test follows.
std::vector<std::string> docma_rows(const fs::path& dir, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& r : rows_of(dir, table))
    out.push_back(r.at("DOC_NUME") + "|" + trimmed(r.at("DOC_MATR")) + "|" + trimmed(r.at("MS_PESO")) + "|" +
                  r.at("DOC_NOTE"));
  return out;
}
std::vector<std::string> ris_rows(const fs::path& dir, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& r : rows_of(dir, table)) out.push_back(r.at("RIS_CODI") + "|" + trimmed(r.at("RIS_RAGI")));
  return out;
}
const std::vector<std::string> kDocs{"         1|IT001|101|nota 1", "         2|IT002|102|nota 2",
                                     "         4|IT004|104|nota 4"};
const std::vector<std::string> kRis{"00001|Trattoria", "00002|Osteria"};

// Runs the start-up check in a child process that dies at the `crash_at`-th step.
// True when the child got that far (and died there), false when it finished first.
bool run_killed_at(const fs::path& dir, int crash_at) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int seen = 0;
    store::testing::set_step_hook([&](std::string_view) {
      if (++seen == crash_at) ::_exit(42);
    });
    Recorder quiet;
    store::DataFolder folder(dir);
    (void)store::corr_ver_new(folder, {});
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

// Between the crash and the next start every row is in the table or in its backup.
void expect_rows_somewhere(const fs::path& dir) {
  auto holds = [&](const std::string& table, auto rows_fn, const std::vector<std::string>& want) {
    for (const std::string& name : {table, table + "bak"}) {
      if (!Table::exists(dir, name)) continue;
      auto t = Table::open(dir, name, xbase::Share::Shared);
      if (!t.ok()) continue;
      t->close().ok();
      if (rows_fn(dir, name) == want) return true;
    }
    return false;
  };
  EXPECT_TRUE(holds("docma", docma_rows, kDocs));
  EXPECT_TRUE(holds("ris", ris_rows, kRis));
}

void expect_recovered(const fs::path& dir) {
  Recorder rec;
  store::DataFolder folder(dir);
  auto report = store::corr_ver_new(folder, {});
  ASSERT_TRUE(report.ok()) << report.status.message();
  for (const char* table : {"docma", "ris"}) {
    auto s = Table::read_structure(dir, table);
    ASSERT_TRUE(s.ok()) << table;
    EXPECT_TRUE(store::layout_current(*s, store::layout(table))) << table;
    for (const auto& suffix : kHelperSuffixes)
      for (const char* ext : {".dbf", ".fpt", ".cdx"})
        EXPECT_FALSE(Table::find_file(dir, table + suffix + ext)) << table << suffix << ext;
  }
  EXPECT_EQ(docma_rows(dir, "docma"), kDocs);
  EXPECT_EQ(ris_rows(dir, "ris"), kRis);
  EXPECT_EQ(tag_names(dir, "docma").size(), 4u);
  EXPECT_EQ(tag_names(dir, "ris").size(), 3u);
}

void copy_folder(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST_F(Crash, EveryStepOfAnUpgradeAndOfItsRecoveryIsRecoverable) {
  int crashes = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    TempDir base;
    old_folder(base.path());
    if (!run_killed_at(base.path(), k)) break;
    ++crashes;
    expect_rows_somewhere(base.path());

    // The next start is killed too, at each step of its recovery (the steps of the
    // upgrade that follows are those the outer loop covers).
    for (int j = 1; j <= 8; ++j) {
      SCOPED_TRACE("then killed at step " + std::to_string(j));
      TempDir again;
      copy_folder(base.path(), again.path());
      if (!run_killed_at(again.path(), j)) break;
      expect_rows_somewhere(again.path());
      expect_recovered(again.path());
    }
    expect_recovered(base.path());
    if (HasFailure()) break;
  }
  // Both upgrades have steps: building, swapping, dropping the backup.
  EXPECT_GT(crashes, 15);
}

// Leftovers of an interrupted upgrade made the old way (rows copied to the backup, the
// table deleted and being refilled), or by hand.
TEST_F(Crash, LeftoverBackupIsRestoredUnlessTheTableIsComplete) {
  const auto& current = store::layout("docma").fields;
  auto three = [] {
    std::vector<xbase::Assignments> rows;
    for (int i = 1; i <= 3; ++i) rows.push_back({{"DOC_NUME", std::to_string(i)}, {"DOC_NOTE", "n" + std::to_string(i)}});
    return rows;
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> setup;
    size_t rows;
    bool upgraded_message;
  };
  std::vector<Case> cases{
      {"partial table beside its backup",
       [&](const fs::path& d) {
         make_table(d, "docmabak", store::docma_67_fields(), three());
         make_table(d, "docma", current, {three()[0]});
       },
       3, true},
      {"damaged table beside its backup",
       [&](const fs::path& d) {
         make_table(d, "docmabak", store::docma_67_fields(), three());
         write_bytes(d / "docma.dbf", "garbage");
       },
       3, true},
      {"backup alone", [&](const fs::path& d) { make_table(d, "DOCMABAK", store::docma_67_fields(), three()); }, 3,
       true},
      {"complete table beside its backup",
       [&](const fs::path& d) {
         make_table(d, "docmabak", store::docma_67_fields(), three());
         make_table(d, "docma", current, three());
       },
       3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    c.setup(d.path());
    Recorder rec;
    EXPECT_NE(store::corr_ver_docma(d.path()), store::CheckOutcome::Failed);
    auto rows = rows_of(d.path(), "docma");
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[2].at("DOC_NOTE"), "n3");
    EXPECT_EQ(listing(d.path()), (std::vector<std::string>{"docma.dbf", "docma.fpt"}));
    EXPECT_EQ(rec.boxes().size(), c.upgraded_message ? 1u : 0u);
  }
}

TEST_F(Crash, BackupIsKeptWhenNeitherCopyCanBeRead) {
  write_bytes(dir() / "docma.dbf", "garbage");
  write_bytes(dir() / "docmabak.dbf", "garbage too");
  Recorder rec;
  EXPECT_EQ(store::corr_ver_docma(dir()), store::CheckOutcome::Failed);
  EXPECT_EQ(read_bytes(dir() / "docmabak.dbf"), "garbage too");
  EXPECT_EQ(read_bytes(dir() / "docma.dbf"), "garbage");
  ASSERT_EQ(rec.prompts.size(), 1u);
  EXPECT_TRUE(rec.prompts[0].text.contains(QStringLiteral("docma.dbf")));
}

}  // namespace
