// Files under stress: locks held by another process, a writer killed mid-stream, damaged
// and randomly corrupted files.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/xbase/table.h"
#include "xbase_test_util.h"

namespace {

using namespace xbase;
using xbase_test::must;
using xbase_test::read_bytes;
using xbase_test::TempDir;
using xbase_test::write_bytes;
namespace fs = std::filesystem;

// Scope guard for the engine's lock time-out. The value is static to Table, so it is put back even
// when an ASSERT returns early, and a later test does not inherit a short or very long wait.
struct LockTimeout {
  explicit LockTimeout(int ms) : old(Table::lock_timeout_ms()) { Table::set_lock_timeout_ms(ms); }
  ~LockTimeout() { Table::set_lock_timeout_ms(old); }
  int old;
};

// Another program holding the table: a child that flocks the file, says so, and lets go
// after `hold_ms` (kHoldUntilKilled: when the test kills it).
constexpr int kHoldUntilKilled = 24 * 3600 * 1000;

// Returns once the child has reported over the pipe that it holds the lock, so the caller never
// races it: the read below blocks until the byte arrives. The pid goes into a Holder, which kills
// and reaps the child.
pid_t hold_lock(const fs::path& file, int op, int hold_ms) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  // The child opens the file itself because a flock belongs to the open file description: the lock
  // then lives and dies with this process. It leaves through _exit so that it does not run the
  // test program's own exit handlers.
  if (pid == 0) {
    int fd = ::open(file.c_str(), O_RDWR);
    if (fd < 0 || ::flock(fd, op) != 0) ::_exit(1);
    char c = 'x';
    (void)!::write(ready[1], &c, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    ::_exit(0);
  }
  char c;
  (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return pid;
}

// Ends the holder however the test leaves its scope.
struct Holder {
  pid_t pid;
  // Can be called twice: the pid becomes -1 after the first call. The guard matters, since kill()
  // with -1 or 0 would signal many processes instead of one. Waiting for the child means that its
  // lock is gone when this returns.
  void release() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Holder() { release(); }
};

// The steady clock is used so that a change of the system time cannot distort a measured wait;
// fractions of a millisecond are cut off.
long elapsed_ms(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

TEST(XbaseLocks, HeldTableIsRetriedThenRefusedOrOpenedWhenReleased) {
  TempDir dir;
  { Table t = must(Table::create(dir.path(), "docma", {{"a", 'C', 2, 0}})); }
  const fs::path file = dir / "docma.dbf";
  {
    // Held for good: the open retries for its time-out, then gives up.
    LockTimeout timeout(300);
    Holder child{hold_lock(file, LOCK_EX, kHoldUntilKilled)};
    // Taken after hold_lock has returned, so the child's start-up is not counted as waiting.
    auto start = std::chrono::steady_clock::now();
    auto t = Table::open(dir.path(), "docma", Share::Shared);
    long waited = elapsed_ms(start);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.message(), "Il file docma.dbf è in uso da un altro programma");
    // 20 ms under the time-out of 300, to leave room for timer rounding; an open that gave up at
    // once would still fail here.
    EXPECT_GE(waited, 280);
    auto c = Table::create(dir.path(), "docma", {{"b", 'C', 2, 0}});  // overwriting waits too
    EXPECT_FALSE(c.ok());
  }
  {
    // Let go while the open retries: held when the open begins, released 400 ms later
    // (the time-out only bounds a failing run).
    LockTimeout timeout(120000);
    Holder child{hold_lock(file, LOCK_EX, kHoldUntilKilled)};
    // Taken before the releasing thread starts. The lock is dropped at least 400 ms after this
    // point, which makes the lower bound checked below exact.
    auto start = std::chrono::steady_clock::now();
    std::thread releaser([&child] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      child.release();
    });
    auto t = Table::open(dir.path(), "docma", Share::Exclusive);
    long waited = elapsed_ms(start);
    // Joined before any ASSERT can return: destroying a thread that is still joinable ends the
    // program, and the thread also holds a reference to child.
    releaser.join();
    ASSERT_TRUE(t.ok()) << t.message();
    EXPECT_GE(waited, 400);
  }
  {
    LockTimeout timeout(200);
    // A shared lock in the other process allows further shared opens but must keep an exclusive
    // one out.
    Holder child{hold_lock(file, LOCK_SH, kHoldUntilKilled)};
    auto shared = Table::open(dir.path(), "docma", Share::Shared);
    EXPECT_TRUE(shared.ok()) << shared.message();
    auto exclusive = Table::open(dir.path(), "docma", Share::Exclusive);
    EXPECT_FALSE(exclusive.ok());
  }
}

// Depends on the row number alone, so the parent can work out what the child wrote without being
// sent the data.
std::string row_text(uint32_t i) { return "riga " + std::to_string(i); }

TEST(XbaseCrash, RowsWrittenBeforeAKillSurviveIntact) {
  TempDir dir;
  const Structure s = {{"nome", 'C', 20, 0}, {"numero", 'N', 8, 0}, {"nota", 'M', 4, 0}, {"giorno", 'D', 8, 0}};
  {
    // Closed at the end of this block, before the first fork, because each child opens the table
    // exclusively.
    Table t = must(Table::create(dir.path(), "crash", s));
    ASSERT_TRUE(t.create_tag("crash_n", "nome").ok());
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipefd[0]);
      auto t = Table::open(dir.path(), "crash", Share::Exclusive);
      if (!t.ok()) ::_exit(2);
      // Numbering goes on from the rows found, so a row's number stays equal to its position over
      // all rounds. If a killed child had reported 500 but stored 501, the next one starts at 502,
      // and row 501 must hold its proper content too.
      for (uint32_t i = t->record_count() + 1;; ++i) {
        Assignments a = {{"nome", row_text(i)}, {"numero", static_cast<double>(i)}, {"giorno", Date{2000 + static_cast<int>(i % 30), 1, 1}}};
        if (i % 3 == 0) a.push_back({"nota", "memo della riga " + std::to_string(i)});
        if (!t->append(a).ok()) ::_exit(3);
        // Rewrites the value the new row already has, relying on append to leave the table on that
        // row. The kill can then also land in an update in place, while the expected content stays
        // the same.
        if (i % 7 == 0) {
          if (!t->replace("numero", static_cast<double>(i)).ok()) ::_exit(4);
        }
        // Sent only after the row's writes have returned, so a number read by the parent stands
        // for a finished row. Four bytes go through a pipe in one piece, so no half number is
        // read.
        if (::write(pipefd[1], &i, sizeof i) != sizeof i) ::_exit(5);
      }
    }
    ::close(pipefd[1]);
    uint32_t last = 0, got = 0;
    // Thresholds of 500, 1200 and 1900, compared with the row number and not with the rows added
    // in one round.
    const uint32_t kill_after = 500 + 700 * static_cast<uint32_t>(round);
    // Ends at the threshold, or at end of file if the child dies early. The latter works because
    // the parent has closed its own copy of the write end.
    while (::read(pipefd[0], &got, sizeof got) == sizeof got) {
      last = got;
      if (last >= kill_after) break;
    }
    ::kill(pid, SIGKILL);
    while (::read(pipefd[0], &got, sizeof got) == sizeof got) last = got;  // reported before the kill
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child's loop has no normal end, so an ordinary exit means that a step failed. The raw
    // status is printed: exit code 3 shows as 768 on Linux.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << status;
    ASSERT_GT(last, 0u);

    Table t = must(Table::open(dir.path(), "crash", Share::Exclusive));
    // More rows than reported are allowed: the kill can fall between an append and the report of
    // it.
    ASSERT_GE(t.record_count(), last);
    for (uint32_t i = 1; i <= last; ++i) {
      ASSERT_TRUE(t.go_to(i).ok());
      // A character field comes back padded to its width: "riga 12" is 7 bytes followed by 13
      // spaces.
      ASSERT_EQ(t.text("nome"), row_text(i) + std::string(20 - row_text(i).size(), ' ')) << i;
      ASSERT_EQ(t.number("numero"), i);
      // read_memo is asked first because text() gives an empty string for a memo it cannot read,
      // while read_memo says why.
      if (i % 3 == 0) { auto m = t.read_memo("nota"); ASSERT_TRUE(m.ok()) << m.message(); }
      ASSERT_EQ(t.text("nota"), i % 3 == 0 ? "memo della riga " + std::to_string(i) : "") << i;
    }
    ASSERT_TRUE(t.set_order("crash_n").ok());
    EXPECT_TRUE(t.seek(row_text(last), true));  // the index is rebuilt from the rows
    EXPECT_EQ(t.recno(), last);
  }
}

// A small table with a memo and a tag, the base of the damage cases.
void make_small(const fs::path& dir) {
  // The local table closes on return, so callers can edit the files' bytes and open them again
  // exclusively.
  Table t = must(Table::create(dir, "small", {{"c", 'C', 8, 0}, {"n", 'N', 5, 1}, {"m", 'M', 4, 0}, {"d", 'D', 8, 0}}));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(t.append({{"c", "r" + std::to_string(i)}, {"n", i * 1.5}, {"m", "memo " + std::to_string(i)},
                          {"d", Date{2024, 1, i + 1}}}).ok());
  ASSERT_TRUE(t.create_tag("small_c", "upper(c)+dtos(d)").ok());
}

// Least significant byte first, as the .dbf stores its numbers: 9 becomes 09 00 00 00. The caller
// must leave four bytes from `at` on.
void set_u32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(XbaseDamage, DamagedFilesGiveMessagesNamingTheFile) {
  // The header takes 32 + 128 + 1 + 263 = 424 bytes and a row 26, deletion mark included. Row r,
  // counted from 1, starts at 424 + 26 * (r - 1).
  const size_t hlen = 32 + 32 * 4 + 1 + 263, rlen = 1 + 8 + 5 + 4 + 8;
  struct Case {
    const char* what;
    std::function<void(std::string&)> mend;
    const char* message;  // nullptr: opens
  };
  // Offsets edited here: row count at 4, header length at 8, record length at 10, and field
  // descriptors of 32 bytes from 32 on, closed by a terminator at 160. The partial record is 13
  // bytes, half a row, put in place of the file's last byte; the count still says 5, so the table
  // must open.
  const std::vector<Case> cases = {
      {"truncated", [](std::string& b) { b.resize(20); }, "Il file small.dbf è danneggiato"},
      {"shorter than header", [](std::string& b) { b.resize(200); }, "Il file small.dbf è danneggiato"},
      {"count beyond the file", [](std::string& b) { set_u32(b, 4, 9); },
       "Il file small.dbf è danneggiato: l'intestazione dichiara 9 righe ma il file ne contiene 5"},
      {"record length too short", [](std::string& b) { b[10] = 5; b[11] = 0; }, "Il file small.dbf è danneggiato"},
      {"header length zero", [](std::string& b) { b[8] = 0; b[9] = 0; }, "Il file small.dbf è danneggiato"},
      {"not a table", [](std::string& b) { b[0] = 0x47; }, "Il file small.dbf non è una tabella"},
      {"field without terminator", [](std::string& b) { b[32 + 32 * 4] = 'X'; }, "Il file small.dbf è danneggiato"},
      {"partial record after the count", [=](std::string& b) { b.pop_back(); b += std::string(rlen / 2, 'z'); }, nullptr},
      {"offsets zero", [](std::string& b) { for (int i = 0; i < 4; ++i) set_u32(b, 32 + 32 * i + 12, 0); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_small(dir.path());
    std::string b = read_bytes(dir / "small.dbf");
    // 424 + 5 * 26 + 1 = 555 bytes. If the engine's layout changed, the fixed offsets above would
    // hit other bytes, and the test stops here instead.
    ASSERT_EQ(b.size(), hlen + 5 * rlen + 1);
    c.mend(b);
    write_bytes(dir / "small.dbf", b);
    auto t = Table::open(dir.path(), "small", Share::Exclusive);
    // The tolerated kinds of damage must also leave the last row and its memo readable.
    if (!c.message) {
      ASSERT_TRUE(t.ok()) << t.message();
      EXPECT_EQ(t->record_count(), 5u);
      t->go_bottom();
      EXPECT_EQ(t->text("c"), "r4      ");
      EXPECT_EQ(t->text("m"), "memo 4");
      continue;
    }
    ASSERT_FALSE(t.ok());
    // rfind from position 0 tests for a prefix, so a message may go on with details after the
    // expected words.
    EXPECT_EQ(t.message().rfind(c.message, 0), 0u) << t.message();
    EXPECT_EQ(read_bytes(dir / "small.dbf"), b);  // nothing written
    auto s = Table::read_structure(dir.path(), "small");
    // The message is not null at this point, so this asks that reading the structure alone refuses
    // the file as well.
    EXPECT_FALSE(s.ok() && c.message);
  }
}

TEST(XbaseDamage, BadMemoPointerAndBadIndexFile) {
  TempDir dir;
  make_small(dir.path());
  const size_t hlen = 32 + 32 * 4 + 1 + 263, rlen = 1 + 8 + 5 + 4 + 8;
  std::string b = read_bytes(dir / "small.dbf");
  // Row 2 starts at 424 + 26 = 450; skipping the mark, c and n gives 464. Block 5000 of 64 bytes
  // would lie at 320000, far past the 832 bytes of the memo file.
  set_u32(b, hlen + rlen + 1 + 8 + 5, 5000);  // row 2 memo points past the end
  write_bytes(dir / "small.dbf", b);
  {
    Table t = must(Table::open(dir.path(), "small", Share::Exclusive));
    ASSERT_TRUE(t.go_to(2).ok());
    // One bad pointer does not stop the table from opening. text() shows an empty memo, and only
    // read_memo reports the damage.
    EXPECT_EQ(t.text("m"), "");
    auto m = t.read_memo("m");
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.message().rfind("Il file small.fpt è danneggiato", 0), 0u) << m.message();
    auto st = t.copy_to(dir.path(), "copia");
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.message().find("small.fpt"), std::string::npos);
    ASSERT_TRUE(t.go_to(3).ok());
    EXPECT_EQ(*t.read_memo("m"), "memo 2");
    // a copy in memory does not stop short at the bad memo: it fails, naming the row
    auto mem = t.copy_to_memory("copia");
    ASSERT_FALSE(mem.ok());
    EXPECT_NE(mem.message().find("riga 2 del file small.dbf"), std::string::npos) << mem.message();
    auto row = t.read_row(2);
    ASSERT_FALSE(row.ok());
    EXPECT_NE(row.message().find("riga 2 del file small.dbf"), std::string::npos) << row.message();
  }
  std::string garbage(2048, '\0');
  // A fixed seed gives the same garbage on every run.
  std::mt19937 rng(7);
  for (auto& ch : garbage) ch = static_cast<char>(rng());
  write_bytes(dir / "small.cdx", garbage);
  auto t = Table::open(dir.path(), "small", Share::Exclusive);
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.message().find("small.cdx"), std::string::npos) << t.message();
  EXPECT_EQ(read_bytes(dir / "small.cdx"), garbage);  // its tags are not thrown away
}

// Another program's table whose date field is 4 bytes wide: DTOS() would read 8 bytes
// there, past the end of the record. Its tag is kept as one this engine cannot follow.
TEST(XbaseDamage, ADateTagOverADateFieldOfAnotherWidthIsNotFollowed) {
  TempDir dir;
  {
    Table t = must(Table::create(dir.path(), "date4", {{"c", 'C', 8, 0}, {"d", 'D', 8, 0}}));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.append({{"c", "r" + std::to_string(i)}, {"d", Date{2024, 1, i + 1}}}).ok());
    ASSERT_TRUE(t.create_tag("t_d", "dtos(d)").ok());
  }
  std::string b = read_bytes(dir / "date4.dbf");
  // The second descriptor starts at 64 and keeps the width at its byte 16. The rows remain on disk
  // as written, 17 bytes each; five of the new 13-byte records need fewer bytes than that, so the
  // count still fits the file.
  b[32 + 32 + 16] = 4;  // the width of d
  b[10] = 1 + 8 + 4;    // the record length
  write_bytes(dir / "date4.dbf", b);
  const std::string cdx = read_bytes(dir / "date4.cdx");
  Table t = must(Table::open(dir.path(), "date4", Share::Exclusive));
  ASSERT_EQ(t.tags().size(), 1u);
  auto st = t.set_order("t_d");
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("date4.cdx"), std::string::npos) << st.message();
  // The row would need an entry in a tag that cannot be computed, so the append is refused rather
  // than leaving the index behind the rows.
  auto w = t.append({{"c", std::string("nuova")}});
  ASSERT_FALSE(w.ok());
  EXPECT_NE(w.message().find("date4.cdx"), std::string::npos) << w.message();
  ASSERT_TRUE(t.close().ok());
  EXPECT_TRUE(read_bytes(dir / "date4.cdx") == cdx);
}

// Most significant byte first, as the memo file stores its numbers, unlike set_u32 for the .dbf:
// 13 becomes 00 00 00 0D.
void set_be32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// small.fpt: a 512-byte header, then "memo 0" .. "memo 4" of rows 1..5 in blocks 8..12 of
// 64 bytes; the header's next free block is 13, the file 13 blocks long.
TEST(XbaseDamage, MemoPositionsAndLengthsAreCheckedAgainstTheFileAndItsHeader) {
  const size_t hlen = 32 + 32 * 4 + 1 + 263, rlen = 1 + 8 + 5 + 4 + 8, pointer = 1 + 8 + 5;
  struct Case {
    const char* what;
    std::function<void(std::string& dbf, std::string& fpt)> damage;
  };
  const std::vector<Case> cases = {
      {"a length of a gigabyte", [](std::string&, std::string& fpt) { set_be32(fpt, 9 * 64 + 4, 1u << 30); }},
      {"a length past the blocks in use, inside the file", [](std::string&, std::string& fpt) {
         // Row 2's memo is block 9, at byte 576, with its text from 584. A length of 300 ends at
         // 884: past the 832 bytes in use by the header's count, yet inside the file, now 1472
         // bytes long. Checking against the file size alone would accept it.
         fpt += std::string(10 * 64, 'x');
         set_be32(fpt, 9 * 64 + 4, 300);
       }},
      {"a pointer into the file header", [=](std::string& dbf, std::string&) { set_u32(dbf, hlen + rlen + pointer, 3); }},
      {"a pointer past the blocks in use, inside the file", [=](std::string& dbf, std::string& fpt) {
         // A well-formed block 13 holding "falso": only the header, which names 13 as the next
         // free block, shows that row 2 must not point there.
         std::string block(64, '\0');
         set_be32(block, 0, 1);
         set_be32(block, 4, 5);
         std::memcpy(block.data() + 8, "falso", 5);
         fpt += block;
         set_u32(dbf, hlen + rlen + pointer, 13);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_small(dir.path());
    std::string dbf = read_bytes(dir / "small.dbf"), fpt = read_bytes(dir / "small.fpt");
    // 512 bytes of header plus five blocks of 64; each text of 6 bytes with its 8 bytes of block
    // header fits in one.
    ASSERT_EQ(fpt.size(), 13u * 64);
    c.damage(dbf, fpt);
    write_bytes(dir / "small.dbf", dbf);
    write_bytes(dir / "small.fpt", fpt);
    Table t = must(Table::open(dir.path(), "small", Share::Exclusive));
    ASSERT_TRUE(t.go_to(2).ok());
    auto m = t.read_memo("m");
    // The size is evaluated only when the assertion fails, that is, when there is a value to
    // measure.
    ASSERT_FALSE(m.ok()) << m.value().size() << " bytes read";
    EXPECT_EQ(m.message().rfind("Il file small.fpt è danneggiato", 0), 0u) << m.message();
    EXPECT_EQ(t.text("m"), "");
    ASSERT_TRUE(t.go_to(3).ok());
    EXPECT_EQ(*t.read_memo("m"), "memo 2");
  }
}

// A damaged next-free block in the memo header: a new text goes at the end of the file,
// which grows by the text's blocks alone, and the header follows it.
TEST(XbaseDamage, AMemoIsWrittenAtTheEndOfTheFileWhateverTheHeaderSays) {
  // Two values beyond the file, one inside blocks already in use and one in the header. Followed
  // as they stand, the first would place the text about 137 GB into the file and 9 would overwrite
  // the memo of row 2.
  for (uint32_t next_free : {0x7FFFFFF0u, 100000u, 9u, 0u}) {
    SCOPED_TRACE("next free block " + std::to_string(next_free));
    TempDir dir;
    make_small(dir.path());
    std::string fpt = read_bytes(dir / "small.fpt");
    set_be32(fpt, 0, next_free);
    write_bytes(dir / "small.fpt", fpt);
    {
      Table t = must(Table::open(dir.path(), "small", Share::Exclusive));
      ASSERT_TRUE(t.append({{"c", std::string("nuova")}, {"m", std::string("testo nuovo")}}).ok());
      EXPECT_EQ(*t.read_memo("m"), "testo nuovo");
    }
    // The 11 bytes of new text and their 8-byte block header take one block, number 13, so the
    // file is 14 blocks long and the header must now say 14.
    ASSERT_EQ(fs::file_size(dir / "small.fpt"), 14u * 64);
    const std::string now = read_bytes(dir / "small.fpt");
    // The length is given because the literal begins with zero bytes and would otherwise be read
    // as empty.
    EXPECT_EQ(now.substr(0, 4), std::string("\0\0\0\x0e", 4));
    Table t = must(Table::open(dir.path(), "small", Share::Exclusive));
    // The older memos are read again too, since a write placed by the damaged header could have
    // landed on them.
    for (uint32_t r = 1; r <= 6; ++r) {
      ASSERT_TRUE(t.go_to(r).ok());
      auto m = t.read_memo("m");
      ASSERT_TRUE(m.ok()) << m.message();
      EXPECT_EQ(*m, r == 6 ? "testo nuovo" : "memo " + std::to_string(r - 1));
    }
  }
}

TEST(XbaseDamage, RandomByteFlipsNeverCrash) {
  TempDir base;
  make_small(base.path());
  const std::string files[] = {"small.dbf", "small.fpt", "small.cdx"};
  std::string orig[3];
  for (int i = 0; i < 3; ++i) orig[i] = read_bytes(base / files[i]);
  // The fixed seed makes a failing iteration repeatable. Each iteration starts from the original
  // bytes in a new folder, so damage does not add up.
  std::mt19937 rng(20240601);
  int opened = 0;
  for (int iter = 0; iter < 400; ++iter) {
    TempDir dir;
    int which = static_cast<int>(rng() % 3);
    for (int i = 0; i < 3; ++i) {
      std::string bytes = orig[i];
      if (i == which) {
        int flips = 1 + static_cast<int>(rng() % 6);
        for (int f = 0; f < flips; ++f) {
          // headers are where damage matters most: aim there half of the time
          size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 64) : rng() % bytes.size();
          // The new byte may equal the old one, so an iteration can leave the file unchanged.
          bytes[at] = static_cast<char>(rng());
        }
        // One time in eight the file is also cut, to a length below its present one and possibly
        // to zero.
        if (rng() % 8 == 0) bytes.resize(rng() % bytes.size());
      }
      write_bytes(dir / files[i], bytes);
    }
    auto t = Table::open(dir.path(), "small", Share::Exclusive);
    if (!t.ok()) {
      EXPECT_FALSE(t.message().empty());
      continue;
    }
    ++opened;
    // The values are thrown away: what counts is that each call returns and that the walk reaches
    // the end.
    for (t->go_top(); !t->eof(); t->skip()) {
      for (const auto& f : t->structure()) {
        (void)t->value(f.name);
        (void)t->text(f.name);
      }
      (void)t->read_memo("m");
    }
    for (const auto& tag : t->tags()) {
      // A tag too damaged to follow may be refused; the others are still tried.
      if (!t->set_order(tag.name).ok()) continue;
      (void)t->seek("R");
      for (t->go_bottom(); !t->eof() && !t->bof(); t->skip(-1)) (void)t->key();
    }
    (void)t->set_order("");
    (void)t->append({{"c", std::string("nuova")}, {"m", std::string("testo")}});
    (void)t->pack();
    (void)t->close();
  }
  // Without at least one successful open, the loop would have tested refusals alone and none of
  // the reads and writes above.
  EXPECT_GT(opened, 0);
}

}  // namespace
