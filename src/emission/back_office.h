#pragma once
// The scale back-office file: one record per recipient group, appended to
// tmpdir/BERKEL_<shop code>.txt, with a lot counter per shop in the table AVERY_BERKEL.
//
// Record: 417 characters + CR LF, Windows-1252. Every field stands between two "|",
// fields are separated by ",", nothing follows the last "|". Texts are centred in 35
// (a longer text keeps its first 35; values as stored, trailing blanks counting).
//   1 (2) lot counter 01..99   2 (6) doc_nume trimmed, right-aligned in 6 (first 6)
//   3, 4 (35) certifying-body texts of the type   5 (35) "Doc." + (doc_nume + parte)
//   trimmed + " Bovino:" + ear tag   6 (35) breed trimmed + " - " + sex word
//   7 (35) "Nato In: ITALIA il " + birth dd-mm-yy   8 (35) "Allevato da :" + farm short
//   name (15 as stored)   9 (35) farm locality   10 (35) "Macellato:" + dd-mm-yy +
//   (cutting wording: " In Italia " + first 6 of the slaughterhouse stamp; else " " +
//   slaughterhouse short name)   11 (35) "Sezionato in Italia " + laboratory stamp, else
//   the slaughterhouse locality   12 (35) control-body text   13 (8) grams zero-filled
//   14 (6) slaughter date + 20 days ddmmyy   15 (1) "0"
//
// AVERY_BERKEL (in the data folder, kept between runs): mac_prov C 2, mac_codi C 5,
// num_lotto N 2. It is opened, updated and closed within one call, so no handle of it
// stays open between runs.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "platform/result.h"

namespace emission {

struct BackOfficeInput {
  QString doc_tipo, mac_escl;   // mac_escl of the recipient shop (types "3", "4")
  QString doc_nume, parte, doc_matr;
  QString sog_razz, sog_sess;   // breed text (ret_razz), sex letter
  QDate nas_data, mat_data;
  QString pro_ragic, pro_indic;
  bool sezionamento = false;    // the emission form's box
  QString slaughter_bcee, slaughter_ragic, slaughter_indic;  // the login's dove_*
  QString lab_bcee;             // the form's "Bollo CEE"
  int64_t grams = 0;
};

// Fields 2..15 joined as in the file, without field 1 and the line end. Errors, in this
// order: an empty breed text "Razza soggetto non valida"; a sex other than "M", "F", "C"
// "Sesso soggetto non valido"; a type other than "1", "2", "3", "4", "6"
// "Tipo certificato errato"; 100000 kg or more (field 13 has 8 digits).
platform::Result<QString> back_office_fields(const BackOfficeInput& in);

// The whole line: "|" + counter (2 digits) + "|," + fields + CR LF, as bytes.
QByteArray back_office_line(int counter, const QString& fields);

// tmpdir/"BERKEL_" + the letters and digits of `shop_code` + ".txt" (always inside
// `tmpdir`). Error when the code has none.
platform::Result<std::filesystem::path> back_office_path(const std::filesystem::path& tmpdir,
                                                         const QString& shop_code);

// The shop's next lot counter, stored: 1 for a shop not in AVERY_BERKEL (a row is added),
// else the stored one + 1, and 1 after 99. Creates the table in `dir` when missing.
platform::Result<int> next_lot_counter(const std::filesystem::path& dir, const QString& mac_prov,
                                       const QString& mac_codi);

// Appends `line` to the file at `path` (created when missing; emptied first when
// `empty_first`). The file is replaced whole (QSaveFile), so a failed write leaves it as
// it was, never half a record. Error: "Errore in fase di creazione/apertura file " + the
// file name.
platform::Status append_back_office(const std::filesystem::path& path, const QByteArray& line,
                                    bool empty_first);

}  // namespace emission
