/*
 * Small text conversions without shared state, used to make table values fit for files and labels:
 * they replace or drop characters, format dates and encode the result as bytes.
 */
#include "emission/exchange_text.h"

#include "platform/xbase/table.h"

namespace emission {

// Replaces one character by one, so the length stays the same and a CR LF pair becomes two blanks.
QString one_line(const QString& value) {
  QString out = value;
  for (QChar& c : out)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return out;
}

QString back_office_field(const QString& value) {
  QString out = one_line(value);
  out.replace(QLatin1Char('|'), QLatin1Char(' '));
  return out;
}

QByteArray exchange_bytes(const QString& text) {
  const std::string bytes = xbase::utf8_to_cp1252(text.toStdString());
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString date_text(const QDate& date, const char* pattern) {
  const QString p = QString::fromLatin1(pattern);
  if (!date.isValid()) return QString(p.size(), QLatin1Char(' '));
  // The pattern is overwritten in place, so 7 March 2024 with "ddmmyy" gives "070324". Digits put
  // in by one step cannot match a later one, which looks for letters.
  QString out = p;
  // Only the patterns of the outputs: dd, mm, yyyy or yy.
  out.replace(QStringLiteral("dd"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
  out.replace(QStringLiteral("mm"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
  // The long form is tested first because "yyyy" also contains "yy" twice, and the short
  // replacement would turn 2024 into "2424".
  if (out.contains(QStringLiteral("yyyy")))
    out.replace(QStringLiteral("yyyy"), QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
  else
    out.replace(QStringLiteral("yy"), QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0')));
  return out;
}

QString sex_word(const QString& sex, bool allow_castrated) {
  const QString s = sex.trimmed();
  if (s == QLatin1String("M")) return QStringLiteral("Maschio");
  if (s == QLatin1String("F")) return QStringLiteral("Femmina");
  if (s == QLatin1String("C") && allow_castrated) return QStringLiteral("Castrato");
  return {};
}

// Padding and inner blanks both end up as zeros: "AB 1" in width 6 gives "00AB01".
QString zero_blanks(const QString& text, int width) {
  QString out = text.size() > width ? text.left(width) : text.rightJustified(width, QLatin1Char(' '));
  out.replace(QLatin1Char(' '), QLatin1Char('0'));
  return out;
}

// The ranges are spelled out because QChar's own letter test would also let accented letters
// through; "A-12/b" gives "A12b".
QString letters_and_digits(const QString& text) {
  QString out;
  for (QChar c : text)
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      out += c;
  return out;
}

}  // namespace emission
