#pragma once
// The longest values a field takes, for the tests that print forms at their widest: a
// text as long as its field (upper-case words, the widest letters a name or an address
// of the registers is written in), a number with every digit of its width.

#include <QString>
#include <QStringList>
#include <QDate>
#include <QVariant>
#include <cmath>
#include <string>

#include "platform/report/row.h"
#include "platform/xbase/table.h"

namespace testsupport {

// Exactly `width` characters of upper-case words and single blanks, ending in a letter:
// what a name or an address filling its field looks like. `variant` starts the words
// elsewhere, so that the fields of one row read differently.
inline QString longest_text(int width, int variant = 0) {
  static const QStringList words = QStringLiteral(
      "AZIENDA AGRICOLA MONTEVERDE DI SAN MARTINO MAGGIORE SOCIETA COOPERATIVA "
      "VIA DELLA MADONNA DEL PIANO MARGHERITA CASTELVECCHIO BORGONUOVO").split(QLatin1Char(' '));
  QString s;
  for (qsizetype i = variant; s.size() < width; ++i) s += words[i % words.size()] + QLatin1Char(' ');
  s.truncate(width);
  if (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.back() = QLatin1Char('M');
  return s;
}

// The largest number of a numeric field of `width` characters with `decimals` decimals.
inline double longest_number(int width, int decimals) {
  const int digits = decimals > 0 ? width - decimals - 1 : width;
  return std::pow(10.0, digits) - std::pow(10.0, -decimals);  // 999.99 for width 6, 2 decimals
}

// A row with every field of `fields` at its longest: texts by longest_text (each field
// its own variant, its position), numbers by longest_number, dates a date, logicals true.
// Memo fields are left out (layouts print none).
inline report::Row longest_row(const xbase::Structure& fields) {
  report::Row row;
  int variant = 0;
  for (const xbase::Field& f : fields) {
    const QString name = QString::fromStdString(f.name).toLower();
    switch (f.type) {
      case 'C': row.set(name, longest_text(f.width, variant++)); break;
      case 'N': row.set(name, longest_number(f.width, f.decimals)); break;
      case 'D': row.set(name, QDate(2026, 12, 28)); break;
      case 'L': row.set(name, true); break;
      default: break;
    }
  }
  return row;
}

}  // namespace testsupport
