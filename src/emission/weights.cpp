#include "emission/weights.h"

#include <cmath>

namespace emission {

int64_t part_grams(int kg, int resa) {
  const int64_t yield = resa == 0 ? 80 : resa;
  return static_cast<int64_t>(kg) * yield * 10;
}

int64_t grams_from_kg(double kg) {
  // The stored value is the nearest double to a decimal of at most three places; its
  // product by 1000 lies within a tiny fraction of a gram of the whole number, so
  // rounding (not truncation) gives that number.
  return static_cast<int64_t>(std::llround(kg * 1000.0));
}

platform::Status check_six_digit_grams(int64_t grams) {
  if (grams >= 0 && grams <= 999999) return platform::Status::success();
  const int64_t g = grams < 0 ? -grams : grams;
  const QString kg = QStringLiteral("%1%2,%3")
                         .arg(grams < 0 ? QStringLiteral("-") : QString())
                         .arg(g / 1000)
                         .arg(g % 1000, 3, 10, QLatin1Char('0'));
  return platform::fail(
      QStringLiteral("Peso di %1 kg non ammesso: il massimo è 999,999 kg").arg(kg).toStdString());
}

QString zero_filled(int64_t value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

int64_t hundredths_of_kg(int64_t grams) { return (grams + 5) / 10; }

}  // namespace emission
