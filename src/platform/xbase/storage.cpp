// The two homes of a table's rows: its files (.dbf, .fpt, .cdx) or memory.
//
// File backend invariants
// - The .dbf is written with positioned writes only. An operation's new records and the
//   EOF byte go past the counted records, and memo texts to fresh blocks at the end of
//   the .fpt (never over a text in use); both are synced, with the journal, before the
//   header's record count, the .fpt's next-free block and the changed records overwrite
//   their old bytes (see journal.h). So the count never covers a record, nor a record a
//   memo text, that a power cut can take away; bytes past the counted records are
//   ignored on open.
// - pack() writes the new .dbf beside the old one, syncs and locks it, renames it over
//   the old one and syncs the folder: a crash leaves the old or the new table. The .fpt
//   is left as it is, so every memo pointer of either table stays valid.
// - The .dbf carries the lock (flock) for the three files and the journal.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/clock.h"
#include "platform/xbase/detail.h"
#include "platform/xbase/journal.h"

namespace xbase::detail {

namespace fs = std::filesystem;
using platform::fail;
using platform::Result;
using platform::Status;

namespace {

int g_lock_timeout_ms = 5000;

// Reading through unsigned char keeps bytes above 0x7F from turning negative, and the top byte is
// widened before its shift because it would reach the sign bit of an int. The bytes 2C 01 00 00
// give 300.
uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
// The .fpt stores its numbers high byte first, unlike the .dbf; mixing up the two families of
// helpers would misread block numbers and text lengths.
uint32_t be32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (static_cast<uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
void put_le32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_le16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void put_be32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

std::string damaged(const std::string& file, const std::string& why) {
  return "Il file " + file + " è danneggiato: " + why;
}

// Takes errno as it stands, so it has to follow the failed call directly.
std::string sys_error(const std::string& what, const std::string& file) {
  return "Impossibile " + what + " il file " + file + ": " + std::strerror(errno);
}

ssize_t pread_all(int fd, char* data, size_t n, off_t off) { return io_pread(fd, data, n, off); }

// The header's update date (bytes 1..3) and record count (bytes 4..7).
void put_date_count(char* p, uint32_t count) {
  platform::LocalDateTime t = platform::now();
  // p stands for header byte 1, so the count lands at byte 4 and seven bytes are filled in all.
  // The year 2024 is stored as 124; a year that does not fit one byte is clamped to 0 or 255.
  int y = t.year - 1900;
  p[0] = static_cast<char>(y < 0 ? 0 : y > 255 ? 255 : y);
  p[1] = static_cast<char>(t.month);
  p[2] = static_cast<char>(t.day);
  put_le32(p + 3, count);
}

// Sole owner of a descriptor: a move leaves -1 behind, so it is closed once. For the .dbf, closing
// also gives up the flock taken on it.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) { reset(); fd = o.fd; o.fd = -1; }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int release() { int f = fd; fd = -1; return f; }
};

// Opens `path` and takes the lock, retrying a lock held elsewhere for the lock timeout.
// A file replaced while we waited (a pack by another process) is opened again.
Result<Fd> open_locked(const fs::path& path, int flags, Share share, bool& read_only) {
  const std::string file = path.filename().string();
  // Taken once, outside both loops, so that reopening a replaced file does not start the wait
  // afresh. With a timeout of 0 the lock is tried once and then reported as in use.
  auto start = std::chrono::steady_clock::now();
  read_only = false;
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    // A file that may not be written is opened for reading instead, and the caller learns of it
    // through read_only. With O_CREAT there is no such fallback, so create_files() gets a writable
    // descriptor or an error.
    if (fd < 0 && (errno == EACCES || errno == EROFS) && (flags & O_ACCMODE) == O_RDWR && !(flags & O_CREAT)) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      read_only = fd >= 0;
    }
    if (fd < 0) {
      if (errno == ENOENT) return fail("Il file " + file + " non esiste");
      return fail(sys_error("aprire", file));
    }
    // Closes the descriptor on each error return and before each new round of the outer loop,
    // which drops the lock on a file that has been replaced.
    Fd guard(fd);
    int op = share == Share::Exclusive ? LOCK_EX : LOCK_SH;
    for (;;) {
      // flock() has no timeout of its own, so the lock is asked for without blocking and tried
      // again every 20 ms.
      if (::flock(fd, op | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return fail(sys_error("bloccare", file));
      auto waited = std::chrono::steady_clock::now() - start;
      if (waited >= std::chrono::milliseconds(g_lock_timeout_ms))
        return fail("Il file " + file + " è in uso da un altro programma");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The lock belongs to the open file, not to its name. After another process has renamed a new
    // table into place, this descriptor may hold a lock on a file the path no longer leads to;
    // equal inode and device numbers show that the path still names the locked file.
    struct stat a {}, b {};
    if (::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
      return guard;
    // Replaced under us: try again on the new file.
  }
}

constexpr uint32_t kMemoBlock = 64;
constexpr uint64_t kMemoHeader = 512;       // the .fpt header, before any text
constexpr int kChunk = 512;                 // records per read-ahead chunk
constexpr size_t kEarlyWrite = 1u << 20;    // held appends written ahead past this many bytes

class FileStorage final : public Storage {
 public:
  FileStorage(Fd dbf, fs::path dbf_path, const DbfHeader& h, bool read_only)
      : dbf_(std::move(dbf)), dbf_path_(std::move(dbf_path)), hlen_(h.header_length),
        rlen_(h.record_length), count_(h.count), disk_count_(h.count), flags_(h.flags), read_only_(read_only) {
    file_ = dbf_path_.filename().string();
    struct stat st {};
    if (::fstat(dbf_.fd, &st) == 0) dbf_size_ = static_cast<uint64_t>(st.st_size);
  }

  // Takes over the memo descriptor and learns from the file what write_memo() needs to place new
  // texts: its size, the next free block and the block size. FileStorage works without this call,
  // but then both memo methods refuse.
  Status attach_memo(Fd fpt, fs::path path, bool read_only) {
    fpt_ = std::move(fpt);
    fpt_path_ = std::move(path);
    fpt_file_ = fpt_path_.filename().string();
    fpt_read_only_ = read_only;
    char head[8];
    struct stat st {};
    if (::fstat(fpt_.fd, &st) != 0) return fail(sys_error("leggere", fpt_file_));
    fpt_size_ = static_cast<uint64_t>(st.st_size);
    if (pread_all(fpt_.fd, head, 8, 0) != 8) return fail(damaged(fpt_file_, "intestazione incompleta"));
    next_free_ = be32(head);
    // The block size is a big-endian pair at bytes 6 and 7: 00 40 means 64. Zero is refused below
    // because block counts are divided by it.
    block_ = static_cast<uint16_t>((static_cast<unsigned char>(head[6]) << 8) | static_cast<unsigned char>(head[7]));
    if (block_ == 0) return fail(damaged(fpt_file_, "dimensione dei blocchi nulla"));
    return {};
  }

  uint32_t count() const override { return count_; }

  Status read(uint32_t first, uint32_t n, char* out) const override {
    if (n == 0) return {};
    if (first < 1 || first + n - 1 > count_) return fail(damaged(file_, "record fuori dal file"));
    // While an operation holds changes that touch the range or any older record, a single bulk
    // read would return old bytes, so each record is looked up on its own.
    if (op_ && (first + n - 1 > held_from_ - 1 || !held_writes_.empty())) {
      // Records held by the operation come from memory.
      for (uint32_t i = 0; i < n; ++i)
        if (auto st = read_one(first + i, out + static_cast<size_t>(i) * rlen_); !st.ok()) return st;
      return {};
    }
    if (n == 1) return read_one(first, out);
    if (!load(first, n, out)) return fail(sys_error("leggere", file_));
    return {};
  }

  // Nothing reaches the disk here. A record from held_from_ on is patched inside held_; an older
  // one is kept whole in held_writes_, where a second change replaces the first. begin() must have
  // set held_from_ before, as it is the base of the index into held_.
  Status write(uint32_t recno, const char* record) override {
    if (auto st = writable(); !st.ok()) return st;
    if (recno >= held_from_) {
      std::memcpy(held_.data() + static_cast<size_t>(recno - held_from_) * rlen_, record, rlen_);
    } else {
      held_writes_[recno].assign(record, rlen_);
    }
    if (recno >= cache_first_ && recno < cache_first_ + cache_n_)
      std::memcpy(cache_.data() + static_cast<size_t>(recno - cache_first_) * rlen_, record, rlen_);
    return {};
  }

  Status append(const char* record) override {
    if (auto st = writable(); !st.ok()) return st;
    held_.append(record, rlen_);
    // Raised before the early write, so the new record is already counted if that write fails;
    // rollback() sets the count back.
    ++count_;
    // Bounds the memory of a long run of appends. With 100-byte records, the 10486th append brings
    // held_ to 1048600 bytes and sends it to disk.
    if (held_.size() >= kEarlyWrite) return write_ahead();
    return {};
  }

  Result<std::string> read_memo(uint32_t block) const override {
    if (fpt_.fd < 0) return fail("Il file " + file_ + " non ha un file memo");
    if (!memo_held_.empty() && block >= memo_from_) {
      uint64_t at = static_cast<uint64_t>(block - memo_from_) * block_;
      if (at + 8 <= memo_held_.size()) {
        uint64_t len = be32(memo_held_.data() + at + 4);
        if (at + 8 + len <= memo_held_.size()) return memo_held_.substr(at + 8, len);
      }
    }
    // A text lies after the file header and before both the end of the file and the first
    // block the header calls free: a damaged pointer or length reads as damage, never as
    // a text of whatever size.
    const uint64_t off = static_cast<uint64_t>(block) * block_;
    const uint64_t end = std::min(fpt_size_, used_blocks() * block_);
    if (off < kMemoHeader || off + 8 > end)
      return fail(damaged(fpt_file_, "il blocco " + std::to_string(block) + " è fuori dal file"));
    char head[8];
    if (pread_all(fpt_.fd, head, 8, static_cast<off_t>(off)) != 8) return fail(sys_error("leggere", fpt_file_));
    const uint64_t len = be32(head + 4);
    if (off + 8 + len > end)
      return fail(damaged(fpt_file_, "il testo del blocco " + std::to_string(block) + " esce dal file"));
    std::string out(len, '\0');
    if (pread_all(fpt_.fd, out.data(), len, static_cast<off_t>(off + 8)) != static_cast<ssize_t>(len))
      return fail(sys_error("leggere", fpt_file_));
    return out;
  }

  Result<uint32_t> write_memo(std::string_view bytes) override {
    if (fpt_.fd < 0) return fail("Il file " + file_ + " non ha un file memo");
    if (fpt_read_only_) return fail("Il file " + fpt_file_ + " è di sola lettura");
    if (memo_held_.empty()) {
      // At the end of the file, whatever the header says: a lower next-free would write
      // over texts in use, a higher one (damage) would leave a hole of any size before
      // the text. The header's next-free follows the texts written.
      memo_from_block_ = (std::max<uint64_t>(fpt_size_, kMemoHeader) + block_ - 1) / block_;
      memo_from_ = static_cast<uint32_t>(std::min<uint64_t>(memo_from_block_, 0xFFFFFFFFull));
    }
    uint64_t block = memo_from_block_ + memo_held_.size() / block_;
    uint64_t blocks = (bytes.size() + 8 + block_ - 1) / block_;
    if (block + blocks > 0xFFFFFFFFull) return fail("Il file " + fpt_file_ + " è pieno");
    size_t at = memo_held_.size();
    memo_held_.resize(at + blocks * block_, '\0');
    put_be32(memo_held_.data() + at, 1);
    put_be32(memo_held_.data() + at + 4, static_cast<uint32_t>(bytes.size()));
    std::memcpy(memo_held_.data() + at + 8, bytes.data(), bytes.size());
    return static_cast<uint32_t>(block);
  }

  Status rewrite(std::string records, uint32_t n) override {
    if (auto st = writable(); !st.ok()) return st;
    std::string header(hlen_, '\0');
    if (pread_all(dbf_.fd, header.data(), hlen_, 0) != hlen_) return fail(sys_error("leggere", file_));
    put_date_count(header.data() + 1, n);
    fs::path tmp = dbf_path_;
    tmp += ".tmp";
    const std::string tmp_file = tmp.filename().string();
    Fd fd(io_create(tmp, O_RDWR | O_TRUNC));
    if (fd.fd < 0) return fail(io_error("creare", tmp_file));
    // Locked before it has a name others look for, so the lock passes with the rename.
    if (::flock(fd.fd, (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      std::string msg = sys_error("bloccare", tmp_file);
      (void)io_remove(tmp);
      return fail(msg);
    }
    records += '\x1A';
    std::string msg;
    std::string failed;
    // The new table is on the disk before its name replaces the old one's, and the
    // folder after: only then has the rewrite happened for good.
    if (!io_pwrite(fd.fd, header.data(), header.size(), 0, file_) ||
        !io_pwrite(fd.fd, records.data(), records.size(), hlen_, file_) || !io_sync(fd.fd, file_))
      msg = io_error("scrivere", file_);
    else if (!io_rename(tmp, dbf_path_))
      msg = io_error("sostituire", file_);
    if (!msg.empty()) {
      (void)io_remove(tmp);
      return fail(msg);
    }
    dbf_ = std::move(fd);
    count_ = disk_count_ = n;
    dbf_size_ = hlen_ + static_cast<uint64_t>(n) * rlen_ + 1;
    cache_n_ = 0;
    (void)io_sync_all({SyncItem{-1, file_, dbf_path_.parent_path()}}, failed);
    return {};
  }

  Status zap() override {
    if (auto st = writable(); !st.ok()) return st;
    char head[7], old_head[7];
    if (pread_all(dbf_.fd, old_head, 7, 1) != 7) return fail(sys_error("leggere", file_));
    put_date_count(head, 0);
    // The count first, on the disk before anything it counted goes: from then on the
    // table is empty whatever follows, and no row points at a memo text cut away.
    if (!io_pwrite(dbf_.fd, head, 7, 1, file_)) return fail(io_error("scrivere", file_));
    if (!io_sync(dbf_.fd, file_)) {
      std::string msg = io_error("scrivere", file_);
      (void)io_pwrite(dbf_.fd, old_head, 7, 1, file_);
      return fail(msg);
    }
    count_ = disk_count_ = 0;
    cache_n_ = 0;
    char eof = '\x1A';
    if (!io_truncate(dbf_.fd, hlen_, file_) || !io_pwrite(dbf_.fd, &eof, 1, hlen_, file_))
      return fail(io_error("scrivere", file_));
    dbf_size_ = hlen_ + 1u;
    std::vector<SyncItem> items{SyncItem{dbf_.fd, file_, {}}};
    if (fpt_.fd >= 0 && !fpt_read_only_) {
      char fh[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      put_be32(fh, 512 / block_ + (512 % block_ ? 1 : 0));
      fh[6] = static_cast<char>(block_ >> 8);
      fh[7] = static_cast<char>(block_ & 0xFF);
      uint64_t keep = std::max<uint64_t>(512, static_cast<uint64_t>(be32(fh)) * block_);
      if (!io_pwrite(fpt_.fd, fh, 8, 0, fpt_file_) || !io_truncate(fpt_.fd, static_cast<off_t>(keep), fpt_file_))
        return fail(io_error("scrivere", fpt_file_));
      next_free_ = be32(fh);
      fpt_size_ = keep;
      items.push_back(SyncItem{fpt_.fd, fpt_file_, {}});
    }
    std::string failed;
    if (!io_sync_all(items, failed)) return fail(io_error("scrivere", failed));
    return {};
  }

  void begin() override {
    op_ = true;
    held_from_ = count_ + 1;
    begin_count_ = count_;
    begin_size_ = dbf_size_;
    begin_next_free_ = next_free_;
    begin_fpt_size_ = fpt_size_;
    ahead_ = 0;
  }

  Status prepare(Journal& j) override {
    if (!op_) return {};
    // A rollback cuts the table back to its counted records and their end mark; bytes an
    // interrupted append left past them are nobody's.
    const uint64_t records_end = static_cast<uint64_t>(offset_of(begin_count_ + 1));
    const uint64_t dbf_end = std::min<uint64_t>(begin_size_, records_end + 1);
    j.set_file(JFile::Dbf, dbf_.fd, file_, dbf_end);
    j.set_file(JFile::Fpt, fpt_read_only_ ? -1 : fpt_.fd, fpt_file_, begin_fpt_size_);
    j.set_table(dbf_end == records_end + 1 ? static_cast<int64_t>(records_end) : -1);
    if (ahead_ > 0) j.appended(JFile::Dbf);
    // Memo texts go past the end of the .fpt, new records past the counted ones.
    if (memo_dirty_ || !memo_held_.empty()) j.appended(JFile::Fpt);
    if (auto st2 = write_memos(); !st2.ok()) return st2;
    const bool grew = !held_.empty() || ahead_ > 0;
    if (!held_.empty()) j.appended(JFile::Dbf);
    if (auto st2 = write_ahead(); !st2.ok()) return st2;
    for (const auto& [recno, bytes] : held_writes_) {
      if (recno <= begin_count_) {
        if (auto st2 = j.overwrite(JFile::Dbf, static_cast<uint64_t>(offset_of(recno)), bytes); !st2.ok()) return st2;
        continue;
      }
      // A record written ahead in this operation and changed since: still past the count.
      if (!io_pwrite(dbf_.fd, bytes.data(), rlen_, offset_of(recno), file_)) return fail(io_error("scrivere", file_));
      j.appended(JFile::Dbf);
    }
    if (memo_dirty_) {
      std::string head(4, '\0');
      put_be32(head.data(), next_free_pending_);
      if (auto st2 = j.overwrite(JFile::Fpt, 0, std::move(head)); !st2.ok()) return st2;
    }
    if (grew || !held_writes_.empty()) {
      std::string head(7, '\0');
      put_date_count(head.data(), count_);
      if (auto st2 = j.overwrite(JFile::Dbf, 1, std::move(head)); !st2.ok()) return st2;
    }
    return {};
  }

  void applied() override {
    if (memo_dirty_) next_free_ = next_free_pending_;
    memo_dirty_ = false;
    disk_count_ = count_;
    // Records read ahead during the operation came from the file as it was before it.
    for (const auto& [recno, bytes] : held_writes_)
      if (recno >= cache_first_ && recno < cache_first_ + cache_n_)
        std::memcpy(cache_.data() + static_cast<size_t>(recno - cache_first_) * rlen_, bytes.data(), rlen_);
    held_writes_.clear();
    held_from_ = count_ + 1;
  }

  void finish() override { op_ = false; }

  void rollback() override {
    if (!op_) return;
    count_ = disk_count_ = begin_count_;
    next_free_ = begin_next_free_;
    struct stat st {};
    dbf_size_ = ::fstat(dbf_.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : begin_size_;
    fpt_size_ = fpt_.fd >= 0 && ::fstat(fpt_.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : begin_fpt_size_;
    held_.clear();
    held_writes_.clear();
    memo_held_.clear();
    memo_dirty_ = false;
    cache_n_ = 0;
    op_ = false;
  }

  // Changes bit 0 of header byte 28 and keeps the others, so flags 02 become 03 when it is
  // switched on. A read-only table reports success unchanged, and an unchanged value costs no
  // write.
  Status set_index_flag(bool on) override {
    if (read_only_) return {};
    uint8_t want = static_cast<uint8_t>(on ? flags_ | 0x01 : flags_ & ~0x01);
    if (want == flags_) return {};
    char b = static_cast<char>(want);
    if (!io_pwrite(dbf_.fd, &b, 1, 28, file_)) return fail(io_error("scrivere", file_));
    flags_ = want;
    return {};
  }

  FileState state() const override {
    FileState s;
    // The count of the disk, not count_, so appends still held in memory do not show in the state.
    s.count = disk_count_;
    struct stat st {};
    if (::fstat(dbf_.fd, &st) == 0) {
      s.size = static_cast<uint64_t>(st.st_size);
      s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
  }

  // Reads the header afresh, so it also sees a count that another process has written. If the read
  // fails, the last known count is returned and no error is raised.
  uint32_t disk_count() const override {
    char b[4];
    if (pread_all(dbf_.fd, b, 4, 4) != 4) return disk_count_;
    return le32(b);
  }

  // Takes over a count the caller has established. The cache is dropped because its records may be
  // out of date, and the memo size and next-free block are read again because write_memo() places
  // new texts by them.
  void reload(uint32_t count) override {
    count_ = disk_count_ = count;
    cache_n_ = 0;
    struct stat st {};
    if (::fstat(dbf_.fd, &st) == 0) dbf_size_ = static_cast<uint64_t>(st.st_size);
    if (fpt_.fd >= 0 && ::fstat(fpt_.fd, &st) == 0) {
      fpt_size_ = static_cast<uint64_t>(st.st_size);
      char head[4];
      if (pread_all(fpt_.fd, head, 4, 0) == 4) next_free_ = be32(head);
    }
  }

  Status close() override {
    if (op_) rollback();
    dbf_.reset();
    fpt_.reset();
    return {};
  }

  // Tells rewrite() which kind of lock to put on the new file; it does not change the lock already
  // held.
  void set_exclusive(bool e) { exclusive_ = e; }

  Status hold_alone() override {
    if (exclusive_) return {};
    // A lock converts by being let go and taken anew: a refused exclusive lock may have
    // cost the shared one, which is taken back (others hold shared locks only, so it is
    // granted at once).
    if (::flock(dbf_.fd, LOCK_EX | LOCK_NB) == 0) return {};
    const std::string msg = errno == EWOULDBLOCK
                                ? "Il file " + file_ + " è aperto anche da un altro programma o da un'altra "
                                  "finestra: per comprimerlo occorre averlo in uso esclusivo"
                                : sys_error("bloccare", file_);
    (void)::flock(dbf_.fd, LOCK_SH | LOCK_NB);
    return fail(msg);
  }
  void share_again() override {
    if (!exclusive_) (void)::flock(dbf_.fd, LOCK_SH | LOCK_NB);
  }

 private:
  // Blocks in use: the header's next-free, or further once this operation's texts went
  // to the file ahead of the header.
  uint64_t used_blocks() const {
    return std::max<uint64_t>(next_free_, memo_dirty_ ? next_free_pending_ : 0);
  }
  Status writable() const {
    if (read_only_) return fail("Il file " + file_ + " è di sola lettura");
    if (dbf_.fd < 0) return fail("Il file " + file_ + " è chiuso");
    return {};
  }
  off_t offset_of(uint32_t recno) const {
    return static_cast<off_t>(hlen_ + static_cast<uint64_t>(recno - 1) * rlen_);
  }
  bool load(uint32_t first, uint32_t n, char* out) const {
    size_t bytes = static_cast<size_t>(n) * rlen_;
    return pread_all(dbf_.fd, out, bytes, offset_of(first)) == static_cast<ssize_t>(bytes);
  }

  Status read_one(uint32_t r, char* out) const {
    // Held data comes before cache and disk, because the disk does not have it yet. Appends
    // already written ahead lie below held_from_ and are read from the file like older records.
    if (op_) {
      if (r >= held_from_) {
        std::memcpy(out, held_.data() + static_cast<size_t>(r - held_from_) * rlen_, rlen_);
        return {};
      }
      auto it = held_writes_.find(r);
      if (it != held_writes_.end()) {
        std::memcpy(out, it->second.data(), rlen_);
        return {};
      }
    }
    if (r < cache_first_ || r >= cache_first_ + cache_n_) {
      // Read ahead only when the reads go forward from the cached records (a scan); a seek
      // reads its one record.
      uint32_t on_disk = op_ ? held_from_ - 1 : count_;
      // During an operation the read-ahead stops at held_from_ - 1, because count_ includes
      // appends that are not in the file. With records 1 to 512 cached, asking for 513 loads up to
      // 512 more, while asking for 900 loads just that one. Record 1 counts as the start of a
      // scan.
      bool forward = r == cache_first_ + cache_n_ || r == 1;
      uint32_t m = forward ? std::min<uint32_t>(kChunk, on_disk - r + 1) : 1;
      cache_.resize(static_cast<size_t>(m) * rlen_);
      if (!load(r, m, cache_.data())) {
        // The buffer has already been resized and perhaps partly filled, so it must not pass for
        // cached records.
        cache_n_ = 0;
        return fail(sys_error("leggere", file_));
      }
      cache_first_ = r;
      cache_n_ = m;
    }
    std::memcpy(out, cache_.data() + static_cast<size_t>(r - cache_first_) * rlen_, rlen_);
    return {};
  }

  // Memo texts and the appends held so far go past the counted records and the memo
  // header's next free block, where nothing points at them yet.
  Status write_ahead() {
    if (auto st = write_memos(); !st.ok()) return st;
    if (held_.empty()) return {};
    held_ += '\x1A';
    bool ok = io_pwrite(dbf_.fd, held_.data(), held_.size(), offset_of(held_from_), file_);
    held_.pop_back();
    if (!ok) return fail(io_error("scrivere", file_));
    uint64_t end = static_cast<uint64_t>(offset_of(held_from_)) + held_.size() + 1;
    dbf_size_ = std::max(dbf_size_, end);
    uint32_t n = static_cast<uint32_t>(held_.size() / rlen_);
    if (cache_n_ && cache_first_ + cache_n_ > held_from_) cache_n_ = 0;
    held_from_ += n;
    ahead_ += n;
    held_.clear();
    return {};
  }

  Status write_memos() {
    if (!memo_held_.empty()) {
      uint64_t at = memo_from_block_ * block_;
      if (!io_pwrite(fpt_.fd, memo_held_.data(), memo_held_.size(), static_cast<off_t>(at), fpt_file_))
        return fail(io_error("scrivere", fpt_file_));
      fpt_size_ = std::max<uint64_t>(fpt_size_, at + memo_held_.size());
      next_free_pending_ = static_cast<uint32_t>(memo_from_block_ + memo_held_.size() / block_);
      memo_held_.clear();
      memo_dirty_ = true;
    }
    return {};
  }

  Fd dbf_, fpt_;
  fs::path dbf_path_, fpt_path_;
  std::string file_, fpt_file_;
  uint16_t hlen_, rlen_;
  // count_ is what callers see, held appends included; disk_count_ is what was last written to the
  // header or taken from it.
  uint32_t count_, disk_count_;
  uint8_t flags_;
  bool read_only_ = false, fpt_read_only_ = false, exclusive_ = false;
  uint16_t block_ = kMemoBlock;
  uint32_t next_free_ = 8;
  uint64_t fpt_size_ = 0, dbf_size_ = 0;
  // Records cache_first_ up to cache_first_ + cache_n_ - 1 as one block; cache_n_ 0 means that
  // nothing is cached. Mutable because the const read methods fill it.
  mutable std::string cache_;
  mutable uint32_t cache_first_ = 0, cache_n_ = 0;

  // The operation under way.
  bool op_ = false;
  uint32_t held_from_ = 1;                       // first record held in held_
  std::string held_;                             // appended records not yet written
  std::map<uint32_t, std::string> held_writes_;  // changed records not yet written
  uint32_t ahead_ = 0;                           // appends written ahead of the count
  std::string memo_held_;                        // memo blocks not yet written
  uint64_t memo_from_block_ = 0;
  uint32_t memo_from_ = 0;
  uint32_t next_free_pending_ = 0;
  bool memo_dirty_ = false;
  uint32_t begin_count_ = 0, begin_next_free_ = 0;
  uint64_t begin_size_ = 0, begin_fpt_size_ = 0;
};

// Keeps the rows end to end in one string, record r at (r - 1) * rlen_, and changes them at once
// without holding anything back. A memo's block number is its place in memos_ counted from 1, so 0
// names no text, as in the files.
class MemoryStorage final : public Storage {
 public:
  MemoryStorage(std::string name, uint16_t rlen) : name_(std::move(name)), rlen_(rlen) {}
  uint32_t count() const override { return count_; }
  Status read(uint32_t first, uint32_t n, char* out) const override {
    if (first < 1 || first + n - 1 > count_) return fail("Record fuori dalla tabella " + name_);
    std::memcpy(out, rows_.data() + static_cast<size_t>(first - 1) * rlen_, static_cast<size_t>(n) * rlen_);
    return {};
  }
  Status write(uint32_t recno, const char* record) override {
    // There is no range check: recno must lie between 1 and count_.
    std::memcpy(rows_.data() + static_cast<size_t>(recno - 1) * rlen_, record, rlen_);
    return {};
  }
  Status append(const char* record) override {
    rows_.append(record, rlen_);
    ++count_;
    return {};
  }
  Result<std::string> read_memo(uint32_t block) const override {
    if (block == 0 || block > memos_.size()) return fail("Memo inesistente nella tabella " + name_);
    return memos_[block - 1];
  }
  Result<uint32_t> write_memo(std::string_view bytes) override {
    memos_.emplace_back(bytes);
    return static_cast<uint32_t>(memos_.size());
  }
  Status rewrite(std::string records, uint32_t n) override {
    // memos_ is left alone, so the memo numbers inside the remaining rows keep their meaning.
    rows_ = std::move(records);
    count_ = n;
    return {};
  }
  Status zap() override {
    rows_.clear();
    memos_.clear();
    count_ = 0;
    return {};
  }
  Status close() override { return {}; }

 private:
  std::string name_;
  uint16_t rlen_;
  uint32_t count_ = 0;
  std::string rows_;
  std::vector<std::string> memos_;
};

bool has_memo(const std::vector<FieldSlot>& fields) {
  for (const auto& f : fields)
    if (f.type == 'M') return true;
  return false;
}

// Removes the files of `dir` named `file_lower` in any letter case except `keep`.
Status remove_variants(const fs::path& dir, const std::string& file_lower, const fs::path& keep) {
  std::error_code ec;
  // Only the entry's name is folded here, so file_lower must already be in lower case. An empty
  // `keep` equals no entry, and then every variant goes. The first file that cannot be removed
  // ends the search with an error.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string n = entry.path().filename().string();
    if (lower_ascii(n) != file_lower || entry.path() == keep) continue;
    std::error_code rec;
    fs::remove(entry.path(), rec);
    if (rec) return fail("Impossibile cancellare il file " + n + ": " + rec.message());
  }
  return {};
}

}  // namespace

void set_lock_timeout(int ms) { g_lock_timeout_ms = ms < 0 ? 0 : ms; }
int lock_timeout() { return g_lock_timeout_ms; }

std::string encode_header(const std::vector<FieldSlot>& fields, uint32_t count, uint8_t flags,
                          uint16_t record_length) {
  // One field gives 32 + 32 + 1 + 263 = 328 bytes; the tail after the field list stays zero.
  size_t hlen = 32 + 32 * fields.size() + 1 + 263;
  std::string h(hlen, '\0');
  h[0] = 0x30;
  put_date_count(h.data() + 1, count);
  put_le16(h.data() + 8, static_cast<uint16_t>(hlen));
  put_le16(h.data() + 10, record_length);
  h[28] = static_cast<char>(flags);
  h[29] = 0x03;
  for (size_t i = 0; i < fields.size(); ++i) {
    char* d = h.data() + 32 + 32 * i;
    const FieldSlot& f = fields[i];
    // At most 10 of the 11 name bytes are filled, so a zero always ends the name for the reader.
    std::memcpy(d, f.name.data(), std::min<size_t>(10, f.name.size()));
    d[11] = f.type;
    put_le32(d + 12, static_cast<uint32_t>(f.offset));
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
  }
  h[32 + 32 * fields.size()] = 0x0D;
  return h;
}

// `b` has to hold the whole header, while file_size is that of the complete file and serves to
// check the declared row count.
Result<DbfHeader> decode_header(std::string_view b, uint64_t file_size, const std::string& file) {
  if (b.size() < 32) return fail(damaged(file, "intestazione incompleta"));
  DbfHeader h;
  h.version = static_cast<uint8_t>(b[0]);
  switch (h.version) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x83: case 0x8B: case 0xF5: break;
    default: return fail("Il file " + file + " non è una tabella in un formato riconosciuto");
  }
  h.count = le32(b.data() + 4);
  h.header_length = le16(b.data() + 8);
  h.record_length = le16(b.data() + 10);
  h.flags = static_cast<uint8_t>(b[28]);
  h.code_page = static_cast<uint8_t>(b[29]);
  // The smallest header has the 32 fixed bytes, one 32-byte descriptor and the end byte, which
  // makes 65. The upper limit keeps the reads in the loop below inside `b`.
  if (h.header_length < 33 + 32 || h.header_length > b.size())
    return fail(damaged(file, "lunghezza dell'intestazione impossibile"));
  if (h.record_length < 2) return fail(damaged(file, "lunghezza del record impossibile"));
  bool extended = h.version == 0x30 || h.version == 0x31 || h.version == 0x32;
  size_t pos = 32;
  bool terminated = false;
  while (pos < h.header_length) {
    if (b[pos] == 0x0D) { terminated = true; break; }
    if (pos + 32 > h.header_length) break;
    const char* d = b.data() + pos;
    FieldSlot f;
    size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    f.name = upper_ascii(std::string_view(d, n));
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = d[11];
    f.offset = static_cast<int>(le32(d + 12));
    f.width = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    // Byte 18 is read as flags only for the three extended versions; for the others its content is
    // ignored and no field is hidden.
    f.hidden = extended && (d[18] & 0x01) != 0;
    if (f.name.empty()) return fail(damaged(file, "un campo senza nome"));
    for (char c : f.name)
      if (static_cast<unsigned char>(c) < 0x20) return fail(damaged(file, "nome di campo illeggibile"));
    if (f.type < 'A' || f.type > 'Z') return fail(damaged(file, "tipo sconosciuto del campo " + f.name));
    if (f.width == 0) return fail(damaged(file, "il campo " + f.name + " ha lunghezza zero"));
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (!terminated && pos + 32 <= h.header_length) return fail(damaged(file, "elenco dei campi senza fine"));
  if (h.fields.empty()) return fail(damaged(file, "nessun campo"));
  // Offsets from the descriptors when they describe the record; otherwise the fields lie
  // one after the other from byte 1, as every writer lays them out.
  int sum = 1;
  // The sum starts at 1 for the deletion mark at the front of each record. It may be smaller than
  // the record length, but not larger.
  for (const auto& f : h.fields) sum += f.width;
  if (sum > h.record_length) return fail(damaged(file, "i campi non entrano nella lunghezza del record"));
  bool offsets_good = true;
  int expect = 1;
  for (const auto& f : h.fields) {
    // Offsets must rise without overlap and stay inside the record. For widths 10 and 8 in a
    // 19-byte record, 1 and 11 pass; if both are 0 the check fails, and the loop below sets them
    // to 1 and 11.
    if (f.offset < 1 || f.offset + f.width > h.record_length || f.offset < expect) { offsets_good = false; break; }
    expect = f.offset + f.width;
  }
  if (!offsets_good) {
    int off = 1;
    for (auto& f : h.fields) { f.offset = off; off += f.width; }
  }
  // A file longer than needed is accepted, a shorter one refused. With a 328-byte header, 11-byte
  // records and a count of 10, 438 bytes are needed; a file of 400 holds (400 - 328) / 11 = 6
  // whole rows.
  uint64_t need = static_cast<uint64_t>(h.header_length) + static_cast<uint64_t>(h.count) * h.record_length;
  if (need > file_size) {
    uint64_t have = file_size > h.header_length ? (file_size - h.header_length) / h.record_length : 0;
    return fail(damaged(file, "l'intestazione dichiara " + std::to_string(h.count) + " righe ma il file ne contiene " +
                                  std::to_string(have)));
  }
  return h;
}

Result<std::vector<FieldSlot>> layout_of(const Structure& structure, const std::string& file,
                                         uint16_t& record_length) {
  std::vector<FieldSlot> out;
  // Byte 0 of a record is the deletion mark, so a C 10 followed by a date get offsets 1 and 11 and
  // a record length of 19.
  int off = 1;
  if (structure.empty()) return fail("La tabella " + file + " non ha campi");
  for (const Field& in : structure) {
    FieldSlot f;
    f.name = upper_ascii(in.name);
    f.type = static_cast<char>(upper_ascii(std::string(1, in.type))[0]);
    f.width = in.width;
    f.decimals = 0;
    bool name_ok = !f.name.empty() && f.name.size() <= 10 && f.name[0] >= 'A' && f.name[0] <= 'Z';
    for (char c : f.name)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) name_ok = false;
    if (!name_ok) return fail("Nome di campo non valido per la tabella " + file + ": \"" + in.name + "\"");
    for (const auto& g : out)
      if (g.name == f.name) return fail("Il campo " + f.name + " compare due volte nella tabella " + file);
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > 254) return fail("Lunghezza non valida del campo " + f.name + " (C " + std::to_string(in.width) + ") per la tabella " + file);
        break;
      case 'N':
        f.decimals = in.decimals;
        // Decimals need room for the point and one digit before it: N 5 takes at most 3 decimals,
        // and N 1 or N 2 take none.
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
          return fail("Lunghezza non valida del campo " + f.name + " (N " + std::to_string(in.width) + "." +
                      std::to_string(in.decimals) + ") per la tabella " + file);
        break;
      // Dates, logicals and memos have a fixed width, so whatever width the caller gave is
      // replaced.
      case 'D': f.width = 8; break;
      case 'L': f.width = 1; break;
      case 'M': f.width = 4; break;
      default:
        return fail("Tipo non gestito del campo " + f.name + " per la tabella " + file);
    }
    f.offset = off;
    off += f.width;
    out.push_back(std::move(f));
  }
  // `off` is the record length by now, and the header keeps that length in 16 bits.
  if (off > 65535) return fail("I campi della tabella " + file + " superano la lunghezza massima del record");
  // With 2000 fields encode_header() makes 64296 bytes, which still fits the 16-bit header length.
  if (out.size() > 2000) return fail("La tabella " + file + " ha troppi campi");
  record_length = static_cast<uint16_t>(off);
  return out;
}

// An operation cut short by a kill or a power cut left its journal: the files get back
// what it overwrote, before anything reads them. Only a process that holds the table alone
// may do this (`fd` locked exclusively); a table that others hold keeps its journal for
// them. `dropped`: the journal did not describe the files and was set aside unused.
// The journal is made under the table's lower-case name only.
bool journal_exists(const fs::path& dir, const std::string& name) {
  struct stat st {};
  return ::stat(Journal::path_for(dir, name).c_str(), &st) == 0;
}

Status recover_journal(const fs::path& dir, const std::string& name, const fs::path& dbf, int fd, bool& dropped) {
  if (!journal_exists(dir, name)) return {};
  auto fpt = Table::find_file(dir, name + ".fpt");
  auto cdx = Table::find_file(dir, name + ".cdx");
  return Journal::recover(Journal::path_for(dir, name), fd, dbf.filename().string(), fpt ? *fpt : fs::path(),
                          cdx ? *cdx : fs::path(), dropped);
}

Result<OpenedFiles> open_files(const fs::path& dir, const std::string& name, Share share) {
  const std::string dbf_name = name + ".dbf";
  auto found = Table::find_file(dir, dbf_name);
  if (!found) return fail("Il file " + dbf_name + " non esiste");
  bool dropped = false;
  if (share == Share::Shared && journal_exists(dir, name)) {
    // Held alone for the recovery, if nobody else has the table open.
    Fd alone(::open(found->c_str(), O_RDWR | O_CLOEXEC));
    if (alone.fd >= 0 && ::flock(alone.fd, LOCK_EX | LOCK_NB) == 0)
      if (auto st = recover_journal(dir, name, *found, alone.fd, dropped); !st.ok()) return st.error();
  }
  bool read_only = false;
  auto fd = open_locked(*found, O_RDWR, share, read_only);
  if (!fd.ok()) return fd.error();
  if (share == Share::Exclusive && !read_only)
    if (auto st = recover_journal(dir, name, *found, fd->fd, dropped); !st.ok()) return st.error();
  const std::string file = found->filename().string();
  struct stat st {};
  if (::fstat(fd->fd, &st) != 0) return fail(sys_error("leggere", file));
  uint64_t size = static_cast<uint64_t>(st.st_size);
  char head[32];
  if (pread_all(fd->fd, head, 32, 0) != 32) return fail(damaged(file, "intestazione incompleta"));
  uint16_t hlen = le16(head + 8);
  if (hlen > size) return fail(damaged(file, "il file è più corto della sua intestazione"));
  std::string header(hlen < 32 ? 32 : hlen, '\0');
  if (pread_all(fd->fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
    return fail(sys_error("leggere", file));
  auto h = decode_header(header, size, file);
  if (!h.ok()) return h.error();
  OpenedFiles out;
  out.header = *h;
  out.dbf_path = *found;
  auto storage = std::make_unique<FileStorage>(std::move(*fd), *found, *h, read_only);
  storage->set_exclusive(share == Share::Exclusive);
  if (has_memo(h->fields)) {
    auto fpt = Table::find_file(dir, name + ".fpt");
    if (!fpt) return fail("Il file " + name + ".fpt non esiste");
    int mfd = ::open(fpt->c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    bool mro = read_only;
    if (mfd < 0 && !read_only && (errno == EACCES || errno == EROFS)) {
      mfd = ::open(fpt->c_str(), O_RDONLY | O_CLOEXEC);
      mro = true;
    }
    if (mfd < 0) return fail(sys_error("aprire", fpt->filename().string()));
    if (auto st2 = storage->attach_memo(Fd(mfd), *fpt, mro); !st2.ok()) return st2.error();
  }
  auto cdx_found = Table::find_file(dir, name + ".cdx");
  out.journal_dropped = dropped;
  out.cdx_path = cdx_found ? *cdx_found : dir / (name + ".cdx");
  if (cdx_found) {
    out.cdx_writable = !read_only;
    out.cdx_fd = ::open(cdx_found->c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (out.cdx_fd < 0 && !read_only && (errno == EACCES || errno == EROFS)) {
      out.cdx_fd = ::open(cdx_found->c_str(), O_RDONLY | O_CLOEXEC);
      out.cdx_writable = false;
    }
    if (out.cdx_fd < 0) return fail("Impossibile aprire il file indice " + cdx_found->filename().string() + ".");
  }
  out.storage = std::move(storage);
  return out;
}

Result<OpenedFiles> create_files(const fs::path& dir, const std::string& name,
                                 const std::vector<FieldSlot>& fields, uint16_t record_length) {
  const std::string dbf_name = name + ".dbf";
  const fs::path dbf_path = dir / dbf_name;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail("La cartella " + dir.string() + " non esiste");
  // A table of the same name in another letter case is the same table: it goes, but only
  // once nobody else holds it.
  auto old = Table::find_file(dir, dbf_name);
  if (old && *old != dbf_path) {
    bool ro = false;
    auto held = open_locked(*old, O_RDWR, Share::Exclusive, ro);
    if (!held.ok() && held.message().find("in uso") != std::string::npos) return held.error();
  }
  if (auto st = remove_variants(dir, dbf_name, dbf_path); !st.ok()) return st.error();
  bool ro = false;
  auto fd = open_locked(dbf_path, O_RDWR | O_CREAT, Share::Exclusive, ro);
  if (!fd.ok()) return fd.error();
  bool memo = has_memo(fields);
  uint8_t flags = memo ? 0x02 : 0x00;
  std::string header = encode_header(fields, 0, flags, record_length);
  header += '\x1A';
  if (!io_truncate(fd->fd, 0, dbf_name) || !io_pwrite(fd->fd, header.data(), header.size(), 0, dbf_name))
    return fail(io_error("scrivere", dbf_name));
  DbfHeader h;
  h.count = 0;
  h.header_length = static_cast<uint16_t>(header.size() - 1);
  h.record_length = record_length;
  h.flags = flags;
  h.fields = fields;
  OpenedFiles out;
  out.header = h;
  out.dbf_path = dbf_path;
  const int dbf_fd = fd->fd;
  auto storage = std::make_unique<FileStorage>(std::move(*fd), dbf_path, h, false);
  storage->set_exclusive(true);
  const fs::path fpt_path = dir / (name + ".fpt");
  const fs::path cdx_path = dir / (name + ".cdx");
  if (auto st = remove_variants(dir, name + ".fpt", memo ? fpt_path : fs::path()); !st.ok()) return st.error();
  if (auto st = remove_variants(dir, name + ".cdx", fs::path()); !st.ok()) return st.error();
  if (auto st = remove_variants(dir, name + ".jnl", fs::path()); !st.ok()) return st.error();
  // The new files, and their names in the folder, are on the disk before any row goes in.
  std::vector<SyncItem> made{SyncItem{dbf_fd, dbf_name, {}}};
  if (memo) {
    Fd mfd(io_create(fpt_path, O_RDWR | O_TRUNC));
    if (mfd.fd < 0) return fail(io_error("creare", name + ".fpt"));
    char fh[512] = {};
    put_be32(fh, 512 / kMemoBlock);
    fh[6] = 0;
    fh[7] = static_cast<char>(kMemoBlock);
    if (!io_pwrite(mfd.fd, fh, sizeof fh, 0, name + ".fpt")) return fail(io_error("scrivere", name + ".fpt"));
    made.push_back(SyncItem{mfd.fd, name + ".fpt", {}});
    if (auto st = storage->attach_memo(std::move(mfd), fpt_path, false); !st.ok()) return st.error();
  }
  made.push_back(SyncItem{-1, dbf_name, dir});
  std::string failed;
  if (!io_sync_all(made, failed)) return fail(io_error("scrivere", failed));
  out.cdx_path = cdx_path;
  out.storage = std::move(storage);
  return out;
}

std::unique_ptr<Storage> memory_storage(const std::string& name, uint16_t record_length) {
  return std::make_unique<MemoryStorage>(name, record_length);
}

}  // namespace xbase::detail
