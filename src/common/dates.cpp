/*
 * Converts between table dates, QDate and the "dd-MM-yyyy" text, carrying "no date" through each
 * form.
 */
#include "common/dates.h"

#include "platform/clock.h"

namespace common {

QDate to_qdate(const xbase::Date& d) {
  return d.empty() ? QDate() : QDate(d.year, d.month, d.day);
}

xbase::Date to_date(const QDate& d) {
  return d.isValid() ? xbase::Date{d.year(), d.month(), d.day()} : xbase::Date{};
}

QString date_text(const xbase::Date& d) {
  if (d.empty()) return {};
  // Padded with zeros to a fixed width: 5 March 2021 gives "05-03-2021", which date_of_text()
  // reads back.
  return QStringLiteral("%1-%2-%3")
      .arg(d.day, 2, 10, QLatin1Char('0'))
      .arg(d.month, 2, 10, QLatin1Char('0'))
      .arg(d.year, 4, 10, QLatin1Char('0'));
}

xbase::Date date_of_text(const QString& text) {
  return to_date(QDate::fromString(text.trimmed(), QStringLiteral("dd-MM-yyyy")));
}

xbase::Date today() {
  const platform::LocalDateTime t = platform::now();
  return xbase::Date{t.year, t.month, t.day};
}

QDate today_qdate() { return to_qdate(today()); }

// From 30-12-2023 to 02-01-2024 is 3. A result of 0 means the same day or a missing date.
int days_between(const xbase::Date& from, const xbase::Date& to) {
  if (from.empty() || to.empty()) return 0;
  return int(to_qdate(from).daysTo(to_qdate(to)));
}

}  // namespace common
