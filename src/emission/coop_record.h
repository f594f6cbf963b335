#pragma once
// The COOP PDF417 record: 223 characters (213 without the laboratory's field 16), each
// field left-aligned and blank-filled or cut, except 14 and 22:
//   1 "F"  2 "01"  3 "99993"  4 (30) doc_nume trimmed + parte  5 (20) breed trimmed
//   6 (20) category by doc_tani: "A" Vitellone, "B" Vitello, "E" Scottona
//   7 (3) "ITA"  8 (9) "ITA"  9 (20) farm short name  10 (3) "ITA"
//   11 (10) slaughterhouse EC stamp  12 (20) slaughterhouse short name
//   13 (8) slaughter yymmdd + 2 blanks
//   14 (2) age: (days from birth to slaughter) / 30 + 1, rounded half up, right-aligned
//          (two blanks when either date is empty)
//   15 (3) "ITA"  16 (10) laboratory EC stamp (absent: field left out)  17 "0"
//   18 (20) slaughterhouse short name  19 (10) "V.A.R.N."  20 (10) "7T-MRO"
//   21 (10) doc_nume trimmed + parte
//   22 (6) group weight in hundredths of a kg, rounded, zero-filled

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/result.h"

namespace emission {

struct CoopInput {
  QString doc_nume, parte, sog_razz, doc_tani, pro_ragic;
  QString slaughter_bcee, slaughter_ragic;  // the login's dove_bcee, dove_ragic
  QDate mat_data, nas_data;
  std::optional<QString> lab_bcee;  // the laboratory's EC stamp; nullopt: not found
  int64_t grams = 0;
};

// The record. Errors: a category other than "A", "B", "E": "Tipo Animale non valido";
// an age that does not fit two digits (birth after slaughter, or more than 99):
// "Età del soggetto non valida"; a weight of 10000 kg or more: "Peso del gruppo non
// ammesso" (field 22 holds at most 9999.99 kg).
platform::Result<QString> coop_record(const CoopInput& in);

}  // namespace emission
