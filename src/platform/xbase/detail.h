#pragma once
// Internals of the table engine shared by its source files; not part of the interface.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/xbase/cdx.h"
#include "platform/xbase/table.h"

namespace xbase::detail {

// ---- Code page --------------------------------------------------------------------
// Upper case of one Windows-1252 byte: a-z and the accented letters 0xE0..0xFE
// (except the division sign 0xF7). Letters whose upper form would change the length
// or leave Latin-1 (ß, ÿ) stay as they are.
unsigned char cp1252_upper(unsigned char c);

// ---- Numbers and dates --------------------------------------------------------------
// The text of `value` in an N field of `width` and `decimals`: right-aligned, '.' as the
// decimal point, rounded half away from zero. nullopt when it needs more than `width`
// characters or is not finite.
std::optional<std::string> format_number(double value, int width, int decimals);
// The same, written straight into the `width` bytes at `out`; false (nothing written)
// when it does not fit.
bool format_number_into(double value, int width, int decimals, char* out);
// Windows-1252 bytes of `utf8` into `out`, at most `cap` of them; returns how many.
size_t utf8_to_cp1252_into(std::string_view utf8, char* out, size_t cap);
// The DTOS() text of `d` into 8 bytes at `out`.
void put_dtos(const Date& d, char* out);
// The value of a stored number text; blanks or no digits read 0.
double parse_number(std::string_view text);
// Shortest text that reads back as `value` ("12345", "3.5"), for messages and for
// numbers put into character fields.
std::string number_text(double value);

// ---- Key expressions ----------------------------------------------------------------
// A key expression compiled against a record layout: a list of byte ranges of the
// record, each copied as is, upper-cased, or read as a date.
struct FieldSlot {
  std::string name;  // upper case
  char type = 'C';
  int width = 0;
  int decimals = 0;
  int offset = 0;    // in the record; byte 0 is the deleted mark
  bool hidden = false;
};

struct KeyPart {
  int offset = 0;
  int width = 0;
  bool upper = false;
  bool date = false;  // DTOS(): normalised yyyymmdd or 8 blanks
};

struct KeyExpr {
  std::vector<KeyPart> parts;
  int length = 0;
  // The key of one record (exactly `length` bytes, Windows-1252).
  void build(const char* record, std::string& out) const;
};

// Compiles `expression` (field names joined by '+', UPPER(), DTOS(), any case) against
// `fields`. The message says what is wrong, without naming a file.
platform::Result<KeyExpr> compile_key(std::string_view expression,
                                      const std::vector<FieldSlot>& fields);

// ---- File I/O ----------------------------------------------------------------------
// Every write of the engine goes through these, so that a test can make the Nth one fail
// (testing::set_write_hook). They return false with errno set.
bool io_pwrite(int fd, const void* data, size_t n, off_t offset, const std::string& file);
bool io_truncate(int fd, off_t size, const std::string& file);
bool io_sync(int fd, const std::string& file);
bool io_rename(const std::filesystem::path& from, const std::filesystem::path& to);
// open() with O_CREAT added (mode 0644, close-on-exec); -1 with errno on failure.
int io_create(const std::filesystem::path& path, int flags);
// Removes a file; one that is not there is no failure.
bool io_remove(const std::filesystem::path& path);
// A file to sync (fdatasync of `fd`), or with `folder` set, a folder (fsync of its
// entries, so that names made, renamed or removed in it survive a power cut). A folder's
// sync is done as well as the system can: it is not subject to the write hook and its
// failure fails nothing (the rename it follows cannot be taken back).
struct SyncItem {
  int fd = -1;
  std::string name;  // for messages
  std::filesystem::path folder;
};
// Syncs the items at once, each in its own thread: the disk's flushes then overlap. On
// failure `failed` names the first item that failed and errno is its cause.
bool io_sync_all(const std::vector<SyncItem>& items, std::string& failed);
// A number for the machine's current boot: it changes when the machine starts again.
uint64_t boot_id();
// Bytes read; fewer than n only at the end of the file; -1 on error.
ssize_t io_pread(int fd, void* data, size_t n, off_t offset);
// "Impossibile <what> il file <file>: <cause>", the cause of errno: "disco pieno" for a
// full disk, the system's text otherwise.
std::string io_error(const std::string& what, const std::string& file);

// ---- Storage ------------------------------------------------------------------------
class Journal;

// What the table file looks like on disk after the last completed operation.
struct FileState {
  uint32_t count = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
};

// Where the rows and memo texts of a table live. Records are raw bytes of the record
// length, deleted mark included; memo texts are Windows-1252 bytes. Record numbers start
// at 1.
// Writes happen inside an operation: between begin() and prepare() they are held (or, for
// a long run of appends, written past the counted records where no reader looks) and
// read back from there; prepare() writes what goes past the old ends and hands the
// overwrites in place to the journal (see journal.h), which orders them after a sync.
// rewrite() and zap() are operations of their own.
class Storage {
 public:
  virtual ~Storage() = default;
  virtual uint32_t count() const = 0;
  // Reads records first..first+n-1 into out (n * record length bytes).
  virtual platform::Status read(uint32_t first, uint32_t n, char* out) const = 0;
  // Overwrites an existing record.
  virtual platform::Status write(uint32_t recno, const char* record) = 0;
  // Adds a record after the last one; the count includes it when this returns.
  virtual platform::Status append(const char* record) = 0;
  // A memo text by its pointer (> 0). Error naming the memo file when the pointer or the
  // block is damaged.
  virtual platform::Result<std::string> read_memo(uint32_t block) const = 0;
  // Stores a memo text (not empty) and returns its pointer.
  virtual platform::Result<uint32_t> write_memo(std::string_view bytes) = 0;
  // Replaces every row by `records` (n records; memo pointers stay valid: the memo
  // store is left as it is). Atomic: a new file renamed over the old one.
  virtual platform::Status rewrite(std::string records, uint32_t n) = 0;
  // Drops every row and every memo text.
  virtual platform::Status zap() = 0;
  // Shared file tables: takes the table for this handle alone until share_again(), or
  // fails when any other handle, here or in another process, has it open. A rewrite()
  // puts a new file in place of the old one, and a handle left on the old file would
  // write rows nobody reads again.
  virtual platform::Status hold_alone() { return {}; }
  virtual void share_again() {}
  virtual void begin() {}
  // File tables: the operation now ending goes through the journal: its files and the
  // ends a rollback cuts them back to are given to it, what the operation adds past the
  // old ends is written, and the overwrites in place (changed records, the header's date
  // and count, the memo header) are handed to it for Journal::apply(). The operation
  // stays open for rollback() until finish().
  virtual platform::Status prepare(Journal&) { return {}; }
  // The journal has written the overwrites in place.
  virtual void applied() {}
  virtual void finish() {}
  // Forgets what the operation held, after the journal put the files back (or after
  // a failure before anything was written): the storage reads the files afresh.
  virtual void rollback() {}
  // Header flag 0x01: the table has a structural index.
  virtual platform::Status set_index_flag(bool) { return {}; }
  virtual FileState state() const { return {}; }
  // Shared tables: the header count on disk, which another program may have moved.
  virtual uint32_t disk_count() const { return count(); }
  virtual void reload(uint32_t) {}
  virtual platform::Status close() = 0;
};

struct DbfHeader {
  uint8_t version = 0x30;
  uint32_t count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t flags = 0;
  uint8_t code_page = 0x03;
  std::vector<FieldSlot> fields;  // every field, hidden ones included
};

// Encodes a new table header (version 0x30, backlink, offsets filled in).
std::string encode_header(const std::vector<FieldSlot>& fields, uint32_t count, uint8_t flags,
                          uint16_t record_length);
// Decodes and checks a header; `file_size` bounds the record count. The message names
// `file_name`.
platform::Result<DbfHeader> decode_header(std::string_view bytes, uint64_t file_size,
                                          const std::string& file_name);

struct OpenedFiles {
  std::unique_ptr<Storage> storage;
  DbfHeader header;
  std::filesystem::path dbf_path;
  std::filesystem::path cdx_path;  // where the index file is or would be
  int cdx_fd = -1;                 // open when the index file exists (owned by the receiver)
  bool cdx_writable = false;
  // A journal was found that did not describe the files (another program wrote them
  // since): nothing kept about them, the index's stamp included, is to be believed.
  bool journal_dropped = false;
};

// Opens (and locks) the files of a table; `create` makes them afresh from `fields`.
platform::Result<OpenedFiles> open_files(const std::filesystem::path& dir, const std::string& name,
                                         Share share);
platform::Result<OpenedFiles> create_files(const std::filesystem::path& dir,
                                           const std::string& name,
                                           const std::vector<FieldSlot>& fields,
                                           uint16_t record_length);
void set_lock_timeout(int ms);
int lock_timeout();

std::unique_ptr<Storage> memory_storage(const std::string& name, uint16_t record_length);

// Builds the record layout of a structure given by the caller (names upper-cased,
// widths of D/L/M fixed, offsets assigned). Error message names `file_name`.
platform::Result<std::vector<FieldSlot>> layout_of(const Structure& structure,
                                                   const std::string& file_name,
                                                   uint16_t& record_length);

std::string lower_ascii(std::string_view s);
std::string upper_ascii(std::string_view s);

}  // namespace xbase::detail
