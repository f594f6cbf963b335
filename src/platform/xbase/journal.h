#pragma once
// The rollback journal of a file table (`name.jnl` beside the .dbf; layout in FORMAT.md).
// Internal to the engine.
//
// Contract
// - An operation ends in two rounds. First the data it adds past the old ends of the files
//   (new records, memo texts, index pages) and the journal, which holds the old bytes of
//   every range the operation will overwrite in place, are written and synced together
//   (secure()). Only then are the ranges overwritten (apply()) and synced (sync()). A
//   power cut or a kill therefore finds either a journal that does not check out (the
//   files then hold nothing of the operation that anything points at) or a whole journal,
//   and recover() at the next open puts the old bytes back and cuts the files to their
//   old ends, unless every range already holds its new bytes (the operation was complete).
// - The journal stays on disk after the operation: it is overwritten by the next
//   operation's and removed at close (retire()). A journal whose ranges hold neither their
//   old nor their new bytes describes files another program wrote since: recover() drops
//   it without a change and says so, and the caller trusts nothing it kept about them.
// - A failure anywhere in an operation is undone in the process by restore() from the same
//   images; should that fail too, the journal on disk stays the way back and the caller
//   must not start another operation before the table is opened again.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace xbase::detail {

enum class JFile : uint8_t { Dbf = 0, Fpt = 1, Cdx = 2 };

class Journal {
 public:
  explicit Journal(std::filesystem::path path);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The journal file of table `name` (lower case) in `dir`.
  static std::filesystem::path path_for(const std::filesystem::path& dir, const std::string& name);

  // A new operation (the last one is forgotten).
  void start();
  // One of the table's files as the operation finds it: `end` is the size a rollback cuts
  // it back to. A file not given (or fd -1) is not touched.
  void set_file(JFile f, int fd, const std::string& name, uint64_t end);
  // Where the .dbf's end-of-file mark goes back on a rollback (-1: none). The journal
  // also notes the table's layout (header and record lengths, field list), so that it is
  // never applied to another table of the same name.
  void set_table(int64_t eof_at);
  // `bytes` overwrite the file at `offset` in apply(); their old bytes are read now.
  platform::Status overwrite(JFile f, uint64_t offset, std::string bytes);
  // A range the caller rewrites itself after apply() (the index stamp, which carries the
  // table file's time once that is written): put back by a rollback, and left out of the
  // test for a complete operation.
  platform::Status reserve(JFile f, uint64_t offset, size_t n);
  // The operation wrote data past the old end of `f`, to be synced by secure().
  void appended(JFile f);
  // The caller wrote `f` after apply(), to be synced by sync().
  void touched(JFile f);
  // Nothing to write: no overwrite and nothing appended.
  bool empty() const;

  // The first round: the journal written, then synced together with the appended files
  // (and the folder, the first time the journal file is made).
  platform::Status secure();
  // Writes every overwrite, in the order given.
  platform::Status apply();
  // The second round: syncs the files apply() and the caller wrote. The operation is
  // durable when this succeeds.
  platform::Status sync();
  // Undoes the operation in the files after a failure anywhere since start(), and syncs
  // them. True when the files hold again what they held at start().
  bool restore();
  // Forgets the operation (after sync() or restore()).
  void clear();
  // Removes the journal file: the operations it held are durable or undone.
  void retire();

  // At open, with the .dbf held (`dbf_fd`, locked so that nobody else writes): applies the
  // journal at `journal` to the files of the table, if there is one. `moved` is set when
  // the journal did not describe these files and was dropped unused.
  static platform::Status recover(const std::filesystem::path& journal, int dbf_fd, const std::string& dbf_name,
                                  const std::filesystem::path& fpt, const std::filesystem::path& cdx,
                                  bool& moved);

 private:
  struct Range {
    JFile file;
    bool reserved = false;
    uint64_t offset = 0;
    std::string old_bytes, new_bytes;
  };
  struct Slot {
    int fd = -1;
    std::string name;
    bool appended = false, written = false;
  };

  // Writes the old bytes of `ranges` (in reverse order), cuts each file to its end, puts
  // the .dbf's end mark back and syncs what it wrote.
  static platform::Status put_back(const std::vector<const Range*>& ranges, const int fds[3],
                                   const std::string names[3], const uint64_t ends[3], int64_t eof_at);

  std::filesystem::path path_;
  int fd_ = -1;
  bool made_ = false;  // the journal file was made by this handle and its folder synced
  std::array<Slot, 3> files_;
  uint64_t layout_ = 0, ends_[3] = {0, 0, 0};
  int64_t eof_at_ = -1;
  std::vector<Range> ranges_;
  size_t applied_ = 0;
};

}  // namespace xbase::detail
