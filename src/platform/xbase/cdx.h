#pragma once
// The structural compound index file (.cdx), compact layout: a tag directory and one
// B+-tree per tag, in 512-byte nodes. This module only encodes and decodes files; the
// table keeps the keys in memory and decides when to write them.
//
// Contract
// - read() decodes every tag of a file written by us or by another xBase program
//   (leaf bit widths taken from each leaf, interior numbers big-endian, keys rebuilt from
//   the previous key with its padding). Any inconsistency (a pointer outside the file or
//   not on a node boundary, a count that does not fit its node, a loop) is an Error
//   naming the file, never a crash.
// - write() replaces the file atomically (a temporary file beside it, then a rename),
//   so a crash leaves the old or the new index, never a mix.
// - write() takes each tag's entries in index order: ascending by (key, recno), checked
//   (a descending tag's entries are written in the order given). Character keys compress
//   their trailing blanks, numeric ones (as read from another program's file) their
//   trailing 0x00 bytes. Tag headers are written in the order given (the creation
//   order), the directory keys sorted by name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace xbase::cdx {

struct Entry {
  std::string key;   // exactly key_length bytes, Windows-1252, blank-padded
  uint32_t recno = 0;
  friend auto operator<=>(const Entry&, const Entry&) = default;
};

struct Tag {
  std::string name;        // upper case, at most 10 characters
  std::string expression;  // key expression as stored in the tag header's pool
  std::string filter;      // FOR expression, empty when none (the table makes none)
  uint16_t key_length = 0;
  bool descending = false;
  bool unique = false;
  // false: numeric or date keys (8 bytes, from another program's file). The header does
  // not record the type, so read() takes a tag as numeric when its expression is a bare
  // field name, its keys are 8 bytes and they look like encoded numbers (see cdx.cpp).
  bool character = true;
  std::vector<Entry> entries;  // in index order: sorted by (key, recno)
};

platform::Result<std::vector<Tag>> read(const std::filesystem::path& file);
// A tag name write() takes: 1..10 bytes, none a blank or below it.
bool valid_tag_name(const std::string& name);
// `stamp` (at most kStampSize bytes) goes into the directory header at kStampOffset, a range
// that the format reserves and other readers skip; the rest of the range is zero.
platform::Status write(const std::filesystem::path& file, const std::vector<Tag>& tags,
                       std::string_view stamp = {});

// ---- Single pages, for an index kept up to date in place -------------------------
constexpr uint32_t kPageSize = 512;
constexpr uint32_t kNoPage = 0xFFFFFFFF;
constexpr uint32_t kStampOffset = 16;
constexpr uint32_t kStampSize = 64;

struct Page {
  bool leaf = true;
  bool root = false;
  uint32_t left = kNoPage, right = kNoPage;
  std::vector<Entry> entries;      // leaf: the entries; interior: each child's greatest
  std::vector<uint32_t> children;  // interior only, one per entry
};

// Room of a leaf for its entry array and stored key bytes.
constexpr int kLeafSpace = 488;
// Children an interior page of `key_length`-byte keys holds.
int interior_capacity(uint16_t key_length);
// Key bytes entry `cur` stores in a leaf after `prev` (nullptr: first of its leaf).
int stored_bytes(const Entry* prev, const Entry& cur, uint16_t key_length, char pad);
// Bytes of one entry of the array of a leaf whose greatest record number is `max_recno`.
int leaf_entry_bytes(uint16_t key_length, uint32_t max_recno);
// Encodes a page the way write() does (dup 0 for a leaf's first entry, capped prefixes).
void encode_page(const Page& page, uint16_t key_length, char pad, uint8_t* out);
// Decodes one page; false with `why` set when its bytes cannot be a page of this tag.
// A leaf's first entry must store its whole key (ours always do).
bool decode_page(const uint8_t* bytes, uint16_t key_length, char pad, Page& out, std::string& why);

// The tag directory and tag headers of an index file, without the trees.
struct Head {
  std::string name;        // as stored, upper case
  std::string expression;
  std::string filter;
  uint16_t key_length = 0;
  bool descending = false;
  bool unique = false;
  uint32_t header = 0;     // offset of the tag header
  uint32_t root = 0;
};
struct Directory {
  std::vector<Head> tags;       // in header order, the creation order
  std::string stamp;            // the kStampSize bytes at kStampOffset
  std::vector<uint32_t> pages;  // the pages of the directory's own tree
};
// Reads through `fd` (a file of `size` bytes named `name` in messages).
platform::Result<Directory> read_directory(int fd, uint64_t size, const std::string& name);

}  // namespace xbase::cdx
