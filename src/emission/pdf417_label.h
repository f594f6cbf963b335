#pragma once
// The PDF417 label text: 636 characters, the fields below in order, each padded with
// blanks or cut to its width (a longer text keeps its first characters).
//   1-4    (27 each, centred) header lines 1-4
//   5      (27) "Doc.N." + doc_nume as stored + "/" + parte (parts) or the 20-character
//          cut-name field (processing)
//   6      (27) "Bovino : " + ear tag          7 (23) "Macellato il:" + dd-mm-yyyy
//   8      (27) breed text, trimmed            9 (23) "Sesso       :" + sex word
//   10     (27) "Nato In: ITALIA"              11 (23) "Data Nascita:" + dd-mm-yyyy
//   12     (50) 7 blanks + "Presso: " + birth-farm name, or 8 blanks
//   13     (50) "Allevato da :" + farm name     14 (50) 13 blanks + farm locality
//   15     (50) cutting wording: "Macellato in Italia " + slaughterhouse EC stamp,
//          else "Macellato da:" + slaughterhouse short name
//   16     (50) cutting wording: "Sezionato in Italia " + laboratory EC stamp,
//          else 13 blanks + slaughterhouse locality line
//   17-18  (27 each, centred) header lines 5, 6
//   19 (7) recipient code   20 (8) slaughter ddmmyyyy   21 (6) grams zero-filled
//   22 (16) identifier: parts: doc_nume as stored + parte; processing: doc_nume trimmed
//          right-aligned in 10 + the cut-name field; right-aligned in 16 or cut to its
//          first 16, blanks made "0"
//   23 (10) check value (check_value.h) over fields 19-22.
// The symbol carries the text's Windows-1252 bytes (label_bytes()).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

#include "emission/header_lines.h"
#include "emission/scale_card.h"
#include "platform/result.h"

namespace emission {

constexpr int kLabelLength = 636;

struct LabelInput {
  CardSource source = CardSource::DocumentParts;
  HeaderLines headers;
  QString doc_nume;   // as stored (10, right-aligned)
  QString parte;      // parts: the group's part codes; processing: the 20-character cut name
  QString doc_matr;
  QDate mat_data, nas_data;
  QString sog_razz, sog_sess, nas_ragi, pro_ragi, pro_indic;
  // Parts: `sezionamento` the emission form's box, slaughter_* the login's dove_bcee,
  // dove_ragic, dove_indic, lab_bcee the form's "Bollo CEE". Processing: always the
  // cutting wording with the row's mat_bcee (slaughter_bcee) and lab_bcee.
  bool sezionamento = false;
  QString slaughter_bcee, slaughter_ragic, slaughter_indic, lab_bcee;
  QString recipient;  // 7
  int64_t grams = 0;
};

// The 636-character text. Errors, before anything is built: a weight of 1000 kg or
// more (check_six_digit_grams); a sex other than "M", "F", "C": "Sesso soggetto non valido".
platform::Result<QString> label_text(const LabelInput& in);

// The bytes the symbol carries (Windows-1252 of the text, 636 bytes).
QByteArray label_bytes(const QString& text);

}  // namespace emission
