#pragma once
// Helpers of the table engine's tests: a temporary folder, file bytes, child programs.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/needs_tool.h"
#include "../../support/temp_folder.h"

#include "platform/xbase/table.h"

namespace xbase_test {

namespace fs = std::filesystem;

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("xbase-test-") {}
};

using testsupport::read_bytes;
using testsupport::write_bytes;

inline fs::path fixtures() { return fs::path(ZELVORA_FIXTURES) / "xbase-native"; }

// Runs a program (absolute path, no shell) and returns its standard output; exit status
// in `status`.
inline std::string run(const std::vector<std::string>& argv, int& status) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return text;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// UPPER() of a UTF-8 text, as Windows-1252 bytes the way the index keeps them.
inline std::string upper1252(const std::string& utf8) {
  std::string b = xbase::utf8_to_cp1252(utf8);
  for (auto& c : b) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 0x20);
  }
  return b;
}

inline xbase::Table must(platform::Result<xbase::Table> r) {
  EXPECT_TRUE(r.ok()) << r.message();
  if (!r.ok()) throw std::runtime_error(r.message());
  return std::move(r).value();
}

}  // namespace xbase_test
