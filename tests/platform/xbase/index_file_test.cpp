// The index file kept current on disk: another reader (Perl's XBase::Index) sees every
// write while the table is open here; open trusts the index it left current and rebuilds
// any other; a process killed, or a write that fails, at any write point leaves a table
// whose tags match its rows.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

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

// Runs a fixed list of table operations on a small table and compares two views of its index with
// keys worked out from the rows: the walk through Table in each tag's order, and the entries Perl
// lists from the file on disk. Some tests run the list in sequence on one table, others run each
// operation alone on a fresh copy. A write hook, set through a free function and not per table,
// counts writes and can end the process or fail one of them. A new tag expression among the
// operations needs its own case where the expected keys are computed.
const Structure kFields = {{"nome", 'C', 20, 0}, {"prov", 'C', 2, 0}, {"data", 'D', 8, 0}, {"nota", 'M', 4, 0},
                           {"peso", 'N', 6, 1}};

// Both the interpreter and the module are looked for at fixed paths, so a copy installed elsewhere
// counts as absent and the Perl checks are left out.
bool have_perl() { return fs::exists("/usr/bin/perl") && fs::exists("/usr/share/perl5/XBase/Index.pm"); }

// The values depend on i alone, so a test can name the row it expects without keeping it. With i =
// 3 the row is "rossi 3", CN, 2023-04-04, 1.5, and a memo ending in three x's. When i is a
// multiple of 5 the date is empty.
Assignments row_values(int i) {
  static const char* names[] = {"Peña", "àbaco", "Élite", "rossi", "Zucchi", "ünal", "", "Straße"};
  Assignments a = {{"nome", std::string(names[i % 8]) + " " + std::to_string(i % 13)},
                   {"prov", std::string(i % 3 ? "TO" : "CN")},
                   {"data", i % 5 ? Date{2020 + i % 4, 1 + i % 12, 1 + i % 27} : Date{}},
                   {"peso", i * 0.5}};
  // The tail grows with i % 90, so memos differ in length; two rows in three are given no memo
  // value.
  if (i % 3 == 0) a.push_back({"nota", "nota della riga " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x')});
  return a;
}

// Twelve rows, rows 2 and 7 deleted, both tags.
void make_base(const fs::path& dir) {
  Table t = must(Table::create(dir, "docs", kFields));
  // The tags exist before the first row, so their entries go in append by append and not in one
  // build over finished rows.
  ASSERT_TRUE(t.create_tag("t_nome", "upper(nome)").ok());
  ASSERT_TRUE(t.create_tag("t_prov", "prov+dtos(data)").ok());
  // Record r holds row_values(r). Later tests count on this: record 1 is "àbaco 1", without a
  // memo.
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
      {"batch that splits pages", [](Table& t) {
         t.begin();
         for (int i = 300; i < 600; ++i)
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
       }},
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
    // The list stays short after a row that cannot be read, so a comparison with a complete list
    // fails too.
    if (!row.ok()) return out;
    std::string line = row->deleted ? "*" : " ";
    for (const auto& v : row->values) {
      // The variant index tells text and memos (0), numbers (1) and dates (2) apart. A value of
      // another kind adds nothing to the line, so a field of a new type in kFields needs a branch
      // here or its changes go unnoticed.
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
  // The expression is taken from the open table and not inferred from the tag's name, because
  // t_prov is made with two different expressions.
  for (const auto& info : t.tags())
    if (info.name == tag) expr = info.expression;
  std::vector<std::pair<std::string, uint32_t>> want;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    auto nome = utf8_to_cp1252(std::get<std::string>(*t.value_at(r, "nome")));
    // Padding comes after the conversion because the field is 20 bytes of cp1252. "Peña 1" is 6
    // bytes there but 7 in UTF-8, so padding first would leave the key a blank short.
    nome.resize(20, ' ');
    auto prov = utf8_to_cp1252(std::get<std::string>(*t.value_at(r, "prov")));
    std::string key;
    // upper1252 takes UTF-8 and gives back cp1252 bytes, hence the way back through UTF-8 for a
    // name already converted and padded.
    if (expr == "upper(nome)") key = upper1252(cp1252_to_utf8(nome));
    else if (expr == "prov+dtos(data)") key = prov + std::get<Date>(*t.value_at(r, "data")).dtos();
    else if (expr == "dtos(data)+prov") key = std::get<Date>(*t.value_at(r, "data")).dtos() + prov;
    else key = prov + nome;
    want.push_back({key, r});
  }
  // Pairs sort by key and then by record number, which is the order wanted among equal keys.
  // std::string compares bytes as unsigned, so "ÜNAL" comes after "ZUCCHI".
  std::sort(want.begin(), want.end());
  return want;
}

// What Perl's XBase::Index reads from the index file, tag by tag.
std::string perl_scan(const fs::path& cdx, const std::vector<std::string>& tags) {
  // The file and the tag names follow the script as arguments, so nothing has to be quoted into
  // the Perl code. Each line printed is tag, key and record number with tabs between, and binmode
  // keeps the cp1252 bytes as they are.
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
  // The listing is compared as one string, so a missing, doubled or misplaced entry shows as well
  // as a wrong key. Trailing blanks are cut on both sides, because padding is not what is
  // compared.
  for (const auto& tag : tags)
    for (const auto& [key, rec] : expected(t, tag)) want += tag + "\t" + rtrim(key) + "\t" + std::to_string(rec) + "\n";
  std::string got;
  std::istringstream lines(perl_scan(cdx, tags));
  for (std::string line; std::getline(lines, line);) {
    // The key lies between the first and the last tab. In "t_nome\tROSSI 3\t3" these are at 6 and
    // 14, which gives the 7 characters of "ROSSI 3".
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
    // The size limit lets the walk run one row past what is wanted and then stops it, so an order
    // that loops back on itself fails the comparison and does not hang.
    for (t.go_top(); !t.eof() && got.size() <= want.size(); t.skip()) got.push_back(t.recno());
    EXPECT_EQ(got, want);
    std::vector<uint32_t> back;
    // Going backwards, each record is put in front, so the list can be compared with the same
    // wanted order. The eof check ends the loop at once when no row can be visited, as after zap.
    for (t.go_bottom(); !t.eof() && !t.bof() && back.size() <= want.size(); t.skip(-1)) back.insert(back.begin(), t.recno());
    EXPECT_EQ(back, want);
  }
  (void)t.set_order("");
}

TEST(XbaseIndexFile, PerlReadsCurrentTagsAfterEveryKindOfWriteWhileTheTableIsOpen) {
  NEEDS_TOOL(have_perl(), "Perl XBase");
  TempDir dir;
  make_base(dir.path());
  // The table stays open throughout, so Perl can only agree if each operation has brought the
  // index on disk up to date without waiting for close.
  Table t = must(Table::open(dir.path(), "docs", Share::Shared));
  expect_perl_reads(t, dir / "docs.cdx", "opened");
  for (const Op& op : ops()) {
    ASSERT_TRUE(op.run(t).ok()) << op.what;
    expect_perl_reads(t, dir / "docs.cdx", op.what);
    expect_order_walks(t);
  }
  // a tree of many pages, grown and shrunk one row at a time
  for (int i = 0; i < 900; i += 1) {
    // The 900 appends form one batch, added to the single row left by the last operation: 901 rows
    // in all.
    if (i == 0) t.begin();
    ASSERT_TRUE(t.append(row_values(i)).ok());
  }
  ASSERT_TRUE(t.commit().ok());
  t.begin();
  // Every second row gets a key such as "Z1" or "Z901". Entries leave places all over the t_nome
  // tree and crowd into one narrow range, so pages lose entries in one part and fill up in
  // another.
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
      {"left mid-change by a writer killed before the last page of a split", [](const fs::path& d) {
         // pages that point at a page never written: the file no longer decodes
         std::string b = read_bytes(d / "docs.cdx");
         b[24] = 2;
         b.resize(b.size() - 512);
         write_bytes(d / "docs.cdx", b);
       }, true},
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
    // Copied with their times: a table file whose time moved is refused for that alone,
    // and each case is to be decided by what it changes.
    for (const char* f : {"docs.dbf", "docs.fpt", "docs.cdx"}) {
      fs::copy_file(base / f, dir / f);
      fs::last_write_time(dir / f, fs::last_write_time(base / f));
    }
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
  // The hook is called at each write with a string and returns 0 to let the write go on, or an
  // errno value to make it fail. The destructor puts an empty function back, so later code runs
  // undisturbed even when a test returns early.
  explicit Hook(std::function<int(const std::string&)> h) { xbase::testing::set_write_hook(std::move(h)); }
  ~Hook() { xbase::testing::set_write_hook({}); }
};

// The rows after each op of the sequence, from a run nothing disturbs.
std::vector<std::vector<std::string>> reference_states() {
  TempDir dir;
  make_base(dir.path());
  Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  // states[0] is the base table and states[k + 1] the rows after op k, so there is one more state
  // than there are ops.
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
    // Opened shared as the start-up check opens its tables, or exclusively: either way
    // the open puts back what the killed operation had begun.
    Table t = must(Table::open(dir.path(), "docs", kill_at % 2 ? Share::Shared : Share::Exclusive));
    auto rows = rows_of(t);
    const size_t completed = static_cast<size_t>(last + 1);
    EXPECT_TRUE(rows == states[completed] || rows == states[completed + 1])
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
      const std::string dbf = read_bytes(dir / "docs.dbf"), fpt = read_bytes(dir / "docs.fpt"),
                        cdx = read_bytes(dir / "docs.cdx");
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
        // The index file too, its pages and its size, all but the stamp (which says when
        // it was last written).
        std::string now = read_bytes(dir / "docs.cdx");
        ASSERT_EQ(now.size(), cdx.size());
        EXPECT_TRUE(now.substr(0, 16) == cdx.substr(0, 16) && now.substr(80) == cdx.substr(80));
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

// ---- A power cut at any write --------------------------------------------------------
// The writes and syncs of the operation script, as the engine reports them, replayed onto
// a model of a disk: what each file holds for the running process, what its last sync put
// on the disk, which writes came since, and which names the folder's last sync made
// durable. At every point of the trace the files a machine could find after losing power
// there are laid out and opened.

struct Traced {
  xbase::testing::IoEvent::Kind kind;
  uint64_t inode = 0;
  uint64_t size = 0;  // Create: the file's size once opened
  std::string name, to;
  uint64_t offset = 0;
  std::string data;
};

using Folder = std::map<std::string, std::string>;  // file name -> bytes

class DiskModel {
 public:
  explicit DiskModel(const Folder& start) {
    for (const auto& [name, bytes] : start) {
      const int id = next_++;
      files_[id].now = files_[id].durable = bytes;
      names_[name] = durable_names_[name] = id;
    }
  }
  void map_inode(const std::string& name, uint64_t inode) { by_inode_[inode] = names_.at(name); }

  void apply(const Traced& e) {
    using K = xbase::testing::IoEvent::Kind;
    switch (e.kind) {
      case K::Write: {
        File& f = files_.at(by_inode_.at(e.inode));
        put(f.now, e.offset, e.data);
        f.pending.push_back({false, e.offset, e.data});
        break;
      }
      case K::Truncate: {
        File& f = files_.at(by_inode_.at(e.inode));
        f.now.resize(e.offset);
        f.pending.push_back({true, e.offset, {}});
        break;
      }
      case K::Sync: {
        File& f = files_.at(by_inode_.at(e.inode));
        f.durable = f.now;
        f.pending.clear();
        break;
      }
      case K::Create: {
        auto named = names_.find(e.name);
        auto known = by_inode_.find(e.inode);
        if (named != names_.end() && known != by_inode_.end() && known->second == named->second) {
          File& f = files_.at(named->second);  // opened again, cut to nothing
          if (e.size == 0 && !f.now.empty()) {
            f.now.clear();
            f.pending.push_back({true, 0, {}});
          }
          break;
        }
        const int id = next_++;
        files_[id];
        by_inode_[e.inode] = id;
        names_[e.name] = id;
        pending_names_.push_back({e.name, {}, id});
        break;
      }
      case K::Rename: {
        const int id = names_.at(e.name);
        names_.erase(e.name);
        names_[e.to] = id;
        pending_names_.push_back({e.name, e.to, id});
        break;
      }
      case K::Remove:
        names_.erase(e.name);
        pending_names_.push_back({e.name, {}, -1});
        break;
      case K::SyncFolder:
        durable_names_ = names_;
        pending_names_.clear();
        break;
    }
  }

  // A killed process: every write made.
  Folder killed() const {
    Folder out;
    for (const auto& [name, id] : names_) out[name] = files_.at(id).now;
    return out;
  }
  // What the completed syncs covered.
  Folder synced() const {
    Folder out;
    for (const auto& [name, id] : durable_names_) out[name] = files_.at(id).durable;
    return out;
  }
  // ext4 data=ordered before its journal commit: overwrites in place since the last sync
  // are on the disk, the sizes are those of the last sync.
  Folder ordered() const {
    Folder out;
    for (const auto& [name, id] : durable_names_) {
      const File& f = files_.at(id);
      std::string b = f.durable;
      std::memcpy(b.data(), f.now.data(), std::min(b.size(), f.now.size()));
      out[name] = b;
    }
    return out;
  }
  // A disk whose cache reorders what was not synced: any subset of the writes since each
  // file's last sync (cut into the 4 KB pages the cache writes back), and some of the
  // folder's changes since its last sync, in their order.
  Folder reordered(std::mt19937& rng) const {
    std::map<std::string, int> names = durable_names_;
    const size_t keep = pending_names_.empty() ? 0 : rng() % (pending_names_.size() + 1);
    for (size_t i = 0; i < keep; ++i) {
      const NameChange& c = pending_names_[i];
      if (c.id < 0) names.erase(c.from);
      else if (c.to.empty()) names[c.from] = c.id;
      else {
        names.erase(c.from);
        names[c.to] = c.id;
      }
    }
    Folder out;
    for (const auto& [name, id] : names) {
      const File& f = files_.at(id);
      std::string b = f.durable;
      for (const Pending& p : f.pending) {
        if (p.truncate) {
          if (rng() % 2) b.resize(p.offset);
          continue;
        }
        for (uint64_t at = p.offset; at < p.offset + p.data.size();) {
          const uint64_t end = std::min<uint64_t>(p.offset + p.data.size(), (at / 4096 + 1) * 4096);
          if (rng() % 2) put(b, at, std::string_view(p.data).substr(at - p.offset, end - at));
          at = end;
        }
      }
      out[name] = b;
    }
    return out;
  }

 private:
  struct Pending {
    bool truncate;
    uint64_t offset;
    std::string data;
  };
  struct File {
    std::string now, durable;
    std::vector<Pending> pending;
  };
  struct NameChange {
    std::string from, to;  // to empty: made (id >= 0) or removed (id < 0)
    int id;
  };
  static void put(std::string& b, uint64_t at, std::string_view data) {
    if (b.size() < at + data.size()) b.resize(at + data.size(), '\0');
    std::memcpy(b.data() + at, data.data(), data.size());
  }
  std::map<int, File> files_;
  std::map<std::string, int> names_, durable_names_;
  std::vector<NameChange> pending_names_;
  std::map<uint64_t, int> by_inode_;
  int next_ = 0;
};

Folder folder_of(const fs::path& dir) {
  Folder out;
  for (const auto& entry : fs::directory_iterator(dir)) out[entry.path().filename().string()] = read_bytes(entry.path());
  return out;
}

std::vector<std::string> tag_names(Table& t) {
  std::vector<std::string> out;
  for (const auto& info : t.tags()) out.push_back(info.name);
  return out;
}

// Lays `files` out in `dir` as a restarted machine finds them. A table file's modification
// time is not to be relied on after a power cut (fdatasync does not carry it): it is made
// to agree with what the index's stamp recorded, so that only the rest of the stamp decides.
void lay_out(const fs::path& dir, const Folder& files) {
  for (const auto& [name, bytes] : files) write_bytes(dir / name, bytes);
  auto cdx = files.find("docs.cdx");
  if (cdx == files.end() || cdx->second.size() < 48 || cdx->second.compare(16, 8, "zlvcdx01") != 0) return;
  int64_t ns = 0;
  std::memcpy(&ns, cdx->second.data() + 40, 8);
  struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "docs.dbf").c_str(), times, 0), 0);
}

TEST(XbaseIndexFile, APowerCutAtAnyWriteKeepsEveryCompletedOperationAndTheOneCutWholeOrNotAtAll) {
  const auto states = reference_states();
  std::vector<std::vector<std::string>> tags_after;
  {
    TempDir dir;
    make_base(dir.path());
    Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
    tags_after.push_back(tag_names(t));
    for (const Op& op : ops()) {
      ASSERT_TRUE(op.run(t).ok()) << op.what;
      tags_after.push_back(tag_names(t));
    }
  }

  // The script, recorded: every op on a table opened after a close, then the close.
  TempDir run;
  make_base(run.path());
  const Folder start = folder_of(run.path());
  DiskModel disk(start);
  for (const auto& [name, bytes] : start) {
    struct stat st {};
    ASSERT_EQ(::stat((run / name).c_str(), &st), 0);
    disk.map_inode(name, static_cast<uint64_t>(st.st_ino));
  }
  std::vector<Traced> trace;
  std::vector<size_t> done_at;  // trace length when each op returned
  {
    xbase::testing::set_io_observer([&](const xbase::testing::IoEvent& e) {
      Traced r;
      r.kind = e.kind;
      struct stat st {};
      if (e.fd >= 0 && ::fstat(e.fd, &st) == 0) {
        r.inode = static_cast<uint64_t>(st.st_ino);
        r.size = static_cast<uint64_t>(st.st_size);
      }
      r.name = e.path.filename().string();
      r.to = e.to.filename().string();
      r.offset = e.offset;
      r.data = std::string(e.data);
      trace.push_back(std::move(r));
    });
    Table t = must(Table::open(run.path(), "docs", Share::Exclusive));
    for (const Op& op : ops()) {
      Status st = op.run(t);
      done_at.push_back(trace.size());
      if (!st.ok()) {
        xbase::testing::set_io_observer({});
        FAIL() << op.what << ": " << st.message();
      }
    }
    ASSERT_TRUE(t.close().ok());
    xbase::testing::set_io_observer({});
  }
  done_at.back() = trace.size();  // the close belongs to the last op
  ASSERT_GT(trace.size(), 100u);

  std::mt19937 rng(20240917);
  std::set<std::pair<size_t, std::string>> seen;
  int checked = 0;
  auto check = [&](size_t cut, const char* model, const Folder& files, bool restart) {
    size_t completed = 0;
    while (completed < done_at.size() && done_at[completed] <= cut) ++completed;
    std::string key;
    for (const auto& [name, bytes] : files) key += name + '\0' + bytes + '\0';
    if (!seen.insert({completed * 2 + (restart ? 1 : 0), key}).second) return;
    ++checked;
    SCOPED_TRACE(std::string(model) + ", cut before write " + std::to_string(cut) + " of " + std::to_string(trace.size()) +
                 ", " + std::to_string(completed) + " ops done");
    TempDir dir;
    lay_out(dir.path(), files);
    xbase::testing::set_boot_id(restart ? 0x5EC0DB007ull : 0);
    {
      auto opened = Table::open(dir.path(), "docs", Share::Exclusive);
      ASSERT_TRUE(opened.ok()) << opened.message();
      Table& t = *opened;
      const auto rows = rows_of(t);
      const bool before = rows == states[completed];
      const bool after = completed + 1 < states.size() && rows == states[completed + 1];
      EXPECT_TRUE(before || after) << ::testing::PrintToString(rows);
      const auto tags = tag_names(t);
      EXPECT_TRUE(tags == tags_after[completed] || (completed + 1 < tags_after.size() && tags == tags_after[completed + 1]))
          << ::testing::PrintToString(tags);
      expect_order_walks(t);
      ASSERT_TRUE(t.close().ok());
    }
    // What the first open mended holds at the next.
    Table again = must(Table::open(dir.path(), "docs", Share::Exclusive));
    EXPECT_TRUE(rows_of(again) == states[completed] ||
                (completed + 1 < states.size() && rows_of(again) == states[completed + 1]));
    expect_order_walks(again);
    xbase::testing::set_boot_id(0);
  };
  for (size_t cut = 0; cut <= trace.size(); ++cut) {
    check(cut, "killed process", disk.killed(), false);
    check(cut, "synced only", disk.synced(), true);
    check(cut, "ext4 data=ordered", disk.ordered(), true);
    for (int k = 0; k < 3; ++k) check(cut, "reordering cache", disk.reordered(rng), true);
    if (HasFailure()) break;
    if (cut < trace.size()) disk.apply(trace[cut]);
  }
  xbase::testing::set_boot_id(0);
  EXPECT_GT(checked, 100);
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
  ASSERT_TRUE(a.close().ok());
  // b's next operation still leaves its journal where an open after a crash looks for it,
  // although a removed the one they shared when it closed.
  ASSERT_TRUE(b.go_to(1).ok());
  ASSERT_TRUE(b.replace("peso", 7.0).ok());
  EXPECT_TRUE(fs::exists(dir / "docs.jnl"));
  ASSERT_TRUE(b.close().ok());
  EXPECT_FALSE(fs::exists(dir / "docs.jnl"));
  Table t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  ASSERT_EQ(t.record_count(), 14u);
  EXPECT_EQ(std::get<double>(*t.value_at(1, "peso")), 7.0);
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
