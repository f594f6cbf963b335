// The index file kept current on disk: another reader (Perl's XBase::Index) sees every
// write while the table is open here; open trusts the index it left current and rebuilds
// any other; a process killed, or a write that fails, at any write point leaves a table
// whose tags match its rows.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/xbase/cdx.h"
#include "platform/xbase/table.h"
#include "xbase_test_util.h"

namespace {

using namespace xbase;
using xbase_test::must;
using xbase_test::read_bytes;
using xbase_test::rtrim;
using xbase_test::TempDir;
using xbase_test::upper1252;
using xbase_test::write_bytes;
namespace fs = std::filesystem;

const Structure kFields = {{"nome", 'C', 20, 0}, {"prov", 'C', 2, 0}, {"data", 'D', 8, 0}, {"nota", 'M', 4, 0},
                           {"peso", 'N', 6, 1}};

bool have_perl() { return fs::exists("/usr/bin/perl") && fs::exists("/usr/share/perl5/XBase/Index.pm"); }

Assignments row_values(int i) {
  static const char* names[] = {"Peña", "àbaco", "Élite", "rossi", "Zucchi", "ünal", "", "Straße"};
  Assignments a = {{"nome", std::string(names[i % 8]) + " " + std::to_string(i % 13)},
                   {"prov", std::string(i % 3 ? "TO" : "CN")},
                   {"data", i % 5 ? Date{2020 + i % 4, 1 + i % 12, 1 + i % 27} : Date{}},
                   {"peso", i * 0.5}};
  if (i % 3 == 0) a.push_back({"nota", "nota della riga " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x')});
  return a;
}

// Twelve rows, rows 2 and 7 deleted, both tags.
void make_base(const fs::path& dir) {
  Table t = must(Table::create(dir, "docs", kFields));
  ASSERT_TRUE(t.create_tag("t_nome", "upper(nome)").ok());
  ASSERT_TRUE(t.create_tag("t_prov", "prov+dtos(data)").ok());
  for (int i = 1; i <= 12; ++i) ASSERT_TRUE(t.append(row_values(i)).ok());
  for (uint32_t r : {2u, 7u}) {
    ASSERT_TRUE(t.go_to(r).ok());
    ASSERT_TRUE(t.mark_deleted().ok());
  }
}

// The kinds of write, each one operation on the base table (or on what the ones before
// left, when run in sequence).
struct Op {
  const char* what;
  std::function<Status(Table&)> run;
  bool rows_in_place = false;  // changes several stored rows: a kill may leave some changed
};
const std::vector<Op>& ops() {
  static const std::vector<Op> list = {
      {"append", [](Table& t) { return t.append(row_values(40)); }},
      {"replace of a key field", [](Table& t) {
         if (auto st = t.go_to(3); !st.ok()) return st;
         return t.replace({{"nome", std::string("ÀBC nuovo")}, {"nota", std::string("nota cambiata")}});
       }},
      {"delete", [](Table& t) {
         if (auto st = t.go_to(5); !st.ok()) return st;
         return t.mark_deleted();
       }},
      {"recall", [](Table& t) {
         if (auto st = t.go_to(2); !st.ok()) return st;
         return t.mark_deleted(false);
       }},
      {"batch of appends", [](Table& t) {
         t.begin();
         for (int i = 100; i < 160; ++i)
           if (auto st = t.append(row_values(i)); !st.ok()) return st;
         return t.commit();
       }},
      {"batch of changes", [](Table& t) {
         t.begin();
         for (uint32_t r : {4u, 6u, 9u}) {
           if (auto st = t.go_to(r); !st.ok()) return st;
           if (auto st = t.replace({{"prov", std::string("AA")}, {"nota", std::string("cambiata")}}); !st.ok()) return st;
         }
         if (auto st = t.append(row_values(61)); !st.ok()) return st;
         return t.commit();
       }, true},
      {"tags made inside a batch", [](Table& t) {
         t.begin();
         for (int i = 200; i < 205; ++i)
           if (auto st = t.append(row_values(i)); !st.ok()) return st;
         if (auto st = t.create_tags({{"t_nome", "upper(nome)"}, {"t_data", "dtos(data)+prov"}}); !st.ok()) return st;
         for (int i = 205; i < 210; ++i)
           if (auto st = t.append(row_values(i)); !st.ok()) return st;
         if (auto st = t.set_order("t_data"); !st.ok()) return st;
         if (!t.seek("        ")) return Status(platform::fail("no empty date before the commit"));
         return t.commit();
       }},
      {"pack", [](Table& t) { return t.pack(); }},
      {"tag", [](Table& t) { return t.create_tag("t_prov", "prov+nome"); }},
      {"zap", [](Table& t) { return t.zap(); }},
      {"append after zap", [](Table& t) { return t.append(row_values(7)); }},
  };
  return list;
}

// Every record as text (deleted mark, fields, memo), read by a fresh open.
std::vector<std::string> rows_of(Table& t) {
  std::vector<std::string> out;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    auto row = t.read_row(r);
    EXPECT_TRUE(row.ok()) << row.message();
    if (!row.ok()) return out;
    std::string line = row->deleted ? "*" : " ";
    for (const auto& v : row->values) {
      if (v.index() == 0) line += "|" + std::get<std::string>(v);
      else if (v.index() == 1) line += "|" + std::to_string(std::get<double>(v));
      else if (v.index() == 2) line += "|" + std::get<Date>(v).dtos();
    }
    out.push_back(line);
  }
  return out;
}

// The entries each tag must hold: one per record, deleted ones included, in key order.
std::vector<std::pair<std::string, uint32_t>> expected(Table& t, const std::string& tag) {
  std::string expr;
  for (const auto& info : t.tags())
    if (info.name == tag) expr = info.expression;
  std::vector<std::pair<std::string, uint32_t>> want;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    auto nome = utf8_to_cp1252(std::get<std::string>(*t.value_at(r, "nome")));
    nome.resize(20, ' ');
    auto prov = utf8_to_cp1252(std::get<std::string>(*t.value_at(r, "prov")));
    std::string key;
    if (expr == "upper(nome)") key = upper1252(cp1252_to_utf8(nome));
    else if (expr == "prov+dtos(data)") key = prov + std::get<Date>(*t.value_at(r, "data")).dtos();
    else if (expr == "dtos(data)+prov") key = std::get<Date>(*t.value_at(r, "data")).dtos() + prov;
    else key = prov + nome;
    want.push_back({key, r});
  }
  std::sort(want.begin(), want.end());
  return want;
}

// What Perl's XBase::Index reads from the index file, tag by tag.
std::string perl_scan(const fs::path& cdx, const std::vector<std::string>& tags) {
  std::vector<std::string> argv = {"/usr/bin/perl", "-MXBase::Index", "-e",
                                   "binmode STDOUT; my $f = shift; for my $tag (@ARGV) {"
                                   " my $x = XBase::Index->new($f, tag => $tag, type => 'char')"
                                   " or die XBase::Index->errstr; $x->prepare_select;"
                                   " while (my @d = $x->fetch) { print \"$tag\\t$d[0]\\t$d[1]\\n\"; } }",
                                   cdx.string()};
  argv.insert(argv.end(), tags.begin(), tags.end());
  int status = 0;
  std::string out = xbase_test::run(argv, status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Perl reads exactly the entries the rows call for, while `t` may still be open.
void expect_perl_reads(Table& t, const fs::path& cdx, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<std::string> tags;
  for (const auto& info : t.tags()) tags.push_back(info.name);
  std::string want;
  for (const auto& tag : tags)
    for (const auto& [key, rec] : expected(t, tag)) want += tag + "\t" + rtrim(key) + "\t" + std::to_string(rec) + "\n";
  std::string got;
  std::istringstream lines(perl_scan(cdx, tags));
  for (std::string line; std::getline(lines, line);) {
    size_t a = line.find('\t'), b = line.rfind('\t');
    got += line.substr(0, a) + "\t" + rtrim(line.substr(a + 1, b - a - 1)) + line.substr(b) + "\n";
  }
  EXPECT_EQ(got, want);
}

// Our own walk in each tag's order meets the rows not deleted, in key order.
void expect_order_walks(Table& t) {
  for (const auto& info : t.tags()) {
    SCOPED_TRACE(info.name);
    std::vector<uint32_t> want;
    for (const auto& [key, rec] : expected(t, info.name))
      if (!t.read_row(rec)->deleted) want.push_back(rec);
    ASSERT_TRUE(t.set_order(info.name).ok());
    std::vector<uint32_t> got;
    for (t.go_top(); !t.eof() && got.size() <= want.size(); t.skip()) got.push_back(t.recno());
    EXPECT_EQ(got, want);
    std::vector<uint32_t> back;
    for (t.go_bottom(); !t.eof() && !t.bof() && back.size() <= want.size(); t.skip(-1)) back.insert(back.begin(), t.recno());
    EXPECT_EQ(back, want);
  }
  (void)t.set_order("");
}

TEST(XbaseIndexFile, PerlReadsCurrentTagsAfterEveryKindOfWriteWhileTheTableIsOpen) {
  NEEDS_TOOL(have_perl(), "Perl XBase");
  TempDir dir;
  make_base(dir.path());
  Table t = must(Table::open(dir.path(), "docs", Share::Shared));
  expect_perl_reads(t, dir / "docs.cdx", "opened");
  for (const Op& op : ops()) {
    ASSERT_TRUE(op.run(t).ok()) << op.what;
    expect_perl_reads(t, dir / "docs.cdx", op.what);
    expect_order_walks(t);
  }
  // a tree of many pages, grown and shrunk one row at a time
  for (int i = 0; i < 900; i += 1) {
    if (i == 0) t.begin();
    ASSERT_TRUE(t.append(row_values(i)).ok());
  }
  ASSERT_TRUE(t.commit().ok());
  t.begin();
  for (uint32_t r = 1; r <= t.record_count(); r += 2) {
    ASSERT_TRUE(t.go_to(r).ok());
    ASSERT_TRUE(t.replace("nome", std::string("Z") + std::to_string(r)).ok());
  }
  ASSERT_TRUE(t.commit().ok());
  expect_perl_reads(t, dir / "docs.cdx", "many pages");
  expect_order_walks(t);
}

TEST(XbaseIndexFile, AnIndexLeftCurrentIsTrustedAndAnyOtherIsRebuilt) {
  TempDir base;
  make_base(base.path());
  const std::string made = read_bytes(base / "docs.cdx");
  ASSERT_EQ(made.substr(16, 8), "zlvcdx01");
  {
    // left current: opened, read, sought and closed without a byte written
    auto before = fs::last_write_time(base / "docs.cdx");
    Table t = must(Table::open(base.path(), "docs", Share::Shared));
    ASSERT_TRUE(t.set_order("t_nome").ok());
    EXPECT_TRUE(t.seek("ÀBACO 1"));
    ASSERT_TRUE(t.close().ok());
    EXPECT_EQ(read_bytes(base / "docs.cdx"), made);
    EXPECT_EQ(fs::last_write_time(base / "docs.cdx"), before);
  }
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> mend;
    bool entries_stale;  // the file misses what the rows hold
  };
  const std::vector<Case> cases = {
      {"an index of ours from before the stamp", [](const fs::path& d) {
         std::string b = read_bytes(d / "docs.cdx");
         std::memset(b.data() + 16, 0, 64);
         write_bytes(d / "docs.cdx", b);
       }, false},
      {"left while being changed", [](const fs::path& d) {
         std::string b = read_bytes(d / "docs.cdx");
         b[24] = 2;
         write_bytes(d / "docs.cdx", b);
       }, false},
      {"rows added by another program", [](const fs::path& d) {
         // another program appends a row and leaves the index as it was
         std::string b = read_bytes(d / "docs.dbf");
         const size_t hlen = 32 + 32 * 5 + 1 + 263, rlen = 1 + 20 + 2 + 8 + 4 + 6;
         std::string rec = b.substr(hlen, rlen);
         std::memcpy(rec.data() + 1, "AAA altro programma ", 20);
         b.insert(hlen + 12 * rlen, rec);
         b[4] = 13;
         write_bytes(d / "docs.dbf", b);
       }, true},
      {"an index file copied from another table", [](const fs::path& d) {
         TempDir other;
         Table t = must(Table::create(other.path(), "docs", kFields));
         ASSERT_TRUE(t.create_tag("t_nome", "upper(nome)").ok());
         ASSERT_TRUE(t.create_tag("t_prov", "prov+dtos(data)").ok());
         ASSERT_TRUE(t.append(row_values(3)).ok());
         ASSERT_TRUE(t.close().ok());
         fs::copy_file(other / "docs.cdx", d / "docs.cdx", fs::copy_options::overwrite_existing);
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const char* f : {"docs.dbf", "docs.fpt", "docs.cdx"}) fs::copy_file(base / f, dir / f);
    c.mend(dir.path());
    const std::string left = read_bytes(dir / "docs.cdx");
    {
      Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
      expect_order_walks(t);
      if (have_perl()) expect_perl_reads(t, dir / "docs.cdx", "rebuilt");
    }
    const std::string now = read_bytes(dir / "docs.cdx");
    EXPECT_NE(now, left);
    EXPECT_EQ(now.substr(16, 8), "zlvcdx01");
    EXPECT_EQ(now.size() != left.size() || now.substr(1024) != left.substr(1024), c.entries_stale);
    // and from then on it is trusted
    { Table t = must(Table::open(dir.path(), "docs", Share::Exclusive)); }
    EXPECT_EQ(read_bytes(dir / "docs.cdx"), now);
  }
}

struct Hook {
  explicit Hook(std::function<int(const std::string&)> h) { xbase::testing::set_write_hook(std::move(h)); }
  ~Hook() { xbase::testing::set_write_hook({}); }
};

// The rows after each op of the sequence, from a run nothing disturbs.
std::vector<std::vector<std::string>> reference_states() {
  TempDir dir;
  make_base(dir.path());
  Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  std::vector<std::vector<std::string>> states{rows_of(t)};
  for (const Op& op : ops()) {
    EXPECT_TRUE(op.run(t).ok()) << op.what;
    states.push_back(rows_of(t));
  }
  return states;
}

TEST(XbaseIndexFile, AProcessKilledAtAnyWriteLeavesRowsAndTagsThatAgree) {
  const auto states = reference_states();
  int kills = 0;
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    TempDir dir;
    make_base(dir.path());
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(done[0]);
      auto t = Table::open(dir.path(), "docs", Share::Exclusive);
      if (!t.ok()) ::_exit(2);
      int writes = 0;
      xbase::testing::set_write_hook([&](const std::string&) {
        if (++writes == kill_at) ::_exit(42);
        return 0;
      });
      for (int k = 0; k < static_cast<int>(ops().size()); ++k) {
        if (!ops()[static_cast<size_t>(k)].run(*t).ok()) ::_exit(3);
        if (::write(done[1], &k, sizeof k) != sizeof k) ::_exit(4);
      }
      ::_exit(0);
    }
    ::close(done[1]);
    int last = -1, k = 0;
    while (::read(done[0], &k, sizeof k) == sizeof k) last = k;
    ::close(done[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;
    ASSERT_EQ(WEXITSTATUS(status), 42);
    ++kills;
    Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
    auto rows = rows_of(t);
    const size_t completed = static_cast<size_t>(last + 1);
    EXPECT_TRUE(rows == states[completed] || rows == states[completed + 1] || ops()[completed].rows_in_place)
        << "after op " << completed << ": " << ::testing::PrintToString(rows) << "\n"
        << ::testing::PrintToString(states[completed]);
    expect_order_walks(t);
    if (have_perl()) expect_perl_reads(t, dir / "docs.cdx", "reopened");
    if (HasFailure()) break;
  }
  EXPECT_GT(kills, 40);
}

TEST(XbaseIndexFile, AWriteThatFailsLeavesTheTableAsItWas) {
  TempDir base;
  make_base(base.path());
  for (const Op& op : ops()) {
    for (int fail_at = 1;; ++fail_at) {
      const int cause = fail_at % 2 ? ENOSPC : EIO;
      SCOPED_TRACE(std::string(op.what) + ", write " + std::to_string(fail_at) + " fails with " + std::strerror(cause));
      TempDir dir;
      for (const char* f : {"docs.dbf", "docs.fpt", "docs.cdx"}) fs::copy_file(base / f, dir / f);
      const std::string dbf = read_bytes(dir / "docs.dbf"), fpt = read_bytes(dir / "docs.fpt");
      Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
      const auto before = rows_of(t);
      Status st;
      {
        int writes = 0;
        Hook hook([&](const std::string&) { return ++writes == fail_at ? cause : 0; });
        st = op.run(t);
      }
      if (st.ok()) break;  // the op has fewer writes than that
      const std::string why = cause == ENOSPC ? "disco pieno" : std::strerror(EIO);
      EXPECT_NE(st.message().find(why), std::string::npos) << st.message();
      EXPECT_NE(st.message().find("docs."), std::string::npos) << st.message();
      const bool zapped = std::string(op.what) == "zap" && t.record_count() == 0;
      if (!zapped) {
        EXPECT_EQ(rows_of(t), before) << st.message();
        expect_order_walks(t);
      }
      ASSERT_TRUE(t.close().ok());
      if (!zapped) {
        EXPECT_EQ(read_bytes(dir / "docs.dbf").substr(4), dbf.substr(4));
        EXPECT_EQ(read_bytes(dir / "docs.fpt"), fpt);
      }
      Table again = must(Table::open(dir.path(), "docs", Share::Exclusive));
      if (!zapped) {
        EXPECT_EQ(rows_of(again), before);
      }
      expect_order_walks(again);
      if (have_perl()) expect_perl_reads(again, dir / "docs.cdx", "reopened");
      if (HasFailure()) return;
    }
  }
}

}  // namespace

namespace {

TEST(XbaseIndexFile, TwoHandlesOfASharedTableSeeEachOthersWrites) {
  TempDir dir;
  make_base(dir.path());
  Table a = must(Table::open(dir.path(), "docs", Share::Shared));
  Table b = must(Table::open(dir.path(), "docs", Share::Shared));
  ASSERT_TRUE(a.append({{"nome", std::string("scritta da a")}, {"nota", std::string("memo di a")}}).ok());
  ASSERT_TRUE(b.append({{"nome", std::string("scritta da b")}, {"nota", std::string("memo di b")}}).ok());
  EXPECT_EQ(b.record_count(), 14u);
  ASSERT_TRUE(a.go_to(3).ok());
  ASSERT_TRUE(a.replace("nome", std::string("cambiata da a")).ok());
  ASSERT_TRUE(b.go_to(13).ok());
  ASSERT_TRUE(b.mark_deleted().ok());
  // a key moved by b leaves the record count as it was: a must still read b's pages
  // before it writes its own over them
  ASSERT_TRUE(b.go_to(4).ok());
  ASSERT_TRUE(b.replace("nome", std::string("cambiata da b")).ok());
  ASSERT_TRUE(a.go_to(5).ok());
  ASSERT_TRUE(a.replace("nome", std::string("ancora da a")).ok());
  ASSERT_TRUE(b.close().ok());
  ASSERT_TRUE(a.close().ok());  // the last writer closes last: its stamp is believed
  Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  ASSERT_EQ(t.record_count(), 14u);
  EXPECT_EQ(*t.read_memo("nota"), "");  // on row 1
  EXPECT_EQ(std::get<std::string>(*t.value_at(13, "nota")), "memo di a");
  EXPECT_EQ(std::get<std::string>(*t.value_at(14, "nota")), "memo di b");
  EXPECT_TRUE(t.read_row(13)->deleted);
  ASSERT_TRUE(t.set_order("t_nome").ok());
  EXPECT_TRUE(t.seek("SCRITTA DA B"));
  EXPECT_TRUE(t.seek("CAMBIATA DA A"));
  EXPECT_EQ(t.recno(), 3u);
  EXPECT_TRUE(t.seek("CAMBIATA DA B"));
  EXPECT_EQ(t.recno(), 4u);
  EXPECT_TRUE(t.seek("ANCORA DA A"));
  EXPECT_EQ(t.recno(), 5u);
  EXPECT_FALSE(t.seek("SCRITTA DA A"));  // deleted
  expect_order_walks(t);
  if (have_perl()) expect_perl_reads(t, dir / "docs.cdx", "two writers");
}

}  // namespace

namespace {

// Another program rewrites row 4's name in place: the record count, the size and the
// modification time of the table file stay as the stamp of the index records them, so
// the index is trusted while its entry of row 4 still holds the old key.
void change_key_in_place(const fs::path& dir) {
  const fs::path dbf = dir / "docs.dbf";
  const auto time = fs::last_write_time(dbf);
  std::string b = read_bytes(dbf);
  const size_t hlen = 32 + 32 * 5 + 1 + 263, rlen = 1 + 20 + 2 + 8 + 4 + 6;
  ASSERT_EQ(b.substr(hlen + 3 * rlen + 1, 8), "Zucchi 4");
  std::memcpy(b.data() + hlen + 3 * rlen + 1, "Aaron 4 ", 8);
  write_bytes(dbf, b);
  fs::last_write_time(dbf, time);
}

TEST(XbaseIndexFile, AKeyChangedInPlaceByAnotherProgramIsFoundAndTheIndexMended) {
  struct Case {
    const char* what;
    std::function<void(Table&)> first;  // what the program does first with the table
  };
  const std::vector<Case> cases = {
      {"a scan in tag order", [](Table& t) {
         std::vector<std::string> keys;
         std::vector<uint32_t> seen;
         for (t.go_top(); !t.eof() && seen.size() <= t.record_count(); t.skip()) {
           ASSERT_EQ(std::count(seen.begin(), seen.end(), t.recno()), 0) << "row " << t.recno() << " twice";
           if (!keys.empty()) {
             ASSERT_LE(keys.back(), t.key()) << "backwards at row " << t.recno();
           }
           seen.push_back(t.recno());
           keys.push_back(t.key());
         }
         EXPECT_TRUE(t.eof());
       }},
      {"a scan backwards", [](Table& t) {
         std::vector<std::string> keys;
         std::vector<uint32_t> seen;
         for (t.go_bottom(); !t.eof() && !t.bof() && seen.size() <= t.record_count(); t.skip(-1)) {
           ASSERT_EQ(std::count(seen.begin(), seen.end(), t.recno()), 0) << "row " << t.recno() << " twice";
           if (!keys.empty()) {
             ASSERT_GE(keys.back(), t.key()) << "forwards at row " << t.recno();
           }
           seen.push_back(t.recno());
           keys.push_back(t.key());
         }
         EXPECT_TRUE(t.bof());
       }},
      {"a seek of the key the row had", [](Table& t) {
         EXPECT_FALSE(t.seek("ZUCCHI 4")) << "found row " << t.recno();
         EXPECT_TRUE(t.seek("AARON 4"));
         EXPECT_EQ(t.recno(), 4u);
       }},
      {"a replace of the row", [](Table& t) {
         ASSERT_TRUE(t.go_to(4).ok());
         auto st = t.replace("nome", std::string("Bruno 4"));
         EXPECT_TRUE(st.ok()) << st.message();
         EXPECT_TRUE(t.seek("BRUNO 4"));
         EXPECT_EQ(t.recno(), 4u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_base(dir.path());
    change_key_in_place(dir.path());
    const std::string stale = read_bytes(dir / "docs.cdx");
    { Table t = must(Table::open(dir.path(), "docs", Share::Shared)); }
    ASSERT_TRUE(read_bytes(dir / "docs.cdx") == stale) << "the stamp no longer matches: the index was not trusted";
    {
      Table t = must(Table::open(dir.path(), "docs", Share::Shared));
      ASSERT_TRUE(t.set_order("t_nome").ok());
      c.first(t);
      expect_order_walks(t);
      if (have_perl()) expect_perl_reads(t, dir / "docs.cdx", "mended");
    }
    const std::string mended = read_bytes(dir / "docs.cdx");
    EXPECT_TRUE(mended.substr(1024) != stale.substr(1024));
    Table t = must(Table::open(dir.path(), "docs", Share::Shared));
    expect_order_walks(t);
    ASSERT_TRUE(t.close().ok());
    EXPECT_TRUE(read_bytes(dir / "docs.cdx") == mended);  // trusted from then on
    if (HasFailure()) break;
  }
}

}  // namespace

namespace {

// One handle makes a tag, which writes the index file anew and puts another file in its
// place: the other handle's next write goes into the new file, not the one it opened.
TEST(XbaseIndexFile, AHandleWritesIntoTheIndexFileAnotherHandlePutInPlace) {
  TempDir dir;
  make_base(dir.path());
  Table a = must(Table::open(dir.path(), "docs", Share::Shared));
  Table b = must(Table::open(dir.path(), "docs", Share::Shared));
  ASSERT_TRUE(a.create_tag("t_data", "dtos(data)+prov").ok());
  ASSERT_TRUE(b.append({{"nome", std::string("scritta da b")}}).ok());
  ASSERT_TRUE(a.append({{"nome", std::string("scritta da a")}}).ok());
  ASSERT_TRUE(a.close().ok());
  ASSERT_TRUE(b.append({{"nome", std::string("ancora da b")}}).ok());  // a's tag kept
  ASSERT_TRUE(b.close().ok());
  Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  EXPECT_EQ(t.tags().size(), 3u);
  ASSERT_TRUE(t.set_order("t_nome").ok());
  EXPECT_TRUE(t.seek("ANCORA DA B"));
  EXPECT_TRUE(t.seek("SCRITTA DA B"));
  EXPECT_TRUE(t.seek("SCRITTA DA A"));
  expect_order_walks(t);
}

}  // namespace

namespace {

// The offsets of each tag's header and root in an index file, in creation order.
std::vector<std::pair<uint32_t, uint32_t>> tag_heads(const fs::path& cdx) {
  const int fd = ::open(cdx.c_str(), O_RDONLY);
  auto dir = cdx::read_directory(fd, fs::file_size(cdx), cdx.filename().string());
  ::close(fd);
  EXPECT_TRUE(dir.ok()) << dir.message();
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (dir.ok())
    for (const auto& h : dir->tags) out.push_back({h.header, h.root});
  return out;
}

// Pointers of a tag that reach a page it does not own, in a file whose stamp still
// matches the table (damage, or another writer): the page is not read with the key length
// of another tag nor written back so; the index is made again from the rows.
TEST(XbaseIndexFile, APageAnotherTagOwnsIsDamageAndTheIndexIsMadeAgain) {
  struct Case {
    const char* what;
    std::function<uint32_t(const std::vector<std::pair<uint32_t, uint32_t>>&)> root_of_t_prov;
  };
  const std::vector<Case> cases = {
      {"the root of the other tag, keys of another length", [](const auto& h) { return h[0].second; }},
      {"a tag header", [](const auto& h) { return h[0].first; }},
      {"the expression pool of its own header", [](const auto& h) { return h[1].first + 512; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_base(dir.path());
    const auto heads = tag_heads(dir / "docs.cdx");
    ASSERT_EQ(heads.size(), 2u);  // t_nome (20-byte keys), t_prov (10)
    std::string b = read_bytes(dir / "docs.cdx");
    const uint32_t root = c.root_of_t_prov(heads);
    std::memcpy(b.data() + heads[1].first, &root, 4);
    write_bytes(dir / "docs.cdx", b);
    {
      Table t = must(Table::open(dir.path(), "docs", Share::Shared));
      ASSERT_TRUE(t.set_order("t_nome").ok());
      EXPECT_TRUE(t.seek("ROSSI 3"));
      ASSERT_TRUE(t.set_order("t_prov").ok());
      uint32_t steps = 0;
      for (t.go_top(); !t.eof() && steps <= t.record_count(); t.skip(), ++steps)
        ASSERT_TRUE(t.replace("nome", t.text("nome") + "x").ok());
      EXPECT_EQ(steps, 10u);  // the rows not deleted, each once
      ASSERT_TRUE(t.append(row_values(30)).ok());
      expect_order_walks(t);
      if (have_perl()) expect_perl_reads(t, dir / "docs.cdx", "mended");
    }
    Table t = must(Table::open(dir.path(), "docs", Share::Shared));
    expect_order_walks(t);
    if (HasFailure()) break;
  }
}

}  // namespace
