// The start-up's decisions: when the registers are downloaded, which next document
// number goes into config, and which road follows the login.

#include "app/start.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using app::download_due;
using app::next_document_number;

TEST(StartDecisions, DownloadDue) {
  const QDate today(2026, 3, 16);
  struct Case {
    const char* what;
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

TEST(StartDecisions, NextDocumentNumber) {
  struct Case {
    const char* doc_varn;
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

}  // namespace
