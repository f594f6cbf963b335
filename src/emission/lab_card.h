#pragma once
// input.dat of the cutting-laboratory chip card. Lines as the scale card's
// (card_line: address left-aligned in 4, value, CR LF, Windows-1252). Every value except
// those at 416, 423 and 450 is cut or blank-filled to its width:
//   32, 59, 86, 113 (27) header lines 1-4    140 (10) doc_nume as stored
//   150 (1) doc_tipo    151 (20) parte       171 (14) doc_matr
//   185 (4) breed code (2) + mother's code   189 (1) sex letter as held
//   190 (1) herd-book flag                   191 (8) birth yyyymmdd
//   199 (27) birth-farm name, or "Nato in Italia" when empty
//   226 (27) farm short name   253 (27) farm address line
//   280 (27) slaughterhouse short name   307 (27) its address line
//   334 (10) slaughterhouse EC stamp     344 (8) slaughter yyyymmdd   352 (10) mat_nume
//   362, 389 (27) header lines 5, 6
//   416 (7) laboratory code (blanks when the document names none)
//   423 (6) grams zero-filled            450 (10) check value (check_value.h) over
//           416 + slaughter ddmmyyyy + 423 + the document code: doc_nume + parte
//           right-aligned in 16 (cut to its first 16), blanks made "0".
//
// Breed codes (case-sensitive, first rule that matches):
//   document parts: the first of "Chianin" 52, "Marchigian" 51, "Romagnol" 54,
//     "Maremman" 55, "Podolic" 56, "Incrocio" 00 that the text contains, else two
//     blanks; then the mother's code mtt_razz; 190 is sog_lgn as held.
//   processings: "Incrocio" -> "00" + mother's code by the first breed word found
//     (Marchigiana 51, Chianina 52, Romagnola 54, Maremmana 55, Podolica 56; the
//     slaughter form's method looks for the stems "Marchigian"..., the search form's for
//     the masculine forms "Marchigiano"...), flag blank;
//     "Tipo Genetico" -> code by the stems, mother's code and flag blank;
//     "Razza" -> code by the full names, flag "S", mother's code blank;
//     anything else: blanks.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

#include "emission/header_lines.h"
#include "emission/scale_card.h"
#include "platform/result.h"

namespace emission {

enum class ProcessingForm {
  SlaughterForm,  // chipl: breed stems
  Search,         // chiplab: masculine breed forms
};

struct LabCardInput {
  CardSource source = CardSource::DocumentParts;
  ProcessingForm form = ProcessingForm::SlaughterForm;  // processing only
  HeaderLines headers;
  QString doc_nume;      // as stored (10, right-aligned)
  QString doc_tipo;
  QString parte;         // group's part codes; a processing's caller passes ""
  QString doc_matr;
  QString sog_razz, sog_sess, sog_lgn, mtt_razz;
  QDate nas_data, mat_data;
  QString nas_ragi, pro_ragic, pro_indic;
  // The slaughterhouse: the login's dove_ragic, dove_indic, dove_bcee (document parts) or
  // the row's mat_ragi, mat_indi, mat_bcee (processing).
  QString slaughter_ragic, slaughter_indic, slaughter_bcee;
  QString mat_nume;
  QString lab_code;      // 7: docma's lab_prov + lab_codi, or the caller's `lab`
  int64_t grams = 0;
};

// Breed code and mother's code (4 characters) and herd-book flag of field 185 / 190.
struct LabBreed {
  QString code4;
  QString flag;
};
LabBreed lab_breed(const LabCardInput& in);

// The bytes of input.dat. Error: a weight of 1000 kg or more (check_six_digit_grams).
// The sex is written as held: this card refuses none.
platform::Result<QByteArray> lab_card_input(const LabCardInput& in);

}  // namespace emission
