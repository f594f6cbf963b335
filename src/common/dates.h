#pragma once
// Dates as the program shows and keeps them: table dates (xbase::Date, empty for no date)
// and Qt's QDate (invalid for no date), the "dd-MM-yyyy" text of the boxes and the
// reports, and today from the one clock (platform::now, which tests can set).

#include <QDate>
#include <QString>

#include "platform/xbase/table.h"

namespace common {

// The empty date and the invalid QDate stand for each other.
QDate to_qdate(const xbase::Date& d);
xbase::Date to_date(const QDate& d);
// "dd-MM-yyyy"; the empty text for the empty date.
QString date_text(const xbase::Date& d);
// The date a "dd-MM-yyyy" text names (blanks around it allowed); the empty date for a
// text that names none (an impossible day included).
xbase::Date date_of_text(const QString& text);
xbase::Date today();
QDate today_qdate();
// Days from `from` to `to` (negative when `to` comes first); 0 when either is empty.
int days_between(const xbase::Date& from, const xbase::Date& to);

}  // namespace common
