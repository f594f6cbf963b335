// The config helpers on a real config table.

#include <gtest/gtest.h>

#include "store/check.h"
#include "store/config.h"
#include "store_test_util.h"

namespace {

using namespace store_test;
using xbase::Table;

using Config = StoreTest;

TEST_F(Config, ReadsAndWritesRecordOneAndTheHeaderLines) {
  Recorder quiet;
  ASSERT_EQ(store::corr_ver_config(dir()), store::CheckOutcome::Created);
  auto t = Table::open(dir(), "config", xbase::Share::Exclusive);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(store::config_varn(*t), QString());
  EXPECT_TRUE(store::config_agg_data(*t).empty());
  EXPECT_EQ(store::config_line(*t, 1, 1), QStringLiteral("CONSORZIO  ALLEVATORI UNITI"));
  // Header lines count from zero here, so at(3) is the fourth line of record 2: 27 spaces,
  // returned with the padding intact. Record 3 does not exist, and reading it gives an empty
  // string.
  EXPECT_EQ(store::config_header_lines(*t, 2).at(3), QString(27, u' '));
  EXPECT_EQ(store::config_line(*t, 3, 1), QString());

  ASSERT_TRUE(store::set_config_varn(*t, QStringLiteral(" 42 ")).ok());
  ASSERT_TRUE(store::set_config_agg_data(*t, xbase::Date{2009, 2, 3}).ok());
  ASSERT_TRUE(store::set_config_line(*t, 2, 7, QStringLiteral("Laboratorio Rossi")).ok());
  EXPECT_FALSE(store::set_config_line(*t, 3, 7, QStringLiteral("x")).ok());
  EXPECT_FALSE(store::set_config_line(*t, 1, 16, QStringLiteral("x")).ok());
  ASSERT_TRUE(t->close().ok());

  auto rows = rows_of(dir(), "config");
  ASSERT_EQ(rows.size(), 2u);
  // The value went in as " 42 ", so it is trimmed before being padded to the ten characters of the
  // field. The date is stored as year, month, day.
  EXPECT_EQ(rows[0].at("VARN"), "42        ");
  EXPECT_EQ(rows[0].at("AGG_DATA"), "20090203");
  EXPECT_EQ(trimmed(rows[1].at("VARN")), "");
  EXPECT_EQ(trimmed(rows[1].at("RIGA07")), "Laboratorio Rossi");
  EXPECT_EQ(trimmed(rows[0].at("RIGA07")), "");
}

TEST_F(Config, WriteToAnEmptyConfigLandsInRecordOne) {
  make_table(dir(), "config", store::layout("config").fields, {});
  auto t = Table::open(dir(), "config", xbase::Share::Exclusive);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(store::config_varn(*t), QString());
  // One write into an empty table leaves both records there, the second with its default lines.
  ASSERT_TRUE(store::set_config_varn(*t, QStringLiteral("7")).ok());
  EXPECT_EQ(t->record_count(), 2u);
  EXPECT_EQ(store::config_varn(*t), QStringLiteral("7"));
  EXPECT_EQ(store::config_line(*t, 2, 2), QStringLiteral("      GIOVENCO AMBRATO     "));
}

}  // namespace
