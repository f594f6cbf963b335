/*
 * Turns typed document numbers into fixed-width keys and successor numbers, with text_value() as
 * the one parser behind them all.
 */
#include "store/keys.h"

namespace store {

long long text_value(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Stops at 12 digits at most, far below overflow, yet still too long for docma_nume() to show.
    if (value > 99'999'999'999LL) break;  // already past anything 10 characters can show
    value = value * 10 + (text[i].unicode() - u'0');
  }
  return negative ? -value : value;
}

QString docma_nume(const QString& number) {
  const QString digits = QString::number(text_value(number));
  // A minus sign takes one of the ten places: -999999999 fits, -1234567890 becomes asterisks.
  if (digits.size() > 10) return QString(10, u'*');
  return digits.rightJustified(10, u' ');
}

QString docma_n(const QString& type, const QString& number) {
  return type.trimmed() + docma_nume(number);
}

QString next_varn(const QString& last_number) {
  return QString::number(text_value(last_number) + 1);
}

}  // namespace store
