#pragma once
// Internals of the table engine shared by its source files; not part of the interface.

#include <cstdint>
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

// ---- Storage ------------------------------------------------------------------------
// Where the rows and memo texts of a table live. Records are raw bytes of the record
// length, deleted mark included; memo texts are Windows-1252 bytes. Record numbers start
// at 1. Every call either completes its write or returns an Error; the file backend
// orders its writes so that a process killed between two calls leaves a readable table.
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
  // store is left as it is).
  virtual platform::Status rewrite(std::string records, uint32_t n) = 0;
  // Drops every row and every memo text.
  virtual platform::Status zap() = 0;
  // Index of the table: saved tags (empty vector: no index file) and the header flag.
  virtual platform::Status save_tags(const std::vector<cdx::Tag>& tags) = 0;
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
  std::optional<std::vector<cdx::Tag>> tags;  // nullopt: no index file
  std::filesystem::path dbf_path;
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
