#pragma once
// input.dat of the scale chip card: the card the shop's scale reads.
//
// Format: one line per card field, "address value" CR LF, the address in decimal
// left-aligned in 4 ("32  ", "113 "), then the value at once. Fields of width 27 are cut
// or blank-filled to exactly 27 characters (lines of 31 bytes); the others are written as
// built. Windows-1252 bytes. Addresses and contents:
//   32, 59, 86, 113      header lines 1-4 (27 blanks for an empty line)
//   140   "Doc.N." + doc_nume as stored + "/" + parte      (document parts)
//         "Doc.N." + doc_nume trimmed, right-aligned in 10 (a processing)
//   167   breed text, trimmed
//   194   "N.: " + ear tag (14) + " " + sex word
//   221   "Nato:" + birth ddmmyy + " Mac:" + slaughter ddmmyy
//   248   "Nato in Italia"
//   275   "Presso: " + birth-farm name; nothing when that name is empty
//   302   "All.Da: " + farm short name         329  the farm's address line
//   356   cutting wording: "Mac. in ITALIA " + slaughterhouse EC stamp,
//         else "Mac.Da :" + slaughterhouse short name
//   383   cutting wording: "Sez. in ITALIA " + laboratory EC stamp,
//         else the slaughterhouse's address line
//   410, 437             header lines 5, 6
//   464 (7) recipient code   471 (8) slaughter ddmmyyyy   479 (6) grams zero-filled
//   485 "U"   768 (10) slaughterhouse EC stamp as held   778 (10) mat_nume
//   788 (1) doc_tipo   789 (14) doc_matr
// The values at 464..789 are written as built, not cut or padded.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

#include "emission/header_lines.h"
#include "platform/result.h"

namespace emission {

enum class CardSource {
  DocumentParts,  // the programs docmca2a / docmca2b: one recipient group of docma
  Processing,     // the methods chip / chipl / chiplab: one processing's print row
};

struct ScaleCardInput {
  CardSource source = CardSource::DocumentParts;
  HeaderLines headers;   // by doc_tipo (parts) or the row's cons_r*/ente_r* (processing)
  QString doc_nume;      // as stored: 10 characters, right-aligned
  QString parte;         // the group's part codes (document parts only)
  QString doc_tipo, doc_matr, mat_nume;
  QDate mat_data, nas_data;  // null: empty date
  QString sog_razz, sog_sess, nas_ragi, pro_ragic, pro_indic;  // anima_dati or the row
  // Fields 356 and 383. Document parts: `sezionamento` is the emission form's box,
  // `slaughter_bcee`/`slaughter_ragic`/`slaughter_indic` the login's dove_*, `lab_bcee`
  // the form's "Bollo CEE" text. Processing: the wording is always the cutting one at
  // 356 (row's mat_bcee); 383 is "Sez. in ITALIA " + row's lab_bcee when `has_lab`
  // (the row's lab_prov + lab_codi are not empty), else the row's mat_indi, given as
  // `slaughter_indic`.
  bool sezionamento = false;
  bool has_lab = false;  // processing only
  QString slaughter_bcee, slaughter_ragic, slaughter_indic, lab_bcee;
  QString recipient;     // 7 characters: province part + code part
  int64_t grams = 0;     // group weight (parts, with yields) or the processing's weight
};

// The bytes of input.dat. Errors, checked before anything is built:
//   a weight of 1000 kg or more (check_six_digit_grams);
//   a sex other than "M", "F", "C" ("M", "F" for a processing): "Sesso soggetto non valido".
platform::Result<QByteArray> scale_card_input(const ScaleCardInput& in);

// One line of input.dat: the address left-aligned in 4, the value, CR LF; a `width` > 0
// cuts or fills the value to that width. CR and LF in the value become blanks (one_line).
QByteArray card_line(int address, const QString& value, int width = 0);

}  // namespace emission
