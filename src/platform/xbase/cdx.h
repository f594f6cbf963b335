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
platform::Status write(const std::filesystem::path& file, const std::vector<Tag>& tags);

}  // namespace xbase::cdx
