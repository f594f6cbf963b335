// The .cdx codec: round trips of our own files, our files read by Perl's XBase::Index
// (an independent reader), the natively written rooms.cdx decoded as Perl decodes it,
// and damaged files that must give an error, never a crash.

#include "platform/xbase/cdx.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>

#include "../../support/needs_tool.h"
#include "../../support/temp_folder.h"

// Builds tags in memory, writes them with write() and compares what comes back from read(), from a
// Perl script or from an index dump program. make_tag() gives padded, sorted entries, which then
// serve both as input and as the expected result. External readers go through run(), and lines()
// splits their output for comparison. The damage tests write a good file first, change bytes in a
// copy of its contents and check how the error message from read() begins. Each test works in its
// own temporary folder.
extern char** environ;

namespace xbase::cdx {
namespace {

namespace fs = std::filesystem;
using platform::Result;
using platform::Status;

#ifdef ZELVORA_FIXTURES
const fs::path kFixtures = ZELVORA_FIXTURES;
#else
// Without the macro the path is empty and the fixture path becomes relative to the working
// directory, so the native file test stops at its existence check unless the file happens to be
// there.
const fs::path kFixtures;
#endif
// Full paths are needed here because posix_spawn() does not search PATH.
const char* const kPerl = "/usr/bin/perl";
const char* const kIndexDump = "/usr/bin/index_dump";

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("cdx_test_", "_") {}
};

// Also cuts: resize() drops the tail of a text longer than n. pad("ROSSI", 10) adds five blanks,
// pad("ROSSI", 3) gives "ROS".
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
// A text of blanks becomes empty; other trailing bytes, 0x00 included, stay.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes must be unsigned: where char is signed, 0xC9 would be negative and the shift would
  // index before the start of digits. Lower case matches the output of Perl's unpack('H*').
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Pads the keys to key_length before sorting, so the order is that of the stored keys and callers
// may list them in any order. Flags and filter keep the defaults of Tag; tests that need others
// set them afterwards.
Tag make_tag(std::string name, std::string expression, uint16_t key_length,
             std::vector<std::pair<std::string, uint32_t>> keys) {
  Tag tag;
  tag.name = std::move(name);
  tag.expression = std::move(expression);
  tag.key_length = key_length;
  for (auto& [key, recno] : keys) tag.entries.push_back({pad(key, key_length), recno});
  std::sort(tag.entries.begin(), tag.entries.end());
  return tag;
}

using testsupport::read_bytes;
using testsupport::write_bytes;
uint32_t u32_at(const std::string& b, size_t off) {
  uint32_t v = 0;
  // memcpy because off need not be aligned for a uint32_t. There is no range check: the caller
  // ensures that four bytes exist from off.
  std::memcpy(&v, b.data() + off, 4);  // little-endian host, as the test machines are
  return v;
}
// Overwrites four bytes in place in the host's byte order, as u32_at() reads them; the text never
// grows, so off + 4 must lie within it.
void put_u32_at(std::string& b, size_t off, uint32_t v) { std::memcpy(b.data() + off, &v, 4); }

// Runs `argv` (absolute program path, no shell) and returns its standard output;
// fails the test when it cannot start or exits non-zero.
std::string run(const std::vector<std::string>& argv, const fs::path& scratch) {
  // A file rather than a pipe takes the output, so the parent can simply wait: a child writing
  // much output cannot block on a full pipe. Each call truncates and reuses the same file.
  const fs::path out = scratch / "stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // posix_spawn() wants char* pointers and a null at the end. They point into the strings of argv,
  // which outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
  // Without this return waitpid() would run with pid 0 and wait for some other child of the
  // process group.
  if (rc != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed";
  return read_bytes(out);
}

// A final newline makes no extra empty line, so "a\nb\n" gives two lines and an empty text none.
// The size checks of the callers count on this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---- Perl's XBase::Index -----------------------------------------------------------

// With an empty tag argument: the tag list. Otherwise the tag's full scan as "hexkey recno"
// lines, "--", then for each probe of the probe file (one hex text a line) the first
// three entries that fetch() gives after prepare_select_eq(probe), "-" when none.
const char* const kPerlScript = R"PERL(
use strict; use warnings; use XBase::Index;
binmode STDOUT;
my ($file, $tag, $probes) = @ARGV;
if ($tag eq '') {
  my $index = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
  print "$_\n" for $index->tags;
  exit 0;
}
my $index = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
$index->prepare_select;
while (my ($key, $recno) = $index->fetch) { print unpack('H*', $key), " $recno\n"; }
print "--\n";
open(my $in, '<', $probes) or die "$probes: $!";
while (my $probe = <$in>) {
  chomp $probe;
  $index->prepare_select_eq(pack('H*', $probe)) or die $index->errstr;
  my @found;
  for (1 .. 3) {
    my ($key, $recno) = $index->fetch;
    last unless defined $recno;
    push @found, unpack('H*', $key) . ":$recno";
  }
  print @found ? "@found\n" : "-\n";
}
)PERL";

// Checks the module file as well as the interpreter, since Perl may be there without XBase. A
// module installed in another folder counts as absent.
bool perl_available() {
  return fs::exists(kPerl) && fs::exists("/usr/share/perl5/XBase/Index.pm");
}

// The empty second argument selects the script's listing branch, which exits before the probe file
// is opened, so the last argument can be empty too.
std::vector<std::string> perl_tags(const fs::path& cdx, const TempDir& dir) {
  return lines(run({kPerl, "-e", kPerlScript, cdx.string(), "", ""}, dir.path()));
}

// What Perl's seek must give: it compares leaf keys without their trailing blanks, so
// the first entry whose trimmed key is not below the probe, then the two after it.
std::string expected_seek(const std::vector<Entry>& entries, const std::string& probe) {
  // A plain linear search, independent of the tree under test. With small_tag() the probe "ROSSI!"
  // passes both ROSSI entries and gives "5645524449:5", the one entry left; a probe above VERDI
  // gives "-".
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return rtrim(e.key) >= probe; });
  std::string out;
  for (int n = 0; n < 3 && it != entries.end(); ++n, ++it)
    out += (n ? " " : "") + hex(rtrim(it->key)) + ":" + std::to_string(it->recno);
  return out.empty() ? "-" : out;
}

// Probes for a tag: every distinct key (trimmed), every such key plus "!", every such
// key minus its last byte, and texts below and above all keys. None ends in a blank and
// none holds a byte below 0x20: Perl's seek mishandles both (its interior keys keep
// their padding), which says nothing about our file.
std::vector<std::string> probes_for(const std::vector<Entry>& entries, size_t step) {
  std::vector<std::string> probes = {"", "\x01", "\xFF\xFF"};
  std::string previous;
  size_t distinct = 0;
  for (const Entry& e : entries) {
    const std::string key = rtrim(e.key);
    // Comparing with the previous key is enough because equal keys are adjacent in sorted entries.
    // The distinct > 0 test lets a blank first key through, which would otherwise equal the
    // initial empty previous.
    if (distinct > 0 && key == previous) continue;
    previous = key;
    // Takes distinct keys number 0, step, 2 * step and so on, to bound the number of seeks on
    // large tags; step must not be 0.
    if (distinct++ % step != 0) continue;
    probes.push_back(key);
    probes.push_back(key + "!");
    // Trimmed again because the cut can expose a blank: "28  AB C" loses its C and then the blank,
    // leaving "28  AB".
    if (!key.empty()) probes.push_back(rtrim(key.substr(0, key.size() - 1)));
  }
  return probes;
}

// Runs the script once for both the full scan and the seeks. Its output must be one line per
// entry, the "--" line, then one line per probe, in the order of the probe file.
void expect_perl_reads(const fs::path& cdx, const Tag& tag, size_t probe_step,
                       const TempDir& dir) {
  SCOPED_TRACE("tag " + tag.name);
  const std::vector<std::string> probes = probes_for(tag.entries, probe_step);
  {
    // The inner scope closes the stream, so the probes are on disk before Perl opens the file. Hex
    // keeps blanks and high bytes intact in a file read line by line.
    std::ofstream out(dir / "probes.txt");
    for (const std::string& p : probes) out << hex(p) << "\n";
  }
  const std::vector<std::string> got =
      lines(run({kPerl, "-e", kPerlScript, cdx.string(), tag.name, (dir / "probes.txt").string()},
                dir.path()));
  // Fatal, because the loops below index got by position without further checks.
  ASSERT_EQ(got.size(), tag.entries.size() + 1 + probes.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < tag.entries.size(); ++i) {
    const std::string want = hex(rtrim(tag.entries[i].key)) + " " +
                             std::to_string(tag.entries[i].recno);
    // Counts each mismatch but reports the first five, so one shifted entry in a large tag does
    // not flood the log. The count runs on into the seeks, and the last check fails even for those
    // not printed.
    if (got[i] != want && mismatches++ < 5) ADD_FAILURE() << "scan " << i << ": " << got[i]
                                                         << " instead of " << want;
  }
  EXPECT_EQ(got[tag.entries.size()], "--");
  for (size_t p = 0; p < probes.size(); ++p) {
    const std::string want = expected_seek(tag.entries, probes[p]);
    // Skips the scan and the "--" line: with the five entries of small_tag() the answer to probe 0
    // is got[6].
    const std::string& have = got[tag.entries.size() + 1 + p];
    if (have != want && mismatches++ < 10)
      ADD_FAILURE() << "seek " << hex(probes[p]) << ": " << have << " instead of " << want;
  }
  EXPECT_EQ(mismatches, 0u);
}

// ---- Data sets -------------------------------------------------------------------------

// 3000 rows of `mat_prov+upper(mat_ragi)`: 52-byte keys, 201 distinct values, one run of
// 384 equal keys across several leaves, blank keys, cp1252 accented capitals, and keys
// that are prefixes of one another (the duplicate count must stop at the padding).
Tag ragi_tag() {
  std::vector<std::pair<std::string, uint32_t>> keys;
  // Picked by (r / 15) % 9 below: row 15 takes "28", row 135 the blank key. Several are prefixes
  // of the next, so they differ from it just where their padding begins.
  const std::vector<std::string> odd = {"",          "28",         "28  AB",     "28  AB C",
                                        "28  ABC",   "28  \xC0LA", "28  \xC9TOILE",
                                        "28  Z\xD1Z", "99"};
  for (uint32_t r = 1; r <= 3000; ++r) {
    std::string key;
    // Rows 1000 to 1383 form the run of equal keys. The literal is split after \xD1 because a hex
    // escape takes as many hex digits as follow, and the A of "A HERMANOS" is one.
    if (r >= 1000 && r < 1384) key = "28  PE\xD1" "A HERMANOS S.A.";
    else if (r % 15 == 0) key = odd[(r / 15) % odd.size()];
    else key = std::to_string(10 + r % 60) + "  DITTA " + std::to_string(r % 192) + " S.R.L.";
    keys.emplace_back(key, r);
  }
  return make_tag("RAGI", "mat_prov+upper(mat_ragi)", 52, keys);
}

// 20000 unique 24-byte keys in record order: a four-level tree whose later leaves hold
// record numbers above 2^14 - 1 and so need 4-byte entries.
Tag codi_tag() {
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (uint32_t r = 1; r <= 20000; ++r) {
    char buf[32];
    // Row 400 gives "01", "00000000002800" and "20240109", 24 bytes in all. r / 400 never falls
    // and r * 7 always grows, so key order is record order and no key repeats.
    std::snprintf(buf, sizeof buf, "%02u%014u%08u", r / 400, r * 7, 20240101 + r % 28);
    keys.emplace_back(buf, r);
  }
  return make_tag("CODI", "mat_prov+mat_codi+dtos(mat_data)", 24, keys);
}

// Two ROSSI keys listed out of record order, and a blank key that sorts first.
// BadTagsAreRefusedAndTheOldFileStays relies on the sorted positions: entries[1] is BIANCHI and
// entries[2] a ROSSI.
Tag small_tag() {
  return make_tag("SMALL", "cognome", 10,
                  {{"ROSSI", 3}, {"BIANCHI", 1}, {"ROSSI", 2}, {"VERDI", 5}, {"", 4}});
}

// 240-byte keys with record numbers up to 2^32 - 1: 6-byte entries.
Tag long_tag() {
  // 240 is the longest key length accepted, as 241 is among the refused cases. The first two keys
  // share 200 bytes and differ at the next one, a padding blank against "B".
  return make_tag("LUNGA", "descr", 240,
                  {{std::string(200, 'A'), 7},
                   {std::string(200, 'A') + "B", 0xFFFFFFFFu},
                   {std::string(240, 'Z'), 70000},
                   {"", 1u << 24}});
}

// A tag without entries must still be written with its header and read back as an empty tag.
Tag empty_tag() { return make_tag("VUOTO", "dtos(mat_data)", 8, {}); }

// Tags are compared by position, so their order in the file is part of what is checked.
void expect_same_tags(const std::vector<Tag>& got, const std::vector<Tag>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t t = 0; t < want.size(); ++t) {
    SCOPED_TRACE("tag " + want[t].name);
    EXPECT_EQ(got[t].name, want[t].name);
    EXPECT_EQ(got[t].expression, want[t].expression);
    EXPECT_EQ(got[t].filter, want[t].filter);
    EXPECT_EQ(got[t].key_length, want[t].key_length);
    EXPECT_EQ(got[t].descending, want[t].descending);
    EXPECT_EQ(got[t].unique, want[t].unique);
    EXPECT_EQ(got[t].character, want[t].character);
    // Compared as a whole, inside EXPECT_TRUE, so a failure does not print thousands of entries.
    EXPECT_TRUE(got[t].entries == want[t].entries);
  }
}

// ---- Round trips ----------------------------------------------------------------------

TEST(CdxRoundTrip, WrittenTagsReadBackInCreationOrder) {
  TempDir dir;
  std::vector<Tag> many;  // 60 tags: the directory itself needs two leaves and a root
  // Names run from T59 down to T0, so creation order differs from name order and a reader
  // returning the tags sorted by name would fail.
  for (int i = 0; i < 60; ++i)
    many.push_back(make_tag("T" + std::to_string(59 - i), "campo", 4,
                            {{std::to_string(i), uint32_t(i + 1)}}));
  Tag flagged = small_tag();
  flagged.name = "FLAG";
  flagged.descending = true;
  // The tag is marked unique although it holds two ROSSI keys, and both are expected back: write()
  // stores the entries given and does not drop duplicates.
  flagged.unique = true;
  flagged.filter = "!DELETED()";
  Tag one_byte = make_tag("UNO", "sesso", 1, {{"M", 1}, {"F", 2}, {"", 3}, {"F", 4}});
  Tag reversed = ragi_tag();  // a descending tag is written in the order given
  reversed.name = "INVERSO";
  reversed.descending = true;
  std::reverse(reversed.entries.begin(), reversed.entries.end());
  Tag all_blank = make_tag("BIANCHE", "nota", 30, {});
  // Added after make_tag() has sorted, so they must come in order by themselves: the keys are
  // equal and the record numbers rise.
  for (uint32_t r = 1; r <= 1500; ++r) all_blank.entries.push_back({std::string(30, ' '), r});

  const std::vector<std::vector<Tag>> cases = {
      {},
      {small_tag()},
      {small_tag(), ragi_tag(), codi_tag(), empty_tag(), long_tag()},
      many,
      {flagged, one_byte, all_blank, reversed},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    // The cases share one file name, so each write after the first also replaces the file of the
    // case before.
    const fs::path file = dir / "round.cdx";
    ASSERT_TRUE(write(file, cases[c]).ok());
    Result<std::vector<Tag>> back = read(file);
    ASSERT_TRUE(back.ok()) << back.message();
    expect_same_tags(*back, cases[c]);
  }
}

TEST(CdxRoundTrip, WriteReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  const fs::path file = dir / "docma.cdx";
  ASSERT_TRUE(write(file, {codi_tag()}).ok());
  // Five entries replace twenty thousand, so a tag kept from the first write would show in the
  // comparison.
  ASSERT_TRUE(write(file, {small_tag()}).ok());
  Result<std::vector<Tag>> back = read(file);
  ASSERT_TRUE(back.ok()) << back.message();
  expect_same_tags(*back, {small_tag()});
  // The table index itself must be the one entry in the folder, whatever name a temporary file
  // might have had.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CdxRoundTrip, BadTagsAreRefusedAndTheOldFileStays) {
  TempDir dir;
  const fs::path file = dir / "docma.cdx";
  ASSERT_TRUE(write(file, {small_tag()}).ok());
  const std::string before = read_bytes(file);

  // Changes a fresh copy of a valid tag, so each case built with it differs from an acceptable one
  // in a single respect.
  auto with = [](auto change) {
    Tag tag = small_tag();
    change(tag);
    return std::vector<Tag>{tag};
  };
  // The key length cases clear the entries, since their 10-byte keys would otherwise be a second
  // reason to refuse. "ROSSI" unpadded is 5 bytes in a 10-byte tag, and the swap puts a ROSSI
  // before BIANCHI.
  const std::vector<std::vector<Tag>> cases = {
      with([](Tag& t) { t.name = "NOME BLU"; }),
      with([](Tag& t) { t.name = "NOMETROPPOLUNGO"; }),
      with([](Tag& t) { t.name = ""; }),
      {small_tag(), small_tag()},
      with([](Tag& t) { t.key_length = 0; t.entries.clear(); }),
      with([](Tag& t) { t.key_length = 241; t.entries.clear(); }),
      with([](Tag& t) { t.entries[1].key = "ROSSI"; }),
      with([](Tag& t) { std::swap(t.entries[1], t.entries[2]); }),
      with([](Tag& t) { t.expression = std::string(600, 'x'); }),
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    Status s = write(file, cases[c]);
    ASSERT_FALSE(s.ok());
    // rfind() with position 0 tests for a prefix: it gives 0 on a match at the start and npos
    // otherwise. The reason that follows is left open and printed on failure.
    EXPECT_EQ(s.message().rfind("Impossibile scrivere il file indice docma.cdx: ", 0), 0u)
        << s.message();
    EXPECT_EQ(read_bytes(file), before);
  }
  EXPECT_FALSE(fs::exists(dir / "docma.cdx.tmp"));
}

// Numeric and date tags (another program's, written back as read) compress trailing
// 0x00 bytes. The header does not tell them from character tags; keys that look like
// encoded numbers under a bare field name of 8 bytes are read as numeric.
TEST(CdxRoundTrip, EightByteKeysOfNumbersAreNotCharacter) {
  // Gives bytes whose plain comparison follows numeric order: most significant byte first, sign
  // bit set for values from 0 up, all bits inverted for negative ones. -3 starts 3F F7, 1.5 starts
  // BF F8 and 100 starts C0 59, so they sort in that order.
  auto encode = [](double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i) key[i] = char(bits >> (56 - 8 * i));
    if (v >= 0) key[0] = char(uint8_t(key[0]) | 0x80);
    else for (char& c : key) c = char(~c);
    return key;
  };
  struct Case {
    Tag tag;
    bool character;
  };
  // The flag must be cleared before writing. pad() leaves these keys alone, as they already have 8
  // bytes.
  auto numeric = [](Tag tag) {
    tag.character = false;
    return tag;
  };
  // CODICE has a bare field name and 8-byte keys but holds text; GIORNO has 8-byte keys under a
  // function call. Both must stay character, so neither length nor expression decides alone.
  std::vector<Case> cases = {
      {numeric(make_tag("PREZZO", "prezzo", 8,
                        {{encode(1.5), 1}, {encode(100), 2}, {encode(-3), 3}})),
       false},
      {numeric(make_tag("DATA", "mat_data", 8, {{encode(2451545), 1}, {encode(0), 2}})), false},
      {make_tag("CODICE", "codice", 8, {{"AB12", 1}, {"\xC9TOILE", 2}, {"ZZZZZZZZ", 3}}), true},
      {make_tag("GIORNO", "dtos(mat_data)", 8, {{"20240101", 1}, {"", 2}}), true},
  };
  TempDir dir;
  for (Case& c : cases) {
    SCOPED_TRACE(c.tag.name);
    ASSERT_TRUE(write(dir / "num.cdx", {c.tag}).ok());
    Result<std::vector<Tag>> back = read(dir / "num.cdx");
    ASSERT_TRUE(back.ok()) << back.message();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front().character, c.character);
    EXPECT_TRUE(back->front().entries == c.tag.entries);
  }

  NEEDS_TOOL(fs::exists(kIndexDump), "index_dump");
  // The loop left GIORNO in num.cdx, so the numeric tag is written again for the dump. Its lines
  // must come in numeric order, not in the order the keys were listed.
  ASSERT_TRUE(write(dir / "num.cdx", {cases[0].tag}).ok());
  const std::string dump =
      run({kIndexDump, "--type=num", (dir / "num.cdx").string(), "PREZZO"}, dir.path());
  EXPECT_EQ(lines(dump), (std::vector<std::string>{"-3 3", "1.5 1", "100 2"}));
}

TEST(CdxRoundTrip, FourLargeTagsReadBackAsWritten) {
  std::vector<Tag> tags;
  // A fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const int widths[] = {11, 14, 19, 24};
  for (int t = 0; t < 4; ++t) {
    Tag tag;
    tag.name = "TAG" + std::to_string(t);
    tag.expression = "campo" + std::to_string(t);
    tag.key_length = uint16_t(widths[t]);
    for (uint32_t r = 1; r <= 100000; ++r) {
      std::string key = std::to_string(rng() % 5000) + " CLIENTE " + std::to_string(rng() % 90);
      // At width 11 "4999 CLIENTE 89" is cut to "4999 CLIENT", so rows with the same first number
      // share a key, about twenty of them; width 14 cuts one digit. Widths 19 and 24 just add
      // blanks.
      tag.entries.push_back({pad(key.substr(0, widths[t]), widths[t]), r});
    }
    std::sort(tag.entries.begin(), tag.entries.end());
    tags.push_back(std::move(tag));
  }
  TempDir dir;
  // How fast this is written is measured in bench/, not here.
  ASSERT_TRUE(write(dir / "big.cdx", tags).ok());
  Result<std::vector<Tag>> back = read(dir / "big.cdx");
  ASSERT_TRUE(back.ok()) << back.message();
  expect_same_tags(*back, tags);
}

// ---- Interoperability ----------------------------------------------------------------

TEST(CdxInterop, PerlReadsOurTags) {
  NEEDS_TOOL(perl_available(), "Perl XBase::Index");
  TempDir dir;
  // Creation order puts RAGI's header beyond 64 KiB: the directory leaf needs B = 4.
  const std::vector<Tag> tags = {small_tag(), codi_tag(), ragi_tag(), empty_tag(), long_tag()};
  const fs::path cdx = dir / "mats.cdx";
  ASSERT_TRUE(write(cdx, tags).ok());

  // The directory lists tags by name, while read() gives them in creation order; here SMALL was
  // created first.
  EXPECT_EQ(perl_tags(cdx, dir),
            (std::vector<std::string>{"CODI", "LUNGA", "RAGI", "SMALL", "VUOTO"}));
  expect_perl_reads(cdx, tags[0], 1, dir);
  // Step 37 takes 541 of the 20000 keys, which with the three fixed probes makes 1626 seeks
  // instead of some 60000.
  expect_perl_reads(cdx, tags[1], 37, dir);
  expect_perl_reads(cdx, tags[2], 1, dir);
  expect_perl_reads(cdx, tags[3], 1, dir);
  expect_perl_reads(cdx, tags[4], 1, dir);
}

TEST(CdxInterop, PerlReadsAManyTagDirectory) {
  NEEDS_TOOL(perl_available(), "Perl XBase::Index");
  TempDir dir;
  std::vector<Tag> tags;
  std::vector<std::string> names;
  for (int i = 0; i < 80; ++i) {
    // 37 and 80 have no common factor, so each number from 1000 to 1079 occurs once, in mixed
    // order: 1000, 1037, 1074, 1031. The directory must sort them by itself.
    tags.push_back(make_tag("TAG_" + std::to_string(1000 + (i * 37) % 80), "campo", 6,
                            {{"K" + std::to_string(i), uint32_t(i + 1)}}));
    names.push_back(tags.back().name);
  }
  std::sort(names.begin(), names.end());
  const fs::path cdx = dir / "molti.cdx";
  ASSERT_TRUE(write(cdx, tags).ok());
  EXPECT_EQ(perl_tags(cdx, dir), names);
  expect_perl_reads(cdx, tags[0], 1, dir);
  expect_perl_reads(cdx, tags[79], 1, dir);
}

TEST(CdxInterop, NativeRoomsDecodesAsPerlReportsIt) {
  const fs::path fixture = kFixtures / "xbase-native" / "rooms.cdx";
  ASSERT_TRUE(fs::exists(fixture)) << "missing fixture " << fixture;
  TempDir dir;
  const fs::path cdx = dir / "rooms.cdx";
  fs::copy_file(fixture, cdx);
  // copy_file() carries over the permissions of the fixture, which may be read-only; this gives
  // the copy a known mode.
  fs::permissions(cdx, fs::perms::owner_read | fs::perms::owner_write);

  Result<std::vector<Tag>> tags = read(cdx);
  ASSERT_TRUE(tags.ok()) << tags.message();
  std::vector<std::string> in_header_order;
  for (const Tag& t : *tags) in_header_order.push_back(t.name);
  // read() returns tags by the position of their headers, not by name. The dump program lists them
  // by name, hence the sorted copy further down.
  EXPECT_EQ(in_header_order,
            (std::vector<std::string>{"ROOMNAME", "FACILITY", "AUDIO", "MAIN", "FILM"}));
  const Tag& film = tags->back();
  EXPECT_EQ(film.expression, "roomname");
  EXPECT_EQ(film.filter, "TRIM(UPPER(facility))==\"FILM\"");
  EXPECT_EQ(tags->front().filter, "");
  for (const Tag& t : *tags) {
    EXPECT_EQ(t.key_length, 10);
    EXPECT_TRUE(t.character);
  }

  NEEDS_TOOL(fs::exists(kIndexDump), "index_dump");
  std::vector<std::string> sorted = in_header_order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(lines(run({kIndexDump, "--type=char", cdx.string()}, dir.path())), sorted);
  for (const Tag& t : *tags) {
    SCOPED_TRACE("tag " + t.name);
    std::vector<std::string> want;
    // The expected lines come from our own decoding, so this compares two readers of the same file
    // rather than fixed values.
    for (const Entry& e : t.entries) want.push_back(rtrim(e.key) + " " + std::to_string(e.recno));
    std::vector<std::string> got =
        lines(run({kIndexDump, "--type=char", cdx.string(), t.name}, dir.path()));
    for (std::string& line : got) {  // "key recno"; the key itself may hold blanks
      // The record number follows the last blank. "ROOM 1     12" is split before 12 and its key
      // trimmed, giving "ROOM 1 12", the form used in want.
      const size_t space = line.rfind(' ');
      ASSERT_NE(space, std::string::npos);
      line = rtrim(line.substr(0, space)) + line.substr(space);
    }
    EXPECT_EQ(got, want);
  }
}

// ---- Damaged files --------------------------------------------------------------------

TEST(CdxDamage, InconsistenciesAreErrorsNamingTheFile) {
  TempDir dir;
  const fs::path file = dir / "docma.cdx";
  // RAGI goes first so that its header is the first one and its tree has interior nodes; the
  // offsets below depend on both.
  ASSERT_TRUE(write(file, {ragi_tag(), small_tag()}).ok());
  const std::string good = read_bytes(file);
  // Our layout: directory leaf at 1024, first tag header at 1536, its nodes from 2560 and
  // its root (an interior node) where its header points.
  const uint32_t tag_header = 1536, first_leaf = 2560, root = u32_at(good, tag_header);
  // Guards the assumed layout: in a tree of one leaf the root would be that leaf, and the cases
  // meant for an interior node would damage the wrong structure.
  ASSERT_GT(root, first_leaf);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"truncated to a header", [](std::string& b) { b.resize(1000); }},
      {"truncated inside a tag", [](std::string& b) { b.resize(b.size() - 700); }},
      {"directory root off a node boundary", [](std::string& b) { put_u32_at(b, 0, 1000); }},
      {"directory root beyond the end", [](std::string& b) { put_u32_at(b, 0, 1u << 30); }},
      {"directory root at the header", [](std::string& b) { put_u32_at(b, 0, 0); }},
      {"tag root beyond the end", [&](std::string& b) { put_u32_at(b, tag_header, 1u << 31); }},
      {"not compact", [&](std::string& b) { b[tag_header + 14] = 0x40; }},
      {"key length 0", [&](std::string& b) { b[tag_header + 12] = 0; b[tag_header + 13] = 0; }},
      {"key expression past the pool", [&](std::string& b) { b[tag_header + 511] = 0x02; }},
      {"leaf count too large", [&](std::string& b) { b[first_leaf + 2] = char(0xFF); }},
      {"leaf entry width 0", [&](std::string& b) { b[first_leaf + 23] = 0; }},
      {"leaf masks disagree", [&](std::string& b) { b[first_leaf + 18] = 0x7F; }},
      {"interior count too large", [&](std::string& b) { b[root + 2] = 90; }},
      {"node attributes", [&](std::string& b) { b[first_leaf] = 9; }},
      {"interior child points to itself",
       [&](std::string& b) {
         // An interior entry is the 52-byte key, a 4-byte record number and a 4-byte child offset
         // after a 12-byte node header, so the first child offset is at root + 68. It is stored
         // big-endian, unlike the root offset in the header. A reader that followed this loop
         // unchecked would never end.
         const uint32_t be = __builtin_bswap32(root);
         std::memcpy(b.data() + root + 12 + 52 + 4, &be, 4);
       }},
      {"directory entry to a misplaced header",
       [](std::string& b) { b[1024 + 24 + 1] = 0x07; }},  // 0x0600 -> 0x0700
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the good bytes, so damages do not add up.
    std::string bad = good;
    c.damage(bad);
    write_bytes(file, bad);
    Result<std::vector<Tag>> got = read(file);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.message().rfind("Il file indice docma.cdx è danneggiato: ", 0), 0u)
        << got.message();
  }

  // A file that cannot be opened has its own message, distinct from that of a damaged one.
  Result<std::vector<Tag>> missing = read(dir / "assente.cdx");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Impossibile aprire il file indice assente.cdx.");
}

// Random flips and truncations: read() answers every one, and an error always names the file.
TEST(CdxDamage, RandomCorruptionNeverCrashes) {
  TempDir dir;
  const fs::path file = dir / "fuzz.cdx";
  Tag many = codi_tag();
  // The first 2500 entries of a sorted list are still sorted, so the tag stays valid while the
  // file, rewritten in each of 3000 rounds, stays small.
  many.entries.resize(2500);
  ASSERT_TRUE(write(file, {small_tag(), many, ragi_tag()}).ok());
  const std::string good = read_bytes(file);
  const size_t nodes = good.size() / 512;

  std::mt19937 rng(12345);
  int errors = 0;
  const int iterations = 3000;
  for (int i = 0; i < iterations; ++i) {
    std::string bad = good;
    const int flips = 1 + int(rng() % 8);
    for (int f = 0; f < flips; ++f) {
      // Half the flips hit a node's header, where the structure lives.
      const size_t pos = (rng() % 2) ? (rng() % nodes) * 512 + rng() % 24 : rng() % bad.size();
      // Flips one bit; in a quarter of the cases the next line puts a random byte there instead.
      bad[pos] = char(uint8_t(bad[pos]) ^ uint8_t(1u << (rng() % 8)));
      if (rng() % 4 == 0) bad[pos] = char(rng());
    }
    // About one round in five also cuts the file, possibly down to 0 bytes, which must be reported
    // as damage like the rest.
    if (rng() % 5 == 0) bad.resize(rng() % bad.size());
    write_bytes(file, bad);
    Result<std::vector<Tag>> got = read(file);
    // Success is allowed: a change inside a key or in unused space can leave a consistent file.
    if (!got.ok()) {
      ++errors;
      ASSERT_EQ(got.message().rfind("Il file indice fuzz.cdx è danneggiato: ", 0), 0u)
          << got.message();
    }
  }
  EXPECT_GT(errors, iterations / 10);  // the checks do catch damage
}

}  // namespace
}  // namespace xbase::cdx
