// Positioned file I/O of the engine, with the seam through which tests make a write fail
// (or end the process) at a chosen point.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/xbase/detail.h"

namespace xbase {

namespace {
std::function<int(const std::string&)> g_write_hook;
}

namespace testing {
void set_write_hook(std::function<int(const std::string& file)> hook) { g_write_hook = std::move(hook); }
}  // namespace testing

namespace detail {

// The hook runs before the system call, so an operation it refuses leaves the file untouched. It
// returns an errno code, with 0 meaning go on; putting that code in errno lets io_error() word the
// failure like a real one.
bool io_gate(const std::string& file) {
  if (!g_write_hook) return true;
  int e = g_write_hook(file);
  if (e == 0) return true;
  errno = e;
  return false;
}

bool io_pwrite(int fd, const void* data, size_t n, off_t off, const std::string& file) {
  if (!io_gate(file)) return false;
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of zero bytes sets no errno and would keep the loop turning without progress, so it
    // is reported as a full disk.
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    off += w;
  }
  return true;
}

bool io_truncate(int fd, off_t size, const std::string& file) {
  if (!io_gate(file)) return false;
  return ::ftruncate(fd, size) == 0;
}

bool io_sync(int fd, const std::string& file) {
  if (!io_gate(file)) return false;
  return ::fdatasync(fd) == 0;
}

// The hook is given the target's name, so a test names the table's file and not the temporary one.
bool io_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!io_gate(to.filename().string())) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool io_sync_all(const std::vector<std::pair<int, std::string>>& files, std::string& failed) {
  std::vector<int> err(files.size(), 0);
  // The gates run one after another on the calling thread before any helper starts, so the hook
  // sees the files in list order and is not called concurrently.
  for (size_t i = 0; i < files.size(); ++i)
    if (!io_gate(files[i].second)) err[i] = errno ? errno : EIO;
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < files.size(); ++i)
    if (err[i] == 0)
      helpers.emplace_back([&, i] {
        if (::fdatasync(files[i].first) != 0) err[i] = errno;
      });
  // The first file is synced on the calling thread, so a single file starts no helper. errno
  // belongs to each thread, which is why the helpers copy it into their own slot of err.
  if (!files.empty() && err[0] == 0 && ::fdatasync(files[0].first) != 0) err[0] = errno;
  for (auto& h : helpers) h.join();
  for (size_t i = 0; i < files.size(); ++i)
    if (err[i] != 0) {
      failed = files[i].second;
      errno = err[i];
      return false;
    }
  return true;
}

uint64_t boot_id() {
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
    // End of file: the caller gets a count below n and has to compare it.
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
  // Saved first, since building the text may change errno.
  int err = errno;
  return "Impossibile " + what + " il file " + file + ": " + cause_text(err);
}

}  // namespace detail
}  // namespace xbase
