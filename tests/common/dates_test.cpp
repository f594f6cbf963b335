// Dates between the tables, Qt and the boxes' "dd-MM-yyyy" text.
#include <gtest/gtest.h>

#include "common/dates.h"
#include "platform/clock.h"

namespace {

// Text that names no real day gives the empty date, never a neighbouring one: 31-04 does not roll
// over to 1 May. Surrounding spaces are accepted.
TEST(Dates, TextNamesADayThatExistsOrNone) {
  struct Case {
    const char* text;
    xbase::Date date;
  } cases[] = {
      {"20-12-2026", {2026, 12, 20}},
      {" 01-01-2000 ", {2000, 1, 1}},
      {"29-02-2024", {2024, 2, 29}},  // leap year
      {"29-02-2026", {}},             // common year
      {"31-04-2026", {}},
      {"00-01-2026", {}},
      {"32-02-2026", {}},
      {"aa-bb-cccc", {}},
      {"  -  -    ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(common::date_of_text(QString::fromLatin1(c.text)), c.date);
    // Only a real day can make the way back; the text returns without its outer spaces.
    if (!c.date.empty()) {
      EXPECT_EQ(common::date_text(c.date), QString::fromLatin1(c.text).trimmed());
      EXPECT_EQ(common::to_date(common::to_qdate(c.date)), c.date);
    }
  }
  EXPECT_EQ(common::date_text({}), "");
  EXPECT_FALSE(common::to_qdate({}).isValid());
  EXPECT_TRUE(common::to_date(QDate()).empty());
}

TEST(Dates, TodayComesFromTheClockAndDaysCountAcrossMonths) {
  platform::set_fixed_now({2026, 3, 1, 100});
  EXPECT_EQ(common::today(), (xbase::Date{2026, 3, 1}));
  EXPECT_EQ(common::today_qdate(), QDate(2026, 3, 1));
  // The fixed time is global, so it is released before it can reach other tests.
  platform::reset_clock();
  // February 2026 has 28 days, so the 27th to 1 March is 2; swapping the dates changes the sign.
  EXPECT_EQ(common::days_between({2026, 2, 27}, {2026, 3, 1}), 2);
  EXPECT_EQ(common::days_between({2026, 3, 1}, {2026, 2, 27}), -2);
  // An empty date gives 0, which a caller cannot tell from two equal days.
  EXPECT_EQ(common::days_between({}, {2026, 3, 1}), 0);
}

}  // namespace
