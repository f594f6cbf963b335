// The start-up's decisions: when the registers are downloaded, which next document
// number goes into config, and which road follows the login.

#include "app/start.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/run_settings.h"

#include "fixture.h"

namespace {

using app::download_due;
using app::next_document_number;

// A download is due once more than 7 days have passed: an age of 7 gives false, 8 gives true. A
// null date means never downloaded and is due, while a date ahead of today gives a negative age
// and is not. A request at login overrides the date, even one 30 days ahead.
TEST(StartDecisions, DownloadDue) {
  const QDate today(2026, 3, 16);
  struct Case {
    const char* what;
    // 1 when the download was asked for at login, otherwise 0.
    int agg_sino;
    QDate agg_data;
    bool due;
  } cases[] = {
      {"downloaded today", 0, today, false},
      {"7 days ago", 0, today.addDays(-7), false},
      {"8 days ago", 0, today.addDays(-8), true},
      {"a year ago", 0, today.addDays(-365), true},
      {"never downloaded", 0, QDate(), true},
      {"a date after today", 0, today.addDays(3), false},
      {"asked at login, today", 1, today, true},
      {"asked at login, a future date", 1, today.addDays(30), true},
  };
  for (const Case& c : cases) EXPECT_EQ(download_due(c.agg_sino, c.agg_data, today), c.due) << c.what;
}

// The text is read as far as it is numeric and one is added, so "41abc" gives 42, while "abc"
// counts as 0 and gives 1. A fraction is rounded, not cut: 9.6 plus 1 is 10.6 and comes out as 11.
// Padding and leading zeros do not survive.
TEST(StartDecisions, NextDocumentNumber) {
  struct Case {
    const char* doc_varn;
    // No value for a blank input, which has no number to follow; "0" does have one and gives 1.
    std::optional<QString> next;
  } cases[] = {
      {"41", QStringLiteral("42")},
      {"        41", QStringLiteral("42")},
      {"0041", QStringLiteral("42")},
      {"41abc", QStringLiteral("42")},
      {"abc", QStringLiteral("1")},
      {"0", QStringLiteral("1")},
      {"-5", QStringLiteral("-4")},
      {"9.6", QStringLiteral("11")},
      {"", std::nullopt},
      {"          ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_document_number(QString::fromLatin1(c.doc_varn)), c.next) << '"' << c.doc_varn << '"';
  }
}

// An incomplete login ends the program before scelta is considered, so "4" with an empty name
// still gives End. A name made only of spaces counts as empty. With a complete login, "4" skips
// the preparation and "0" or "2" goes through it.
TEST(StartDecisions, RoadAfterLogin) {
  auto session = [](const char* pro, const char* codi, const char* nome, const char* scelta) {
    app::Session s;
    s.chi_pro = QString::fromLatin1(pro);
    s.chi_codi = QString::fromLatin1(codi);
    s.chi_nome = QString::fromLatin1(nome);
    s.scelta = QString::fromLatin1(scelta);
    return s;
  };
  EXPECT_EQ(app::start_path(session("VR", "01001", "ROSSI MARIO", "0")), app::StartPath::Prepare);
  EXPECT_EQ(app::start_path(session("VR", "01001", "ROSSI MARIO", "2")), app::StartPath::Prepare);
  EXPECT_EQ(app::start_path(session("PG", "20001", "LAB", "4")), app::StartPath::MainWindowOnly);
  EXPECT_EQ(app::start_path(session("", "", "", "0")), app::StartPath::End);
  EXPECT_EQ(app::start_path(session("VR", "01001", "   ", "0")), app::StartPath::End);
  EXPECT_EQ(app::start_path(session("VR", "01001", "", "4")), app::StartPath::End);
}

// zelvora.ini: every key the installation sets, and the updater's path made absolute.
TEST(StartDecisions, InstallationSettings) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString ini = tmp.filePath("zelvora.ini");
  {
    // The block closes the file before the settings are read; until then the text could still sit
    // in the write buffer.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[service]\nwsdl=http://127.0.0.1:8080/DocVarn.wsdl\ntimeout_ms=2500\n"
            "[cipher]\npass_phrase=a1b2c3d4e5f6\n[consortium]\ntelephone=045 000000\n"
            "[programs]\nchip_writer=/opt/chip/writchip.exe\nupdater=bin/agg.exe\n");
  }
  const app::RunSettings s = app::load_run_settings(ini);
  EXPECT_EQ(s.service.wsdl_url, "http://127.0.0.1:8080/DocVarn.wsdl");
  EXPECT_EQ(s.service.timeout_ms, 2500);
  EXPECT_EQ(s.pass_phrase, "a1b2c3d4e5f6");
  EXPECT_EQ(s.telephone, "045 000000");
  EXPECT_EQ(s.chip_writer, "/opt/chip/writchip.exe");
  // A relative updater path is resolved against the data folder, an absolute one comes back
  // unchanged.
  EXPECT_EQ(app::updater_path(s, "/data/zelvora"), "/data/zelvora/bin/agg.exe");
  app::RunSettings absolute = s;
  absolute.updater = "/opt/agg/agg.exe";
  EXPECT_EQ(app::updater_path(absolute, "/data/zelvora"), "/opt/agg/agg.exe");

  // A folder without zelvora.ini: no address, no pass phrase, the default time-out, and
  // agg.exe in the data folder.
  const app::RunSettings none = app::load_run_settings(tmp.filePath("missing/zelvora.ini"));
  EXPECT_TRUE(none.service.wsdl_url.isEmpty());
  EXPECT_TRUE(none.pass_phrase.isEmpty());
  EXPECT_EQ(none.service.timeout_ms, 60000);
  EXPECT_EQ(app::updater_path(none, "/data/zelvora"), "/data/zelvora/agg.exe");
}

}  // namespace
