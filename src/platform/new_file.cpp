#include "platform/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The names in `dir`, case folded: what a new name must not be, in any letter case.
std::set<std::string> taken_names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.insert(folded(entry.path().filename().string()));
  return names;
}

std::string candidate(std::string_view stem, std::string_view ext, int n) {
  std::string name(stem);
  if (n > 1) name += "_" + std::to_string(n);
  name += ext;
  return name;
}

// Enough for any folder a person keeps; past it the folder is refused, not searched on.
constexpr int kMostNames = 100000;

}  // namespace

Result<fs::path> create_new_file(const fs::path& dir, std::string_view stem, std::string_view ext) {
  std::set<std::string> taken = taken_names(dir);
  for (int n = 1; n <= kMostNames; ++n) {
    const std::string name = candidate(stem, ext, n);
    if (taken.count(folded(name))) continue;
    const fs::path path = dir / name;
    // "x": created only when no file of that name exists (O_CREAT | O_EXCL).
    if (std::FILE* f = std::fopen(path.c_str(), "wbx")) {
      std::fclose(f);
      return path;
    }
    if (errno != EEXIST) return fail("Impossibile creare il file " + path.string() + ": " + std::strerror(errno));
    taken.insert(folded(name));  // another writer took it since the folder was read
  }
  return fail("Nessun nome libero per il file " + (dir / candidate(stem, ext, 1)).string());
}

fs::path free_file_name(const fs::path& dir, std::string_view stem, std::string_view ext) {
  const std::set<std::string> taken = taken_names(dir);
  for (int n = 1; n <= kMostNames; ++n) {
    const std::string name = candidate(stem, ext, n);
    if (!taken.count(folded(name))) return dir / name;
  }
  return dir / candidate(stem, ext, 1);
}

}  // namespace platform
