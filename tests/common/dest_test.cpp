/*
 * Checks the export of the four registers to dest.txt, comparing the result byte for byte with a
 * stored file. The export first asks for confirmation, then writes, then reports success or
 * failure in a second prompt. It can be given registers that are already open together with a
 * target folder, or a data folder whose tables it opens and closes itself. The tests cover both
 * ways, along with refusal, an unwritable target and a missing register.
 */
#include "common/dest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/ui/prompt.h"
#include "registers_fixture.h"
#include "store/data_folder.h"

namespace {

// A file that cannot be opened yields a text with its path, so the comparison fails readably. Two
// missing files still differ, because their paths do.
QByteArray read_file(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "missing: " + path.toUtf8();
  return f.readAll();
}

// Makes a std::string of a literal, so that a field value is not passed as a bare character
// pointer.
std::string s(const char* v) { return v; }

class DestTest : public RegistersFixture {
 protected:
  void fill() {
    // Registers filled out of code order, with a deleted row and a name that needs
    // Windows-1252.
    add("macel", {{"mac_prov", s("13")}, {"mac_codi", s("00020")}, {"mac_ragi", s("MACELLERIA ROSSI")},
                  {"mac_piva", s("01234567890")}, {"mac_indi1", s("VIA ROMA 1")}, {"mac_indi2", s("06100 PERUGIA")},
                  {"mac_indi3", s("NON ESPORTATA")}, {"mac_sigl", s("PG")}, {"isc_d820", xbase::Date{2008, 3, 15}},
                  {"dim_d820", xbase::Date{2009, 1, 1}}});
    add("macel", {{"mac_prov", s("13")}, {"mac_codi", s("00007")}, {"mac_ragi", s("CANCELLATA")}});
    // Deletion applies to the current row, here the one just added, so no other add may come
    // between.
    ASSERT_TRUE(t("macel").mark_deleted().ok());
    // The two bytes are the UTF-8 form of a capital A with grave accent, which Windows-1252 stores
    // as the single byte C0.
    add("macel", {{"mac_prov", s("13")}, {"mac_codi", s("00005")}, {"mac_ragi", s("CARNI DI CITT\xC3\x80")}});
    add("labse", {{"lab_prov", s("05")}, {"lab_codi", s("00007")}, {"lab_ragi", s("LABORATORIO TAGLIO")},
                  {"lab_piva", s("09876543210")}, {"lab_indi1", s("NON ESPORTATA")},
                  {"lab_indic", s("VIA DEI MACELLI 12 - TERNI.")}, {"isc_d820", xbase::Date{2007, 11, 2}}});
    add("ris", {{"ris_prov", s("05")}, {"ris_codi", s("00009")}, {"ris_ragi", s("TRATTORIA DA GINO")},
                {"ris_piva", s("11111111111")}, {"ris_indic", s("PIAZZA GRANDE 2")}, {"ris_sigl", s("TR")},
                {"isc_data", xbase::Date{2006, 1, 1}}});
    add("interm", {{"int_prov", s("07")}, {"int_codi", s("00002")}, {"int_ragi", s("COMMERCIO CARNI")},
                   {"int_indi1", s("VIA DEL COMMERCIO 5")}, {"int_indi2", s("00100 ROMA")},
                   {"isc_data", xbase::Date{2006, 1, 1}}});
    // Code 00001 is added after 00002, so rows exported in the order of entry would not match the
    // expected file.
    add("interm", {{"int_prov", s("07")}, {"int_codi", s("00001")}, {"int_ragi", s("INTERMEDIARIO UNO")},
                   {"int_piva", s("22222222222")}});
  }
  QString dest_path() const { return QDir(dir()).absoluteFilePath("dest.txt"); }
};

TEST_F(DestTest, WritesTheGoldenFileAndSaysWhere) {
  fill();
  // No answer is queued in this test, and the export goes ahead: the prompter's default does not
  // refuse the question.
  ui::ScriptedPrompter prompts;
  common::dest(registers(), dir());
  EXPECT_EQ(read_file(dest_path()), read_file(COMMON_GOLDEN_DIR "/dest.txt"));
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[0],
            (ui::Prompt{u"Per scaricare gli archivi ora è consigliabile\n"
                        u"fare l'aggiornamento effettuabile in fase di autenticazione!\n"
                        u"Scaricarli ora?"_qs,
                        ui::Icon::Question, "Scarico archivi", ui::Buttons::YesNo}));
  EXPECT_EQ(prompts.prompts()[1],
            (ui::Prompt{"Scarico effettuato su file: " + dest_path(), ui::Icon::Information, "Scarico archivi"}));
}

// The file is created even with nothing to export, and its size of 0 shows that no heading is
// written.
TEST_F(DestTest, EmptyRegistersGiveAnEmptyFile) {
  ui::ScriptedPrompter prompts;
  common::dest(registers(), dir());
  ASSERT_TRUE(QFile::exists(dest_path()));
  EXPECT_EQ(QFileInfo(dest_path()).size(), 0);
}

TEST_F(DestTest, AnsweringNoLeavesTheOldFile) {
  fill();
  {
    QFile f(dest_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vecchio\r\n");
  }
  ui::ScriptedPrompter prompts;
  prompts.queue(ui::Answer::No);
  common::dest(registers(), dir());
  // The question comes before the file is opened for writing; opening it earlier would already
  // have emptied the old content.
  EXPECT_EQ(read_file(dest_path()), "vecchio\r\n");
  EXPECT_EQ(prompts.prompts().size(), 1u);
}

TEST_F(DestTest, UnwritableFolderIsReportedAndNothingElseHappens) {
  fill();
  ui::ScriptedPrompter prompts;
  // The subfolder does not exist, so the file cannot be created there. The question is still asked
  // first, which makes two prompts.
  common::dest(registers(), dir() + "/manca");
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[1].icon, ui::Icon::Stop);
  EXPECT_TRUE(prompts.prompts()[1].text.contains("dest.txt"));
}

TEST_F(DestTest, LotLoadingModeOpensTheRegistersItselfAndClosesThem) {
  fill();
  // Closing the fixture's own tables also matters for the last check: an open one would make the
  // exclusive opening fail.
  tables_.clear();  // the folder has no table open, as in lot-loading mode
  store::DataFolder folder(path());
  ui::ScriptedPrompter prompts;
  common::dest(folder);
  EXPECT_EQ(read_file(dest_path()), read_file(COMMON_GOLDEN_DIR "/dest.txt"));
  EXPECT_EQ(prompts.prompts().back().icon, ui::Icon::Information);
  // An exclusive opening succeeds only when nobody else holds the table, so it shows that the
  // export has closed each register.
  for (const char* name : {"macel", "labse", "ris", "interm"})
    EXPECT_TRUE(store::open_table(path(), name, xbase::Share::Exclusive).ok()) << name << " left open";
}

// One missing register stops the whole export: no partial dest.txt with the other three is left
// behind, and the second prompt reports the failure.
TEST_F(DestTest, LotLoadingModeWithARegisterMissingWritesNothing) {
  fill();
  // The tables are closed before the removal, since Windows does not normally delete a file that
  // is still open.
  tables_.clear();
  ASSERT_TRUE(QFile::remove(QDir(dir()).absoluteFilePath("ris.dbf")));
  store::DataFolder folder(path());
  ui::ScriptedPrompter prompts;
  common::dest(folder);
  EXPECT_FALSE(QFile::exists(dest_path()));
  ASSERT_EQ(prompts.prompts().size(), 2u);
  EXPECT_EQ(prompts.prompts()[1].icon, ui::Icon::Stop);
  EXPECT_EQ(prompts.prompts()[1].title, "Scarico archivi");
}

}  // namespace
