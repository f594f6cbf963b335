// Files of other programs read by us, and our files read by an independent reader
// (Perl's XBase and XBase::Index).

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/xbase/table.h"
#include "xbase_test_util.h"

namespace {

using namespace xbase;
using xbase_test::fixtures;
using xbase_test::must;
using xbase_test::read_bytes;
using xbase_test::rtrim;
using xbase_test::TempDir;
using xbase_test::upper1252;
namespace fs = std::filesystem;

// Copies sample tables into a scratch directory and checks what Table reads from them, then goes
// the other way: a table of 3000 generated rows is written here and read back through Perl. The
// generated rows depend on the row number alone, so nothing written is kept for comparison; each
// check works the row out again. Keys are compared as cp1252 bytes, while Table's calls take and
// give UTF-8 text, which is why the two encodings are converted at the points where they meet.
void copy_fixtures(const fs::path& to, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    fs::copy_file(fixtures() / n, to / n);
    // The copy can take over a read-only mode from the fixture, and the tests write to these
    // files, so the mode is set outright.
    fs::permissions(to / n, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST(XbaseNative, TableWithMemosWrittenByAnotherProgram) {
  TempDir dir;
  // The memo file's extension is in capitals, so on a file system that tells case apart the open
  // has to find it in that form.
  copy_fixtures(dir.path(), {"afox5.dbf", "afox5.FPT"});
  Table t = must(Table::open(dir.path(), "afox5", Share::Shared));
  EXPECT_EQ(t.structure(), Structure({{"ID", 'C', 10, 0}, {"PRICE", 'N', 11, 0}, {"NAME", 'C', 20, 0},
                                      {"DESC", 'M', 4, 0}, {"MESSAGE", 'M', 4, 0}}));
  ASSERT_EQ(t.record_count(), 2u);
  // Character fields come back padded to their width, while the memos below come back at their own
  // length.
  EXPECT_EQ(t.text("id"), "b20       ");
  EXPECT_EQ(t.number("price"), 10);
  EXPECT_EQ(t.text("name"), "John" + std::string(16, ' '));
  EXPECT_EQ(t.text("desc"), "first desc.");
  EXPECT_EQ(t.text("message"), "first mess.");
  t.skip();
  EXPECT_EQ(t.text("id"), "c21       ");
  EXPECT_EQ(t.number("price"), 5);
  EXPECT_EQ(t.text("desc"), "second desc.");
  EXPECT_EQ(*t.read_memo("message"), "second mess.");
  // our own writes go on after the other program's memos
  ASSERT_TRUE(t.append({{"id", std::string("d22")}, {"desc", std::string("terza")}}).ok());
  ASSERT_TRUE(t.close().ok());
  Table again = must(Table::open(dir.path(), "afox5", Share::Exclusive));
  again.go_bottom();
  EXPECT_EQ(again.text("desc"), "terza");
  // Reads an older memo again after the append, to show that the new text did not land on top of
  // it.
  ASSERT_TRUE(again.go_to(2).ok());
  EXPECT_EQ(again.text("message"), "second mess.");
}

TEST(XbaseNative, IndexWrittenByAnotherProgram) {
  TempDir dir;
  copy_fixtures(dir.path(), {"rooms.dbf", "rooms.cdx"});
  const std::string before = read_bytes(dir / "rooms.cdx");
  {
    Table t = must(Table::open(dir.path(), "rooms", Share::Exclusive));
    EXPECT_EQ(t.record_count(), 42u);
    std::vector<std::string> names;
    for (const auto& tag : t.tags()) names.push_back(tag.name);
    // The order in which the tags are listed is not part of what is checked, so the names are
    // sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AUDIO", "FACILITY", "FILM", "MAIN", "ROOMNAME"}));
    ASSERT_TRUE(t.set_order("roomname").ok());
    // The key is shorter than the ten-character field, so this is a match on its beginning.
    ASSERT_TRUE(t.seek("Mix A"));
    EXPECT_EQ(t.recno(), 18u);
    EXPECT_EQ(t.text("facility"), "Audio     ");
    t.skip();
    EXPECT_EQ(t.text("roomname"), "Mix B     ");
    ASSERT_TRUE(t.set_order("FACILITY").ok());
    ASSERT_TRUE(t.seek("Film"));
    std::vector<uint32_t> film;
    // rfind with position 0 asks whether the key starts with "Film". The loop collects the run of
    // equal keys, whose record numbers must then be rising.
    while (!t.eof() && t.key().rfind("Film", 0) == 0) { film.push_back(t.recno()); t.skip(); }
    EXPECT_EQ(film.size(), 6u);
    EXPECT_TRUE(std::is_sorted(film.begin(), film.end()));
    // filtered tags are kept but cannot be followed, and the rows cannot change under them
    auto st = t.set_order("AUDIO");
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.message().find("rooms.cdx"), std::string::npos);
    auto w = t.append({{"roomname", std::string("Nuova")}});
    ASSERT_FALSE(w.ok());
    EXPECT_NE(w.message().find("rooms.cdx"), std::string::npos) << w.message();
    EXPECT_EQ(t.record_count(), 42u);
  }
  // Neither the open, though exclusive, nor the refused append may have touched the other
  // program's index.
  EXPECT_EQ(read_bytes(dir / "rooms.cdx"), before);
}

// ---- Our files read back by Perl -----------------------------------------------------

const char* kNames[] = {"Peña Hermanos S.A.", "macelleria élite", "Ünal & figli", "rossi", "ÀBACO srl",
                        "Café del Borgo", "", "zucchi €uro"};
// Five values against eight names, so the pairs repeat only every 40 rows. The blank one gives
// keys that start with spaces and sort first.
const char* kProv[] = {"28", "MI", "TO", "  ", "BO"};

struct MatRow {
  std::string prov, codi, ragi, note;
  Date data;
  double peso;
  bool flag, del;
};

// Row 1 is MI, 07919, "macelleria élite 1", 2001-02-02, -1.25. 7919 shares no factor with 100000,
// so the codes do not repeat within the 3000 rows, and days stop at 28 to suit any month.
MatRow mat_row(int i) {
  MatRow r;
  r.prov = kProv[i % 5];
  char codi[8];
  std::snprintf(codi, sizeof codi, "%05d", (i * 7919) % 100000);
  r.codi = codi;
  // When i % 8 is 6 the name is wholly empty, without a number. That makes 75 rows with the same
  // key for each of the five prov values, so the order by record number among equal keys gets a
  // real trial.
  r.ragi = std::string(kNames[i % 8]) + (i % 8 == 6 ? "" : " " + std::to_string(i % 201));
  r.data = i % 11 == 0 ? Date{} : Date{2000 + i % 25, 1 + i % 12, 1 + i % 28};
  // Multiples of 1.25 are exact in binary, so printing two decimals involves no rounding.
  r.peso = (i % 2 ? -1 : 1) * (i * 1.25);
  r.flag = i % 3 == 0;
  size_t len = 10 + static_cast<size_t>(i % 300);
  if (len == 56) len = 57;  // Perl misreads a 56-byte memo in the last block
  r.note = i % 5 == 0 ? std::string(len, static_cast<char>('a' + i % 26)) : "";
  r.del = i % 500 == 0;
  return r;
}

// Counts bytes and also cuts what is longer, so it is meant for cp1252 text; in UTF-8 an accented
// letter would count twice.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(XbaseInterop, PerlReadsOurTableMemosAndIndex) {
  NEEDS_TOOL(fs::exists("/usr/bin/perl") && fs::exists("/usr/share/perl5/XBase.pm"), "Perl XBase");
  TempDir dir;
  const int n = 3000;
  {
    Table t = must(Table::create(dir.path(), "mats", {{"mat_prov", 'C', 2, 0}, {"mat_codi", 'C', 5, 0},
                                                       {"mat_ragi", 'C', 30, 0}, {"mat_data", 'D', 8, 0},
                                                       {"mat_peso", 'N', 10, 2}, {"mat_flag", 'L', 1, 0},
                                                       {"mat_note", 'M', 4, 0}}));
    // This tag is filled by the appends of the batch, while "codi" below is built over the
    // finished rows, so Perl reads the result of both ways.
    ASSERT_TRUE(t.create_tag("ragi", "mat_prov+upper(mat_ragi)").ok());
    t.begin();  // one operation, as a download makes it
    for (int i = 1; i <= n; ++i) {
      MatRow r = mat_row(i);
      ASSERT_TRUE(t.append({{"mat_prov", r.prov}, {"mat_codi", r.codi}, {"mat_ragi", r.ragi}, {"mat_data", r.data},
                            {"mat_peso", r.peso}, {"mat_flag", r.flag}, {"mat_note", r.note}}).ok());
      if (r.del) {
        // The append has left the table on the new record, so the mark goes to that one.
        ASSERT_TRUE(t.mark_deleted().ok());
      }
    }
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(t.create_tag("codi", "mat_prov+mat_codi+dtos(mat_data)").ok());
  }
  // rows, deleted ones included, as Perl sees them
  int status = 0;
  std::string out = xbase_test::run(
      {"/usr/bin/perl", "-MXBase", "-e",
       "my $t = XBase->new(shift) or die XBase->errstr; binmode STDOUT;"
       "for my $i (0 .. $t->last_record) { my @r = $t->get_record($i);"
       " print join('|', map { defined $_ ? $_ : '' } @r), \"\\n\"; }",
       (dir / "mats.dbf").string()},
      status);
  ASSERT_EQ(status, 0);
  std::istringstream lines(out);
  std::string line;
  int i = 0, bad = 0;
  while (std::getline(lines, line)) {
    ++i;
    MatRow r = mat_row(i);
    char peso[32];
    std::snprintf(peso, sizeof peso, "%.2f", r.peso);
    // The first column is the deleted mark. Row 1 reads "0|MI|07919|macelleria élite
    // 1|20010202|-1.25|0|", with the name in cp1252. The prov value is trimmed, so the blank one
    // is expected as nothing.
    std::string want = std::string(r.del ? "1" : "0") + "|" + rtrim(r.prov) + "|" + r.codi + "|" +
                       utf8_to_cp1252(r.ragi) + "|" + (r.data.empty() ? "" : r.data.dtos()) + "|" + peso + "|" +
                       (r.flag ? "1" : "0") + "|" + r.note;
    // Perl gives numbers as it reads them ("12.50" or "12.5"): compare the value
    size_t p1 = 0;
    // Passing five bars leads to the weight, the sixth column. This works because none of the
    // generated values contains a bar.
    for (int k = 0; k < 5; ++k) p1 = line.find('|', p1) + 1;
    size_t p2 = line.find('|', p1);
    std::string got = line;
    if (p2 != std::string::npos) {
      std::snprintf(peso, sizeof peso, "%.2f", std::atof(line.substr(p1, p2 - p1).c_str()));
      got = line.substr(0, p1) + peso + line.substr(p2);
    }
    // bad goes up at each mismatch, but only the first five are printed, so one fault common to
    // all rows does not flood the output.
    if (got != want && bad++ < 5) ADD_FAILURE() << "row " << i << "\n got:  " << line << "\n want: " << want;
  }
  EXPECT_EQ(i, n);
  EXPECT_EQ(bad, 0);

  // ordered scans of both tags: every (key, recno), in (key, recno) order
  for (const char* tag : {"RAGI", "CODI"}) {
    std::vector<std::pair<std::string, uint32_t>> want;
    for (int k = 1; k <= n; ++k) {
      MatRow r = mat_row(k);
      // The keys are 2 + 30 = 32 bytes for RAGI and 2 + 5 + 8 = 15 for CODI. The name must be
      // padded in cp1252 to match the width of the field.
      std::string key = std::string(tag) == "RAGI" ? r.prov + pad(upper1252(r.ragi), 30) : r.prov + r.codi + r.data.dtos();
      want.push_back({key, static_cast<uint32_t>(k)});
    }
    std::sort(want.begin(), want.end());
    std::string scan = xbase_test::run({"/usr/bin/perl", "-MXBase::Index", "-e",
                                        "binmode STDOUT; my $x = XBase::Index->new(shift, tag => shift, type => 'char') "
                                        "or die XBase::Index->errstr; $x->prepare_select;"
                                        "while (my @d = $x->fetch) { print \"$d[0]\\t$d[1]\\n\"; }",
                                        (dir / "mats.cdx").string(), tag},
                                       status);
    ASSERT_EQ(status, 0);
    std::istringstream sl(scan);
    size_t at = 0;
    int wrong = 0;
    while (std::getline(sl, line)) {
      size_t tab = line.find('\t');
      std::string key = rtrim(line.substr(0, tab));
      uint32_t rec = static_cast<uint32_t>(std::stoul(line.substr(tab + 1)));
      // The bound is checked first, so entries beyond the expected ones count as wrong and do not
      // read past the end of want.
      if (at >= want.size() || key != rtrim(want[at].first) || rec != want[at].second) {
        if (wrong++ < 3) ADD_FAILURE() << tag << " entry " << at << ": " << line;
      }
      ++at;
    }
    // Catches a scan that ends too early, which the loop alone would not see.
    EXPECT_EQ(at, want.size()) << tag;
    EXPECT_EQ(wrong, 0) << tag;
  }
  // a seek: the first entry at or after a key, with Perl and with us
  MatRow probe = mat_row(1234);
  // Row 1234 gives "BO" and "ÜNAL & FIGLI 28". Name, number and prov together repeat only after
  // 8040 rows, so just one record has this key.
  std::string probe_key = probe.prov + upper1252(probe.ragi);
  std::string seek = xbase_test::run({"/usr/bin/perl", "-MXBase::Index", "-e",
                                      "binmode STDOUT; my $x = XBase::Index->new(shift, tag => 'RAGI', type => 'char') "
                                      "or die; $x->prepare_select_eq(shift); my @d = $x->fetch; print $d[1];",
                                      (dir / "mats.cdx").string(), probe_key},
                                     status);
  ASSERT_EQ(status, 0);
  Table t = must(Table::open(dir.path(), "mats", Share::Shared));
  ASSERT_TRUE(t.set_order("ragi").ok());
  // Perl was given the raw cp1252 key; our seek takes UTF-8, so the same key is converted back
  // first.
  ASSERT_TRUE(t.seek(cp1252_to_utf8(probe_key)));
  EXPECT_EQ(std::to_string(t.recno()), seek);
  EXPECT_EQ(rtrim(t.text("mat_ragi")), probe.ragi);
}

}  // namespace
