// New files that replace none: the names taken in turn, and writers at the same moment,
// in one folder on disk, never sharing a name.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../support/temp_folder.h"
#include "platform/new_file.h"

namespace {

namespace fs = std::filesystem;

using testsupport::read_bytes;
using testsupport::write_bytes;

TEST(NewFile, TakesTheNameThenTheFirstFreeNumberInAnyLetterCase) {
  testsupport::TempDir dir("zelvora-newfile-");
  const fs::path d = dir.path();
  struct Step {
    const char* before;  // a file another program left, or ""
    const char* taken;   // the name the next call takes
  } steps[] = {
      {"", "stampa_lavorazione_21_1_2.pdf"},
      {"", "stampa_lavorazione_21_1_2_2.pdf"},
      {"STAMPA_LAVORAZIONE_21_1_2_3.PDF", "stampa_lavorazione_21_1_2_4.pdf"},
      {"stampa_lavorazione_21_1_2_5.pdf", "stampa_lavorazione_21_1_2_6.pdf"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.taken);
    if (*s.before) write_bytes(d / s.before, "kept");
    EXPECT_EQ(platform::free_file_name(d, "stampa_lavorazione_21_1_2", ".pdf"), d / s.taken);
    auto made = platform::create_new_file(d, "stampa_lavorazione_21_1_2", ".pdf");
    ASSERT_TRUE(made.ok()) << made.message();
    EXPECT_EQ(*made, d / s.taken);
    EXPECT_EQ(fs::file_size(*made), 0u);
    write_bytes(*made, s.taken);
  }
  EXPECT_EQ(read_bytes(d / "STAMPA_LAVORAZIONE_21_1_2_3.PDF"), "kept");
  EXPECT_EQ(read_bytes(d / "stampa_lavorazione_21_1_2.pdf"), "stampa_lavorazione_21_1_2.pdf");
  // Without an extension the number ends the name.
  auto bare = platform::create_new_file(d, "stampa_lavorazione_21_1_2", "");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(*bare, d / "stampa_lavorazione_21_1_2");

  const auto missing = platform::create_new_file(d / "manca", "certificato_120", ".pdf");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("certificato_120.pdf"), std::string::npos) << missing.message();
}

// Writers that all look for a name at once each get one of their own: the name is taken
// by creating the file, not by having seen it free.
TEST(NewFile, WritersAtTheSameMomentNeverShareAName) {
  testsupport::TempDir dir("zelvora-newfile-");
  constexpr int kWriters = 8, kEach = 25;
  std::vector<std::vector<fs::path>> made(kWriters);
  std::vector<std::string> errors(kWriters);
  {
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        for (int i = 0; i < kEach; ++i) {
          auto p = platform::create_new_file(dir.path(), "certificato_120", ".pdf");
          if (!p) {
            errors[w] = p.message();
            return;
          }
          made[w].push_back(*p);
        }
      });
    for (auto& t : writers) t.join();
  }
  std::set<fs::path> names;
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(errors[w], "") << "writer " << w;
    names.insert(made[w].begin(), made[w].end());
  }
  EXPECT_EQ(names.size(), size_t(kWriters * kEach));
  size_t on_disk = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++on_disk;
  EXPECT_EQ(on_disk, size_t(kWriters * kEach));
}

}  // namespace
