// Positioned file I/O of the engine, with the seam through which tests make a write fail
// (or end the process) at a chosen point.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/xbase/detail.h"

namespace xbase {

namespace {
// Wraps the engine's file calls so that short writes, interrupted calls and disk syncs are handled
// in one place. Calls that change a file first ask io_gate(), which a test hook can make fail with
// a chosen errno, and tell the observer only after the system call has succeeded. io_sync_all()
// runs one round of syncs in parallel, and io_sync() is a round of one. Failures come back as
// false or -1 with the cause in errno, which io_error() turns into a message. The hook, the
// observer and the boot override are plain globals, to be set while no other thread does file I/O.
std::function<int(const std::string&)> g_write_hook;
std::function<void(const testing::IoEvent&)> g_observer;
std::atomic<uint64_t> g_syncs{0}, g_rounds{0};
uint64_t g_boot_override = 0;

void observe(testing::IoEvent::Kind kind, int fd, const std::filesystem::path& path = {},
             const std::filesystem::path& to = {}, uint64_t offset = 0, std::string_view data = {}) {
  if (!g_observer) return;
  testing::IoEvent e;
  e.kind = kind;
  e.fd = fd;
  e.path = path;
  e.to = to;
  e.offset = offset;
  e.data = data;
  g_observer(e);
}
}  // namespace

namespace testing {
void set_write_hook(std::function<int(const std::string& file)> hook) { g_write_hook = std::move(hook); }
void set_io_observer(std::function<void(const IoEvent&)> observer) { g_observer = std::move(observer); }
SyncCounts sync_counts() { return {g_syncs.load(), g_rounds.load()}; }
void set_boot_id(uint64_t id) { g_boot_override = id; }
}  // namespace testing

namespace detail {

bool io_gate(const std::string& file) {
  // Without a hook everything passes. A non-zero result becomes errno, so the caller fails as if
  // the system had refused: a hook returning ENOSPC makes io_error() say "disco pieno".
  if (!g_write_hook) return true;
  int e = g_write_hook(file);
  if (e == 0) return true;
  errno = e;
  return false;
}

bool io_pwrite(int fd, const void* data, size_t n, off_t off, const std::string& file) {
  if (!io_gate(file)) return false;
  const std::string_view all(static_cast<const char*>(data), n);
  const off_t at = off;
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // pwrite may take fewer bytes than asked, so pointer, count and offset move together: of 100
    // bytes at offset 500, a write of 60 leaves 40 to go at 560.
    ssize_t w = ::pwrite(fd, p, n, off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress sets no errno and would repeat the loop without end, so it is reported as a full
    // disk.
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    off += w;
  }
  // `off` has moved by now; the observer gets the start kept in `at` and the whole buffer as one
  // event.
  observe(testing::IoEvent::Kind::Write, fd, {}, {}, static_cast<uint64_t>(at), all);
  return true;
}

bool io_truncate(int fd, off_t size, const std::string& file) {
  if (!io_gate(file)) return false;
  if (::ftruncate(fd, size) != 0) return false;
  observe(testing::IoEvent::Kind::Truncate, fd, {}, {}, static_cast<uint64_t>(size));
  return true;
}

bool io_sync(int fd, const std::string& file) {
  std::string failed;
  return io_sync_all({SyncItem{fd, file, {}}}, failed);
}

bool io_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!io_gate(to.filename().string())) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  observe(testing::IoEvent::Kind::Rename, -1, from, to);
  return true;
}

int io_create(const std::filesystem::path& path, int flags) {
  if (!io_gate(path.filename().string())) return -1;
  int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) observe(testing::IoEvent::Kind::Create, fd, path);
  return fd;
}

bool io_remove(const std::filesystem::path& path) {
  if (!io_gate(path.filename().string())) return false;
  // A file already gone counts as removed, but the observer hears nothing of it.
  if (::unlink(path.c_str()) != 0) return errno == ENOENT;
  observe(testing::IoEvent::Kind::Remove, -1, path);
  return true;
}

namespace {
// fdatasync of a file, fsync of a folder (its entries: names made, renamed, removed).
int sync_one(const SyncItem& item) {
  if (item.folder.empty()) return ::fdatasync(item.fd) == 0 ? 0 : errno;
  int fd = ::open(item.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The error is taken before close(), which may change errno.
  int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}
}  // namespace

bool io_sync_all(const std::vector<SyncItem>& items, std::string& failed) {
  if (items.empty()) return true;
  std::vector<int> err(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].folder.empty() && !io_gate(items[i].name)) err[i] = errno ? errno : EIO;
  ++g_rounds;
  std::vector<std::thread> helpers;
  // Item 0 is left to the calling thread, so a single item starts no thread. Each helper writes
  // only its own element of err, whose size is fixed beforehand, and err is read again only after
  // the joins.
  for (size_t i = 1; i < items.size(); ++i)
    if (err[i] == 0) {
      try {
        helpers.emplace_back([&, i] { err[i] = sync_one(items[i]); });
      } catch (const std::system_error&) {  // no thread to be had: synced here
        err[i] = sync_one(items[i]);
      }
    }
  if (err[0] == 0) err[0] = sync_one(items[0]);
  for (auto& h : helpers) h.join();
  g_syncs += items.size();
  for (size_t i = 0; i < items.size(); ++i)
    if (err[i] == 0) {
      if (items[i].folder.empty()) observe(testing::IoEvent::Kind::Sync, items[i].fd);
      else observe(testing::IoEvent::Kind::SyncFolder, -1, items[i].folder);
    }
  // A folder that cannot be synced is no failure of the write: its entries reach the disk
  // with the file system's next commit all the same, and nothing here could undo a rename.
  for (size_t i = 0; i < items.size(); ++i)
    if (err[i] != 0 && items[i].folder.empty()) {
      failed = items[i].name;
      // The first failed file in item order is the one reported. errno belongs to each thread, so
      // a helper's error has to be set again here for io_error() to see it.
      errno = err[i];
      return false;
    }
  return true;
}

uint64_t boot_id() {
  // Tested ahead of the cached id, so an override works even after the real id was read; setting 0
  // brings the real one back.
  if (g_boot_override) return g_boot_override;
  static const uint64_t id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return text.empty() ? 0 : h;
  }();
  return id;
}

ssize_t io_pread(int fd, void* data, size_t n, off_t off) {
  size_t got = 0;
  char* p = static_cast<char*>(data);
  while (got < n) {
    ssize_t r = ::pread(fd, p + got, n - got, off + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // The end of the file gives a short count, not an error; callers that need all n bytes compare
    // the result with n.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

std::string cause_text(int err) {
  if (err == ENOSPC || err == EDQUOT) return "disco pieno";
  return std::strerror(err);
}

std::string io_error(const std::string& what, const std::string& file) {
  // Copied before the strings are built, since that may change errno. Call this right after the
  // failure.
  int err = errno;
  return "Impossibile " + what + " il file " + file + ": " + cause_text(err);
}

}  // namespace detail
}  // namespace xbase
