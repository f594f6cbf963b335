#pragma once
// xBase tables: a .dbf table file, its .fpt memo file and its structural .cdx
// compound index, or the same thing held in memory.
//
// Contract
// - Files on disk are real xBase files (version byte 0x30 with its 263-byte backlink,
//   code page mark 0x03 = Windows-1252, width-4 binary memo pointers, compact compound
//   index). Tables written by other xBase programs are read as well: header and record
//   lengths come from the header, field offsets from the descriptors, hidden system
//   fields are skipped. The byte layouts are written down in FORMAT.md beside this file.
// - Text crosses this interface as UTF-8 and is stored as Windows-1252; a character that
//   has no Windows-1252 form is stored as '?'. Character values keep the blank padding
//   that the file holds (a C 10 field always reads back as 10 characters).
// - Every write (append, replace, delete mark, recall, pack, zap, a tag made) is one
//   operation, or several are grouped into one with begin() ... commit(). When an
//   operation returns success the table, memo and index files hold it and are synced
//   (fdatasync, and the folder after a file is renamed or removed): it survives a killed
//   process and a power cut. It reaches the disk in two synced rounds: first what it adds
//   past the ends of the files (new records, memo texts, index pages) with a journal
//   (`name.jnl` beside the table) of the old bytes of everything it will overwrite in
//   place, then those overwrites (changed records, the header's count, the memo header,
//   index pages and stamp). An operation cut by a kill or a power cut at any moment is
//   therefore found whole or not at all, changed rows included: open() puts back what
//   the journal holds, by itself and without a message, before it reads anything (a
//   shared open while another process holds the table leaves that to a later open). The
//   journal is removed at close; other programs never need it.
// - An operation that fails to write (a full disk, an I/O error) leaves the three files
//   and the handle as they were before it, and says which file and why ("Impossibile
//   scrivere il file docma.dbf: disco pieno").
// - The index file is kept up to date on disk, page by page, by every operation, so that
//   other programs read current tags while the table is open here. It carries a stamp in
//   header bytes that other programs skip: "current" with the record count, size and
//   modification time of the table file, written with each operation's pages; "being
//   changed", synced, before the file is replaced or the rows change under it (pack, zap,
//   tags made inside begin() ... commit()); close() marks it closed and syncs it. open()
//   trusts an index whose stamp says current and matches the table file (across a
//   restart of the machine only a closed one), and reads its pages only as they are
//   needed, so opening costs the same at any size; any other index file (left mid-change,
//   written by another program, ours from before the stamp) has its keys rebuilt from the
//   rows and compared, and is rewritten when they differ. An index of ours whose pages
//   no longer decode is made again from the rows: its tag list is all that takes. An
//   index found while the table is open to disagree with its rows (an entry whose key is
//   not the one its row makes, or whose row does not exist, entries missing from a walk
//   from end to end, a damaged page) is believed no longer: its stamp says so at once,
//   and it is made again from the rows before the move or write that found it goes on
//   (inside begin() ... commit(), by the commit; should that fail, by the next open). A
//   walk in tag order goes on from the index entry it stands on, so it never goes back
//   nor meets a row twice.
// - Rows marked deleted are skipped by navigation, seeks and copies until pack();
//   record_count() still counts them.
// - Damaged files (truncated, impossible header, bad memo or index pointers) give an
//   Error whose message names the file; nothing is written because of a damaged file
//   and nothing crashes on one. In detail: a header whose lengths contradict each other
//   or a record count larger than the file holds fails open(); bytes after the counted
//   records (a row whose append was interrupted) are ignored; an index file that does
//   not decode fails open() and is left untouched (its tags could not be recovered),
//   unless it is one of ours whose tag list still reads (see above); a memo pointer or
//   text length outside the .fpt or the blocks its header says are in use makes
//   read_memo() fail naming the .fpt, while value() and text() read that memo as empty
//   text.
// - Index tags that another program made with something this engine cannot keep up to
//   date (another function in the expression, a filter, descending or unique order,
//   numeric keys) are listed by tags() and stay in the file, but set_order() refuses them
//   and every write to the rows (and create_tag) fails with a message naming the index
//   file, so that index never goes stale. delete_tags() drops them with the others.
// - Locks: the .dbf is locked with flock(), shared or exclusive, for as long as the table
//   is open; the .fpt and .cdx follow the .dbf. A table opened shared by two programs
//   that both write is not coordinated any further; each write of a shared table first
//   checks whether another program moved the record count or the index since, and then
//   reads the files afresh.
// - A Table is a move-only handle that owns its open files; the destructor closes it
//   (committing an operation begun with begin()). Not thread-safe: the program has one
//   thread (the engine's own threads only overlap the syncs of an operation).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace xbase {

using platform::Error;
using platform::Result;
using platform::Status;

struct Date {
  int year = 0, month = 0, day = 0;  // all 0: the empty date

  bool empty() const { return year == 0; }
  // "yyyymmdd", or 8 blanks for the empty date (the DTOS() of a key).
  std::string dtos() const;
  // Parses "yyyymmdd"; blanks or anything that is not a valid date give the empty date.
  static Date from_dtos(std::string_view s);
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Field {
  std::string name;   // upper case on disk; looked up without regard to case
  char type = 'C';    // 'C' text, 'N' number, 'D' date, 'L' logical, 'M' memo
  int width = 0;      // bytes in the record: D is 8, L is 1, M is 4
  int decimals = 0;   // N only
  friend bool operator==(const Field&, const Field&) = default;
};
using Structure = std::vector<Field>;

// A field's value. C and M: std::string (UTF-8). N: double (a blank number reads 0).
// D: Date. L: bool.
using Value = std::variant<std::string, double, Date, bool>;

// One row to append or replace: field name and value pairs; fields not named keep
// their value (blank on append).
using Assignments = std::vector<std::pair<std::string, Value>>;
// The same by field position, the index in structure() (as field_index() gives it): the
// names of many rows resolved once.
using Positional = std::vector<std::pair<int, Value>>;

enum class Share { Shared, Exclusive };

struct TagInfo {
  std::string name;        // upper case
  std::string expression;  // as written when the tag was made, e.g. "mac_prov+upper(mac_ragi)"
};

class Table {
 public:
  // ---- Files -------------------------------------------------------------------
  // Creates (overwriting without asking) `name`.dbf in `dir`, empty, with `.fpt` when
  // the structure has a memo field. No index tags. Opened exclusively.
  static Result<Table> create(const std::filesystem::path& dir, std::string_view name,
                              const Structure& structure);
  // Opens an existing table; `name` is found whatever the letter case of the files.
  // A table that another process holds is retried for lock_timeout_ms(), then fails.
  static Result<Table> open(const std::filesystem::path& dir, std::string_view name,
                            Share share);
  // A table that lives in memory only, with the same behaviour as a file table
  // (service answers, work tables). A structure that create() would refuse is mended here
  // (widths clamped, unknown types made C), since there is no caller to tell.
  static Table in_memory(std::string_view name, const Structure& structure);

  static bool exists(const std::filesystem::path& dir, std::string_view name);
  // The field list of a table file, without opening it for work.
  static Result<Structure> read_structure(const std::filesystem::path& dir, std::string_view name);
  // Deletes the table file with its memo and index files, whatever their letter case.
  // Missing files are not an error.
  static Status remove(const std::filesystem::path& dir, std::string_view name);
  // The file of `dir` whose name equals `file_name` without regard to case, if any.
  static std::optional<std::filesystem::path> find_file(const std::filesystem::path& dir,
                                                        std::string_view file_name);

  // How long open() retries a table that another process holds (default 5000 ms).
  static void set_lock_timeout_ms(int ms);
  static int lock_timeout_ms();

  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  ~Table();
  // Ends an operation begun with begin() (commits it) and releases the files. Afterwards
  // the handle is closed; closing twice is harmless.
  Status close();
  // Commits an operation begun with begin(), if any.
  Status flush();
  bool is_open() const;
  // True when the table file's header says the table has a structural index file and
  // open() found none (deleted, or set aside as damaged): the caller that knows the
  // table's tags makes them again. False again once tags are made or dropped.
  bool index_lost() const;

  const std::string& name() const;  // lower case
  bool in_memory() const;
  std::filesystem::path dbf_path() const;  // empty for in-memory tables
  const Structure& structure() const;
  int field_index(std::string_view field) const;  // -1 when absent
  bool has_field(std::string_view field) const { return field_index(field) >= 0; }

  // ---- Cursor (record numbers start at 1) ---------------------------------------
  uint32_t record_count() const;  // every row, deleted ones included
  uint32_t recno() const;         // record_count() + 1 at end of file
  bool eof() const;
  bool bof() const;               // a skip(-1) went before the first row
  void go_top();                  // first row not deleted, in the current order
  void go_bottom();
  void skip(long n = 1);          // in the current order, over rows not deleted
  Status go_to(uint32_t recno);   // any row, deleted included; 1..record_count()

  // ---- Any row, the cursor staying where it is -------------------------------------
  struct Row {
    uint32_t recno = 0;
    bool deleted = false;
    std::vector<Value> values;  // in structure() order, memo texts read
  };
  // Record `recno` (deleted or not); an Error when there is no such record or one of its
  // memo texts cannot be read.
  Result<Row> read_row(uint32_t recno) const;
  // One field of record `recno`; an Error for an unknown field or record.
  Result<Value> value_at(uint32_t recno, std::string_view field) const;

  // ---- Current row ---------------------------------------------------------------
  // Unknown fields and reads at end of file give the field type's empty value
  // (blank text, 0, empty date, false); use has_field() to tell.
  Value value(std::string_view field) const;
  std::string text(std::string_view field) const;  // C and M; N, D, L as their stored text
  double number(std::string_view field) const;
  Date date(std::string_view field) const;
  bool logical(std::string_view field) const;
  bool deleted() const;
  // The text of a memo field of the current row; an Error naming the .fpt when the memo
  // pointer or its block is damaged (value() and text() give empty text then).
  Result<std::string> read_memo(std::string_view field) const;

  // ---- Operations -------------------------------------------------------------------
  // The writes from begin() to commit() are one operation: nothing of them reaches the
  // files before commit(), which writes them in few system calls and syncs once (a lot,
  // a download). Reads see them at once. A write inside that fails for its values leaves
  // the others in; a commit() that cannot write stores none of them. Operations do not
  // nest: begin() inside one does nothing. In-memory tables have nothing to commit.
  void begin();
  Status commit();

  // ---- Writing --------------------------------------------------------------------
  // A new row, blank, becomes the current row.
  Status append_blank();
  // A new row with these values; one write of the row.
  Status append(const Assignments& values);
  Status append_by_position(const Positional& values);
  // Replaces fields of the current row (one write of the row). A text longer than its
  // field keeps its leftmost characters; a number is rounded half away from zero to the
  // field's decimals, and a number that does not fit the field's width is an error that
  // names the field (nothing is written then). A value of another type than the field is
  // converted the way the xBase language would (number to text, text to number, ...).
  Status replace(std::string_view field, const Value& value);
  Status replace(const Assignments& values);
  Status mark_deleted(bool deleted = true);  // current row
  // Drops the deleted rows, renumbers, rebuilds the tags; cursor to top. The packed table
  // is a new file in place of the old: a shared handle packs only while no other handle,
  // here or in another process, has the table open, and fails naming the file otherwise.
  Status pack();
  Status zap();    // drops every row; tags stay defined, empty

  // ---- Index tags -------------------------------------------------------------------
  // Key expressions: field names joined by '+', UPPER(expr), DTOS(date field); names are
  // case-insensitive. Keys are the Windows-1252 bytes of the expression, blank-padded to
  // the expression's width, compared as unsigned bytes; equal keys come in record order.
  // UPPER() upper-cases a-z and the accented letters of Windows-1252 (é -> É, ñ -> Ñ; ß and
  // ÿ stay); DTOS() of the empty date is 8 blanks. Tags are ascending, not unique, without
  // filter. create_tag, delete_tags, pack and zap write the index file at once (tags made
  // inside begin() ... commit(): at the commit).
  Status create_tag(std::string_view tag, std::string_view expression);  // replaces
  // Several tags at once, from one pass over the rows and one write of the index file.
  // Inside begin() ... commit() the tags made are followed in memory and the index file
  // is written once, by commit().
  Status create_tags(const std::vector<TagInfo>& tags);
  Status delete_tags();
  std::vector<TagInfo> tags() const;
  Status set_order(std::string_view tag);  // "" is record order
  std::string order() const;               // current tag name, "" for record order
  // Positions on the first row (not deleted) of the current order whose key begins with
  // `key` (a shorter text is a prefix of the key; the empty text finds the first row),
  // or, with exact, whose key equals `key` blank-padded to the key length.
  // Not found: end of file. Fails (returns false) in record order.
  bool seek(std::string_view key, bool exact = false);
  std::string key() const;  // current row's key in the current order, UTF-8

  // ---- Copies ---------------------------------------------------------------------
  // Writes the rows that are not deleted, memo texts included, in record order, to a
  // new table file `name` in `dir` with the same structure (overwritten; no tags).
  Status copy_to(const std::filesystem::path& dir, std::string_view name) const;
  // The same rows into a table in memory. A memo that cannot be read fails the copy with
  // a message naming the table and the row.
  Result<Table> copy_to_memory(std::string_view name) const;
  // Appends every row of `source` that is not deleted, each value going into the field of
  // the same name (rules of replace()); fields the source lacks stay blank. A value that
  // does not fit stops the append with an error naming the field and the source row;
  // rows appended before it stay.
  Status append_from(const Table& source);

 private:
  struct Impl;
  explicit Table(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

namespace testing {
// Called before every write of the engine to its files (writes, truncations, syncs,
// renames, files made or removed) with the file's name. A non-zero return is taken as the
// errno of that write, which then fails; a test can also end the process there. Empty by
// default.
void set_write_hook(std::function<int(const std::string& file)> hook);

// One write of the engine that succeeded, as the observer below sees it.
struct IoEvent {
  enum class Kind {
    Write,       // fd, offset, data
    Truncate,    // fd, offset = the new size
    Sync,        // fd: fdatasync done, what the file holds is on the disk
    Create,      // fd, path: a file made (or opened to be made anew)
    Rename,      // path -> to
    Remove,      // path
    SyncFolder,  // path: the folder's entries are on the disk
  };
  Kind kind = Kind::Write;
  int fd = -1;
  std::filesystem::path path, to;
  uint64_t offset = 0;
  std::string_view data;
};
// Called after every write of the engine to its files that succeeded, with what it did:
// a test records an operation's writes and syncs and rebuilds what a disk could hold after
// losing power at any of them. Empty by default.
void set_io_observer(std::function<void(const IoEvent&)> observer);

// Syncs the engine has made so far: `syncs` counts each file or folder synced, `rounds`
// the waits for them (the syncs of one round overlap, so a round costs about one sync).
struct SyncCounts {
  uint64_t syncs = 0, rounds = 0;
};
SyncCounts sync_counts();

// Makes the machine's boot number read as `id` (0: the real one again), so that a test
// can open files as after a restart of the machine.
void set_boot_id(uint64_t id);
}  // namespace testing

// Windows-1252 <-> UTF-8 (exposed for the index and for tests).
std::string utf8_to_cp1252(std::string_view utf8);
std::string cp1252_to_utf8(std::string_view bytes);

}  // namespace xbase
