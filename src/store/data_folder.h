#pragma once
// The data folder and the eight local tables open in it for the run.
//
// A DataFolder is a directory path plus, after sel(), the eight tables open exclusively
// in their fixed slots: docma 1, macel 2, labse 3, lotti 4, lavor 5, config 6, ris 7,
// interm 8. It owns those handles; the pointers that table() hands out stay valid until
// close_all(), the next sel(), or the folder's destruction. Work tables are not kept here.
//
// The run-wide default sharing mode starts Shared and becomes Exclusive for the rest of
// the run once the index tags have been rebuilt (util_1_b); open_table() without a mode
// follows it.

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/result.h"
#include "platform/xbase/table.h"

namespace store {

xbase::Share default_share();
void set_default_share(xbase::Share share);  // util_1_b, and tests resetting the run

// Opens a table of `dir` in the default sharing mode, or in `share`.
platform::Result<xbase::Table> open_table(const std::filesystem::path& dir, std::string_view name);
platform::Result<xbase::Table> open_table(const std::filesystem::path& dir, std::string_view name,
                                          xbase::Share share);

class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path dir);
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();

  const std::filesystem::path& dir() const { return dir_; }

  // Opens the eight tables exclusively, each in its slot, in record order and on its
  // first record. Tables already open are closed first. When one cannot be opened none
  // stays open and the Status names that table.
  platform::Status sel();
  // Closes every table of the folder (writing indexes that changed). Harmless when none
  // is open.
  void close_all();
  bool all_open() const;

  // The open table in `slot` (1..8) or named `name` (one of the eight, any case), or
  // nullptr when it is not open.
  xbase::Table* table(int slot);
  xbase::Table* table(std::string_view name);

 private:
  std::filesystem::path dir_;
  std::array<std::optional<xbase::Table>, 8> slots_;
};

}  // namespace store
