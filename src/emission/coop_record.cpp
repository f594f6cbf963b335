/*
 * Checks a group's data and lays it out as one string of fixed-width fields without separators, so
 * a reader finds each field by its position alone.
 */
#include "emission/coop_record.h"

#include "common/helpers.h"
#include "emission/exchange_text.h"
#include "emission/weights.h"

namespace emission {

platform::Result<QString> coop_record(const CoopInput& in) {
  const QString tani = in.doc_tani.trimmed();
  QString category;
  if (tani == QLatin1String("A")) category = QStringLiteral("Vitellone");
  else if (tani == QLatin1String("B")) category = QStringLiteral("Vitello");
  else if (tani == QLatin1String("E")) category = QStringLiteral("Scottona");
  else return platform::fail("Tipo Animale non valido");

  // Age: days / 30 + 1, rounded half up (integers: (days + 45) / 30). A missing date
  // leaves the field blank.
  QString age = QStringLiteral("  ");
  if (in.nas_data.isValid() && in.mat_data.isValid()) {
    const qint64 days = in.nas_data.daysTo(in.mat_data);
    // 104 days give 149 / 30 = 4, 105 days give 150 / 30 = 5. Negative days need their own case:
    // division truncates, so -10 would give 35 / 30 = 1 and pass as an age.
    const qint64 months = days < 0 ? -1 : (days + 45) / 30;
    if (months < 0 || months > 99) return platform::fail("Età del soggetto non valida");
    age = QString::number(months).rightJustified(2, QLatin1Char(' '));
  }
  const int64_t hundredths = hundredths_of_kg(in.grams);
  // The limit applies after rounding: 9999996 g becomes 1000000 hundredths, seven digits, and is
  // refused.
  if (in.grams < 0 || hundredths > 999999) return platform::fail("Peso del gruppo non ammesso");

  QString s;
  auto put = [&s](int width, const QString& value) {
    s += common::str_lun(width, one_line(value), QStringLiteral("LEFT"));
  };
  const QString document = in.doc_nume.trimmed() + in.parte;
  put(1, QStringLiteral("F"));
  put(2, QStringLiteral("01"));
  put(5, QStringLiteral("99993"));
  put(30, document);
  put(20, in.sog_razz.trimmed());
  put(20, category);
  put(3, QStringLiteral("ITA"));
  put(9, QStringLiteral("ITA"));
  put(20, in.pro_ragic);
  put(3, QStringLiteral("ITA"));
  put(10, in.slaughter_bcee);
  put(20, in.slaughter_ragic);
  put(8, date_text(in.mat_data, "yymmdd"));
  s += age;
  put(3, QStringLiteral("ITA"));
  // Without a stamp nothing is put, not even blanks, so every later field starts ten characters
  // earlier.
  if (in.lab_bcee) put(10, *in.lab_bcee);
  put(1, QStringLiteral("0"));
  put(20, in.slaughter_ragic);
  put(10, QStringLiteral("V.A.R.N."));
  put(10, QStringLiteral("7T-MRO"));
  put(10, document);
  s += zero_filled(hundredths, 6);
  return s;
}

}  // namespace emission
