/*
 * Joins four fixed-width items into 37 bytes and reduces them to a ten-digit check text.
 */
#include "emission/check_value.h"

#include "common/helpers.h"
#include "emission/exchange_text.h"

namespace emission {

QString check_value(const QString& code7, const QString& date8, const QString& grams6,
                    const QString& identifier16) {
  const QByteArray items = exchange_bytes(common::str_lun(7, code7, QStringLiteral("LEFT")) +
                                          common::str_lun(8, date8, QStringLiteral("LEFT")) +
                                          common::str_lun(6, grams6, QStringLiteral("LEFT")) +
                                          common::str_lun(16, identifier16, QStringLiteral("LEFT")));
  constexpr uint64_t kModulus = 10000000000ULL;  // ten digits
  constexpr uint64_t kBase = 131;
  uint64_t v = 0;
  // v stays below 10^10, so the product stays near 1.3 * 10^12 and cannot overflow 64 bits. The
  // cast keeps bytes above 127 from counting as negative.
  for (char c : items) v = (v * kBase + static_cast<unsigned char>(c)) % kModulus;
  return QStringLiteral("%1").arg(static_cast<qulonglong>(v), 10, 10, QLatin1Char('0'));
}

}  // namespace emission
