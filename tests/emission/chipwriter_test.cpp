/*
 * Drives write_chip_card against a simulated writer program and checks the files that pass between
 * them in a temporary folder. A mode file sets how the simulator behaves, the card goes out in
 * input.dat, and the result is judged from output.dat. The answer rule and the choice of the
 * writer's path are also tested directly, without starting a writer.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <fstream>

#include "emission/chip_writer.h"
#include "../support/qt_app.h"
#include "../support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ChipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_app(); }
  testsupport::TempDir dir{"zelvora-chip-"};
  const fs::path sim{WRITCHIP_SIM};
  const QByteArray card{"32  CONSORZIO  ALLEVATORI UNITI\r\n479 280000\r\n"};

  void mode(const std::string& m) { write(dir.path() / "writchip-sim.mode", m); }
  // The stream is a temporary, so the file is closed before the next statement runs. Binary mode
  // keeps CR LF as given, and an existing file is replaced.
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, which the comparisons with the card report as a
  // difference.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ChipWriterTest, OutcomesOfTheWriter) {
  struct Case {
    const char* mode;
    bool ok;
    // Only "hang" runs into the limit, so a short one keeps the test quick.
    int timeout_ms;
  } cases[] = {
      {"ok", true, emission::kChipWriterTimeoutMs},
      {"empty", true, emission::kChipWriterTimeoutMs},
      {"0001", false, emission::kChipWriterTimeoutMs},
      {"nofile", false, emission::kChipWriterTimeoutMs},
      {"crash", false, emission::kChipWriterTimeoutMs},
      {"hang", false, 1500},
  };
  for (const Case& c : cases) {
    mode(c.mode);
    // Without this the copy from the previous round would satisfy the last check even if the
    // writer had not run.
    fs::remove(dir.path() / "writchip-card.dat");
    const platform::Status st = emission::write_chip_card(dir.path(), sim, card, c.timeout_ms);
    EXPECT_EQ(st.ok(), c.ok) << c.mode;
    if (!c.ok) {
      EXPECT_EQ(st.message(), "Errore in fase di scrittura chip card") << c.mode;
    }
    // The writer got the card and kept its copy, whatever it answered.
    EXPECT_EQ(read(dir.path() / "input.dat"), card.toStdString()) << c.mode;
    EXPECT_EQ(read(dir.path() / "writchip-card.dat"), card.toStdString()) << c.mode;
  }
}

TEST_F(ChipWriterTest, StaleAnswerOfAnEarlierCardNeverCounts) {
  write(dir.path() / "output.dat", "0000 Scrittura eseguita\r\n");
  mode("nofile");
  EXPECT_FALSE(emission::write_chip_card(dir.path(), sim, card));
  EXPECT_FALSE(fs::exists(dir.path() / "output.dat"));
  // A writer that cannot start leaves no answer either.
  write(dir.path() / "output.dat", "0000 Scrittura eseguita\r\n");
  // Nothing creates writchip.exe in the temporary folder, so the start itself fails.
  auto st = emission::write_chip_card(dir.path(), dir.path() / "writchip.exe", card);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.message(), "Errore in fase di scrittura chip card");
  EXPECT_FALSE(fs::exists(dir.path() / "output.dat"));
}

TEST_F(ChipWriterTest, AnswerLinesMustAllBeginWith0000) {
  // An empty answer file counts as success, while a missing one, checked after the loop, does not.
  struct Case {
    const char* answer;
    bool ok;
  } cases[] = {
      {"", true},
      {"0000\r\n", true},
      {"0000 a\r\n0000 b", true},
      {"0000 a\n0000 b\n", true},
      {"0000 a\r\n0001 b\r\n", false},
      {"0001\r\n", false},
      {"0000 a\r\n\r\n0000 b\r\n", false},  // an empty line in the middle
      {"000", false},
      {" 0000", false},
  };
  for (const Case& c : cases) {
    write(dir.path() / "output.dat", c.answer);
    EXPECT_EQ(emission::chip_answer_ok(dir.path()), c.ok) << c.answer;
  }
  fs::remove(dir.path() / "output.dat");
  EXPECT_FALSE(emission::chip_answer_ok(dir.path()));
}

TEST_F(ChipWriterTest, WriterPathFromTheSetting) {
  const fs::path data = "/srv/zelvora";
  EXPECT_EQ(emission::chip_writer_path(data, ""), data / "writchip.exe");
  EXPECT_EQ(emission::chip_writer_path(data, "  "), data / "writchip.exe");
  // A relative setting is taken from the data folder; an absolute one replaces it.
  EXPECT_EQ(emission::chip_writer_path(data, "bin/writer"), data / "bin/writer");
  EXPECT_EQ(emission::chip_writer_path(data, "/opt/writer/writchip"), fs::path("/opt/writer/writchip"));
}

TEST_F(ChipWriterTest, InputThatCannotBeWrittenStopsBeforeTheWriter) {
  const fs::path missing = dir.path() / "missing";
  auto st = emission::write_chip_card(missing, sim, card);
  ASSERT_FALSE(st);
  // This message differs from the writer's error, so it shows which step failed.
  EXPECT_EQ(st.message(), "Impossibile creare il file INPUT.DAT");
}

}  // namespace
