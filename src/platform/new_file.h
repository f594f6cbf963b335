#pragma once
// A file that replaces none: files the program keeps for the user (a print kept as a PDF,
// a period export) are never written over an earlier one. The name asked for is used when
// it is free; when it is taken, "_2", "_3", ... go before its extension
// (certificato_120.pdf, certificato_120_2.pdf, ...).
//
// A name counts as taken when a file of that name exists in any letter case: the data
// folder is shared with programs that ignore case, as the tables' names do. The name is
// taken by creating the file exclusively, so two writers, in this process or another,
// never take one name, whatever they saw of the folder before.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Creates the empty file `stem` + `ext` in `dir` (`ext` with its dot, or empty), or the
// first free of stem_2 + ext, stem_3 + ext, ... Returns its path; the caller writes it
// whole (a save file over it) or removes it. Error: the folder cannot take a new file (the
// message names the file tried and why).
Result<std::filesystem::path> create_new_file(const std::filesystem::path& dir, std::string_view stem,
                                              std::string_view ext);

// The name create_new_file() would take now, creating nothing: for a question put before
// the file is written. Another writer may take it first; the name written is the one
// create_new_file() returns.
std::filesystem::path free_file_name(const std::filesystem::path& dir, std::string_view stem,
                                     std::string_view ext);

}  // namespace platform
