#pragma once
// Helpers of the store's tests: a temporary data folder, rows and files read back.

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"

#include "platform/xbase/table.h"
#include "store/data_folder.h"

namespace store_test {

namespace fs = std::filesystem;

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("store-test-") {}
};

// Every test starts a fresh run: shared by default, as at program start.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store::set_default_share(xbase::Share::Shared); }
  void TearDown() override { store::set_default_share(xbase::Share::Shared); }
  TempDir tmp;
  const fs::path& dir() const { return tmp.path(); }
};

using testsupport::read_bytes;
using testsupport::write_bytes;

// Names of the files of a folder, lower case, sorted (folders marked with a trailing /).
inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back(e.is_directory() ? n + "/" : n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Bytes and modification time of every file of a folder.
struct FileState {
  std::string bytes;
  long long mtime_ns = 0;
  bool operator==(const FileState&) const = default;
};
inline std::map<std::string, FileState> snapshot(const fs::path& dir) {
  std::map<std::string, FileState> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    out[e.path().filename().string()] = {read_bytes(e.path()),
                                         (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return out;
}

// The rows of a table that are not deleted, each as field name -> stored text (memo
// fields as their text), in record order.
using Row = std::map<std::string, std::string>;
inline std::vector<Row> rows_of(const fs::path& dir, const std::string& name) {
  std::vector<Row> out;
  auto t = xbase::Table::open(dir, name, xbase::Share::Shared);
  EXPECT_TRUE(t.ok()) << name << ": " << (t.ok() ? "" : t.message());
  if (!t.ok()) return out;
  for (t->go_top(); !t->eof(); t->skip()) {
    Row r;
    for (const auto& f : t->structure()) {
      if (f.type == 'M') {
        auto m = t->read_memo(f.name);
        r[f.name] = m.ok() ? *m : "<damaged>";
      } else {
        r[f.name] = t->text(f.name);
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

inline std::vector<std::string> tag_names(const fs::path& dir, const std::string& name) {
  std::vector<std::string> out;
  auto t = xbase::Table::open(dir, name, xbase::Share::Shared);
  if (!t.ok()) return out;
  for (const auto& tag : t->tags()) out.push_back(tag.name + "=" + tag.expression);
  return out;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

}  // namespace store_test

#include "platform/ui/prompt.h"
#include "store/reindex.h"

namespace store_test {

// Records the progress callbacks and the message boxes in one sequence, as
// "clear", "lines|l1|l2|l3" and "box|text".
class Recorder : public ui::Prompter {
 public:
  Recorder() { previous_ = ui::install_prompter(this); }
  ~Recorder() override { ui::install_prompter(previous_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  ui::Answer ask(const ui::Prompt& p) override {
    prompts.push_back(p);
    events.push_back("box|" + p.text.toStdString());
    return ui::Answer::Ok;
  }
  store::Progress progress() {
    return {[this] { events.push_back("clear"); },
            [this](const QString& a, const QString& b, const QString& c) {
              events.push_back("lines|" + a.toStdString() + "|" + b.toStdString() + "|" + c.toStdString());
            }};
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& p : prompts) out.push_back(p.text.toStdString());
    return out;
  }

  std::vector<std::string> events;
  std::vector<ui::Prompt> prompts;

 private:
  ui::Prompter* previous_ = nullptr;
};

// Creates table `name` in `dir` with these rows; rows whose index is in `deleted` are
// then marked deleted.
inline void make_table(const fs::path& dir, const std::string& name, const xbase::Structure& s,
                       const std::vector<xbase::Assignments>& rows, const std::vector<size_t>& deleted = {}) {
  auto t = xbase::Table::create(dir, name, s);
  ASSERT_TRUE(t.ok()) << t.message();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto st = t->append(rows[i]);
    ASSERT_TRUE(st.ok()) << st.message();
    if (std::find(deleted.begin(), deleted.end(), i) != deleted.end()) {
      auto d = t->mark_deleted();
      ASSERT_TRUE(d.ok()) << d.message();
    }
  }
  auto c = t->close();
  ASSERT_TRUE(c.ok()) << c.message();
}

inline xbase::Structure with_field_changed(xbase::Structure s, const std::string& name, char type, int width,
                                           int decimals) {
  for (auto& f : s)
    if (f.name == name) f = {name, type, width, decimals};
  return s;
}

inline xbase::Structure without_field(xbase::Structure s, const std::string& name) {
  std::erase_if(s, [&](const xbase::Field& f) { return f.name == name; });
  return s;
}

}  // namespace store_test
