// The rollback journal of a file table (see journal.h; the layout is in FORMAT.md).

#include "platform/xbase/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/xbase/detail.h"

namespace xbase::detail {

namespace fs = std::filesystem;
using platform::fail;
using platform::Status;

namespace {

// Keeps the old bytes of the ranges an operation overwrites, in memory and in a journal file, so
// that a table's files can be put back. The order is start(), set_file() and set_table(), then
// overwrite() and reserve(), then secure(), apply() and sync(). restore() undoes a failed
// operation from memory, recover() an interrupted one from the journal file at the next open, and
// both go through put_back(). The ranges lie in one vector, with applied_ marking how far apply()
// got. A digest at the end of the journal file tells a whole journal from a torn one.
constexpr char kMagic[8] = {'z', 'l', 'v', 'j', 'n', 'l', '0', '1'};
constexpr size_t kHead = 64;        // fixed part before the ranges
constexpr size_t kRangeHead = 24;   // file, reserved, zero, length, offset, hash of the new bytes
constexpr uint64_t kNoEnd = ~0ull;  // the file was not there: nothing to cut back
constexpr uint64_t kMaxJournal = 1ull << 32;

// Numbers are stored in the machine's own byte order; memcpy lets them lie at any alignment.
void put64(char* p, uint64_t v) { std::memcpy(p, &v, 8); }
void put32(char* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint64_t get64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint32_t get32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Each step can be undone, so two different words never mix to the same value.
uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// A 64-bit digest, eight bytes at a time; it tells a torn journal or a range that holds
// other bytes, it is no defence against anyone.
uint64_t digest(std::string_view s, uint64_t seed = 0x5A4C564A4E4C3031ull) {
  // The length goes into the start value, so that texts differing only in trailing zero bytes
  // start from different states.
  uint64_t h = seed ^ (s.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ mix(w)) * 0x9E3779B97F4A7C15ull;
    h = (h << 27) | (h >> 37);
  }
  // The 0 to 7 bytes left over go into a zeroed word: of 11 bytes, the loop takes 8 and this takes
  // 3.
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ mix(w ^ (s.size() - i))) * 0x9E3779B97F4A7C15ull;
  return mix(h);
}

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
size_t padded(size_t n) { return (n + 7) & ~size_t(7); }

// The digest of what a table keeps for its life: header and record lengths, field list.
uint64_t layout_of_table(int fd) {
  char head[32];
  if (io_pread(fd, head, 32, 0) != 32) return 0;
  const size_t hlen = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
  std::string b(hlen > 32 ? hlen : 32, '\0');
  if (io_pread(fd, b.data(), b.size(), 0) != static_cast<ssize_t>(b.size())) return 0;
  // Bytes 8 to 11 are the header and record lengths, and the field list starts at 32. The date and
  // count in bytes 1 to 7 and the flag in byte 28 stay out, because they change during the table's
  // life and a half-done operation must still match its journal.
  return digest(std::string_view(b).substr(8, 4)) ^ digest(std::string_view(b).substr(32));
}

}  // namespace

Journal::Journal(fs::path path) : path_(std::move(path)) {}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

fs::path Journal::path_for(const fs::path& dir, const std::string& name) { return dir / (name + ".jnl"); }

void Journal::start() {
  // The journal file and fd_ are kept: the next secure() writes over the same file.
  clear();
  for (Slot& s : files_) s = Slot();
  for (uint64_t& e : ends_) e = kNoEnd;
  layout_ = 0;
  eof_at_ = -1;
}

void Journal::set_file(JFile f, int fd, const std::string& name, uint64_t end) {
  Slot& s = files_[static_cast<size_t>(f)];
  s.fd = fd;
  s.name = name;
  ends_[static_cast<size_t>(f)] = fd >= 0 ? end : kNoEnd;
}

void Journal::set_table(int64_t eof_at) {
  // Reads the header through the .dbf's descriptor, so set_file() for the .dbf has to come first.
  layout_ = layout_of_table(files_[0].fd);
  eof_at_ = eof_at;
}

Status Journal::overwrite(JFile f, uint64_t offset, std::string bytes) {
  const Slot& s = files_[static_cast<size_t>(f)];
  Range r;
  r.file = f;
  r.offset = offset;
  // Filled with zeros first, because a read that meets the end of the file is no error here: the
  // part of the range past the end keeps zeros as its old bytes.
  r.old_bytes.assign(bytes.size(), '\0');
  if (io_pread(s.fd, r.old_bytes.data(), bytes.size(), static_cast<off_t>(offset)) < 0)
    return fail(io_error("leggere", s.name));
  r.new_bytes = std::move(bytes);
  ranges_.push_back(std::move(r));
  return {};
}

Status Journal::reserve(JFile f, uint64_t offset, size_t n) {
  const Slot& s = files_[static_cast<size_t>(f)];
  Range r;
  r.file = f;
  // There are no new bytes to keep, so empty() and apply() pass over this range and secure()
  // stores 0 in place of their digest.
  r.reserved = true;
  r.offset = offset;
  r.old_bytes.assign(n, '\0');
  if (io_pread(s.fd, r.old_bytes.data(), n, static_cast<off_t>(offset)) < 0) return fail(io_error("leggere", s.name));
  ranges_.push_back(std::move(r));
  return {};
}

void Journal::appended(JFile f) { files_[static_cast<size_t>(f)].appended = true; }
void Journal::touched(JFile f) { files_[static_cast<size_t>(f)].written = true; }

bool Journal::empty() const {
  for (const Range& r : ranges_)
    if (!r.reserved) return false;
  for (const Slot& s : files_)
    if (s.appended) return false;
  return true;
}

Status Journal::secure() {
  // Fixed head, then each range padded to 8 bytes, then the digest. One overwrite of 7 bytes makes
  // 64 + 24 + 8 + 8 = 104 bytes, with the digest at 96.
  size_t size = kHead + 8;
  for (const Range& r : ranges_) size += kRangeHead + padded(r.old_bytes.size());
  std::string b(size, '\0');
  std::memcpy(b.data(), kMagic, 8);
  // The file is not cut when a shorter journal follows a longer one, so its own size has to say
  // where it ends: 104 bytes written over an old 200 leave 96 stale bytes that recover() ignores.
  put64(b.data() + 8, size);
  put64(b.data() + 16, layout_);
  for (int i = 0; i < 3; ++i) put64(b.data() + 24 + 8 * i, ends_[i]);
  put64(b.data() + 48, static_cast<uint64_t>(eof_at_));
  put32(b.data() + 56, static_cast<uint32_t>(ranges_.size()));
  size_t at = kHead;
  for (const Range& r : ranges_) {
    b[at] = static_cast<char>(r.file);
    b[at + 1] = r.reserved ? 1 : 0;
    put32(b.data() + at + 4, static_cast<uint32_t>(r.old_bytes.size()));
    put64(b.data() + at + 8, r.offset);
    put64(b.data() + at + 16, r.reserved ? 0 : digest(r.new_bytes));
    std::memcpy(b.data() + at + kRangeHead, r.old_bytes.data(), r.old_bytes.size());
    at += kRangeHead + padded(r.old_bytes.size());
  }
  put64(b.data() + at, digest(std::string_view(b.data(), at)));

  const std::string name = path_.filename().string();
  if (fd_ >= 0) {
    // Another handle of the table (shared) may have closed and removed the file since.
    struct stat held {}, named {};
    // recover() finds the journal by its path. Writing on through a descriptor whose name is gone,
    // or now belongs to another file, would leave nothing there to recover from, so inode and
    // device must both match.
    if (::fstat(fd_, &held) != 0 || ::stat(path_.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fd_);
      fd_ = -1;
      made_ = false;
    }
  }
  if (fd_ < 0) {
    fd_ = io_create(path_, O_RDWR);
    if (fd_ < 0) return fail(io_error("creare", name));
  }
  if (!io_pwrite(fd_, b.data(), b.size(), 0, name)) return fail(io_error("scrivere", name));
  std::vector<SyncItem> items{SyncItem{fd_, name, {}}};
  for (const Slot& s : files_)
    if (s.appended && s.fd >= 0) items.push_back(SyncItem{s.fd, s.name, {}});
  // The journal's name must be on the disk before anything it undoes is overwritten.
  if (!made_) items.push_back(SyncItem{-1, name, path_.parent_path()});
  std::string failed;
  if (!io_sync_all(items, failed)) return fail(io_error("scrivere", failed));
  // Set only once the round has succeeded; after a failed one the next secure() asks for the
  // folder's sync again.
  made_ = true;
  return {};
}

Status Journal::apply() {
  for (; applied_ < ranges_.size(); ++applied_) {
    const Range& r = ranges_[applied_];
    if (r.reserved) continue;
    Slot& s = files_[static_cast<size_t>(r.file)];
    // sync() chooses its files by this flag, and restore() uses it to decide whether reserved
    // ranges of the file go back.
    s.written = true;
    if (!io_pwrite(s.fd, r.new_bytes.data(), r.new_bytes.size(), static_cast<off_t>(r.offset), s.name))
      return fail(io_error("scrivere", s.name));
  }
  return {};
}

Status Journal::sync() {
  std::vector<SyncItem> items;
  for (const Slot& s : files_)
    if (s.written && s.fd >= 0) items.push_back(SyncItem{s.fd, s.name, {}});
  std::string failed;
  if (!io_sync_all(items, failed)) return fail(io_error("scrivere", failed));
  return {};
}

Status Journal::put_back(const std::vector<const Range*>& ranges, const int fds[3], const std::string names[3],
                         const uint64_t ends[3], int64_t eof_at) {
  bool touched[3] = {false, false, false};
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    const auto f = static_cast<size_t>((*it)->file);
    if (fds[f] < 0) continue;
    if (!io_pwrite(fds[f], (*it)->old_bytes.data(), (*it)->old_bytes.size(), static_cast<off_t>((*it)->offset), names[f]))
      return fail(io_error("ripristinare", names[f]));
    touched[f] = true;
  }
  std::vector<SyncItem> items;
  for (size_t f = 0; f < 3; ++f) {
    if (fds[f] < 0 || ends[f] == kNoEnd) continue;
    struct stat st {};
    // Files are only ever shortened here; one already at or below its old end keeps its size.
    if (::fstat(fds[f], &st) == 0 && static_cast<uint64_t>(st.st_size) > ends[f]) {
      if (!io_truncate(fds[f], static_cast<off_t>(ends[f]), names[f])) return fail(io_error("ripristinare", names[f]));
      touched[f] = true;
    }
    // The first new record starts where the end mark stood, so the cut alone is not enough. With a
    // header of 328 bytes and 3 records of 20, the mark is at 388 and the old end is 389: the cut
    // keeps byte 388, which may hold the new record's first byte, and this writes the mark back.
    if (f == 0 && eof_at >= 0) {
      const char eof = '\x1A';
      if (!io_pwrite(fds[f], &eof, 1, static_cast<off_t>(eof_at), names[f])) return fail(io_error("ripristinare", names[f]));
      touched[f] = true;
    }
  }
  // On the disk before the journal that could put it back goes, or is overwritten by the
  // next operation.
  for (size_t f = 0; f < 3; ++f)
    if (touched[f]) items.push_back(SyncItem{fds[f], names[f], {}});
  std::string failed;
  if (!io_sync_all(items, failed)) return fail(io_error("ripristinare", failed));
  return {};
}

bool Journal::restore() {
  std::vector<const Range*> back;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const Range& r = ranges_[i];
    if (i < applied_ || (r.reserved && files_[static_cast<size_t>(r.file)].written)) back.push_back(&r);
  }
  int fds[3];
  std::string names[3];
  for (size_t f = 0; f < 3; ++f) {
    fds[f] = files_[f].fd;
    names[f] = files_[f].name;
  }
  // The images in memory are dropped whether or not this succeeds, while the journal file on disk
  // is left as it is.
  const bool ok = put_back(back, fds, names, ends_, eof_at_).ok();
  clear();
  return ok;
}

void Journal::clear() {
  ranges_.clear();
  applied_ = 0;
  // Descriptors, names and old ends stay until start() resets them.
  for (Slot& s : files_) s.appended = s.written = false;
}

void Journal::retire() {
  // A handle that has no journal file open removes nothing.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  made_ = false;
  (void)io_remove(path_);
}

Status Journal::recover(const fs::path& journal, int dbf_fd, const std::string& dbf_name, const fs::path& fpt,
                        const fs::path& cdx, bool& moved) {
  moved = false;
  int jfd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
  if (jfd < 0) return {};
  struct stat st {};
  std::string b;
  // A file of 4 GiB or more is not read into memory; b stays empty and fails the checks below.
  if (::fstat(jfd, &st) == 0 && static_cast<uint64_t>(st.st_size) < kMaxJournal) {
    b.resize(static_cast<size_t>(st.st_size));
    if (io_pread(jfd, b.data(), b.size(), 0) != static_cast<ssize_t>(b.size())) b.clear();
  }
  ::close(jfd);

  // A journal that does not check out was cut short while being written: nothing it would
  // undo had been touched yet.
  std::vector<Range> ranges;
  uint64_t ends[3] = {kNoEnd, kNoEnd, kNoEnd};
  int64_t eof_at = -1;
  uint64_t layout = 0;
  bool valid = b.size() >= kHead + 8 && std::memcmp(b.data(), kMagic, 8) == 0;
  uint64_t size = valid ? get64(b.data() + 8) : 0;
  // The order matters: the stored size is checked against the bytes really read before it is used
  // to find the digest. Bytes past that size belong to an earlier, longer journal.
  valid = valid && size >= kHead + 8 && size <= b.size() && size % 8 == 0 &&
          get64(b.data() + size - 8) == digest(std::string_view(b.data(), size - 8));
  if (valid) {
    layout = get64(b.data() + 16);
    for (int i = 0; i < 3; ++i) ends[i] = get64(b.data() + 24 + 8 * i);
    eof_at = static_cast<int64_t>(get64(b.data() + 48));
    const uint32_t n = get32(b.data() + 56);
    size_t at = kHead;
    std::vector<uint64_t> hashes;
    for (uint32_t i = 0; i < n && valid; ++i) {
      // size - 8 is where the digest starts, and neither a range's head nor its padded bytes may
      // reach into it.
      if (at + kRangeHead > size - 8) { valid = false; break; }
      Range r;
      const auto f = static_cast<uint8_t>(b[at]);
      const uint32_t len = get32(b.data() + at + 4);
      if (f > 2 || at + kRangeHead + padded(len) > size - 8) { valid = false; break; }
      r.file = static_cast<JFile>(f);
      r.reserved = b[at + 1] != 0;
      r.offset = get64(b.data() + at + 8);
      // The journal holds only a digest of the new bytes, so recovery can recognise a finished
      // overwrite but not complete one; it can only go back.
      r.new_bytes = std::string(8, '\0');
      std::memcpy(r.new_bytes.data(), b.data() + at + 16, 8);  // the digest, for now
      r.old_bytes.assign(b.data() + at + kRangeHead, len);
      ranges.push_back(std::move(r));
      at += kRangeHead + padded(len);
    }
  }
  if (!valid) {
    (void)io_remove(journal);
    return {};
  }

  if (layout_of_table(dbf_fd) != layout) {
    moved = true;
    (void)io_remove(journal);
    return {};
  }
  int fds[3] = {dbf_fd, -1, -1};
  std::string names[3] = {dbf_name, {}, {}};
  const fs::path* paths[3] = {nullptr, &fpt, &cdx};
  for (int i = 1; i < 3; ++i) {
    if (paths[i]->empty()) continue;
    fds[i] = ::open(paths[i]->c_str(), O_RDWR | O_CLOEXEC);
    names[i] = paths[i]->filename().string();
  }
  auto close_all = [&] {
    for (int i = 1; i < 3; ++i)
      if (fds[i] >= 0) ::close(fds[i]);
  };

  // Each range holds its old bytes, its new ones, or (the files moved on) neither.
  bool all_new = true;
  for (const Range& r : ranges) {
    const int fd = fds[static_cast<size_t>(r.file)];
    // A reserved range has no digest to compare with, as the caller fills it after apply(), so it
    // says nothing about whether the operation was complete.
    if (r.reserved || fd < 0) continue;
    std::string now(r.old_bytes.size(), '\0');
    ssize_t got = io_pread(fd, now.data(), now.size(), static_cast<off_t>(r.offset));
    const bool is_new = got == static_cast<ssize_t>(now.size()) && digest(now) == get64(r.new_bytes.data());
    const bool is_old = got == static_cast<ssize_t>(now.size()) && now == r.old_bytes;
    if (!is_new && !is_old) {
      moved = true;
      close_all();
      (void)io_remove(journal);
      return {};
    }
    // One range still old is enough for a rollback: if the first holds its new bytes and the
    // second its old ones, both are put back.
    all_new = all_new && is_new;
  }
  Status result;
  if (!all_new) {
    // Cut short: every range gets its old bytes, the files their old ends.
    std::vector<const Range*> back;
    // Reserved ranges are included, because the caller may already have rewritten them.
    for (const Range& r : ranges) back.push_back(&r);
    result = put_back(back, fds, names, ends, eof_at);
  }
  close_all();
  // After a failed rollback the journal stays, so that the next open can try again from the same
  // old bytes.
  if (result.ok()) (void)io_remove(journal);
  return result;
}

}  // namespace xbase::detail
