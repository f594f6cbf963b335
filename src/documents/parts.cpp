/*
 * Small conversions for codes, numbers and timestamps, plus a name look-up that leaves its table
 * on the row found. They keep no state of their own.
 */
#include "documents/parts.h"

#include <QDate>

#include "platform/clock.h"

namespace documents {

int part_index(const QString& code) {
  const QString c = code.trimmed().toLower();
  for (size_t i = 0; i < kParts.size(); ++i)
    if (c == QLatin1String(kParts[i].code)) return int(i);
  return -1;
}

QString code7(const QString& prov, const QString& codi) {
  return common::str_lun(2, prov, QStringLiteral("LEFT")) +
         common::str_lun(5, codi, QStringLiteral("LEFT"));
}

std::optional<QString> find_name(xbase::Table* table, common::Register r, const QString& prov,
                                 const QString& codi) {
  if (!common::seek_code(table, r, prov, codi)) return std::nullopt;
  return common::trim_right(q(table->text(common::info(r).ragi)));
}

std::optional<long long> number_value(const QString& s) {
  const QString t = s.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  // The whole text must be an integer: "12.5" gives nullopt, while "0" gives a real 0.
  const long long v = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The seconds are padded with blanks, not zeros, to keep 13 characters: 3 March 2024 at 01:00:05
// gives "20240303 3605".
QString timestamp_now() {
  const auto t = platform::now();
  return QStringLiteral("%1%2%3%4")
      .arg(t.year, 4, 10, QLatin1Char('0'))
      .arg(t.month, 2, 10, QLatin1Char('0'))
      .arg(t.day, 2, 10, QLatin1Char('0'))
      .arg(t.seconds, 5, 10, QLatin1Char(' '));
}

}  // namespace documents
