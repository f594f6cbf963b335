#pragma once
// Pieces every exchange file and label text of the outputs is built from.
//
// - Values taken from tables or typed by the user go through one_line() before they are
//   placed: a CR or LF inside a value becomes a blank, so no value can end the line or the
//   record it goes into (a card's field line, a CSV record, the text of a PDF417 symbol,
//   which a scanner sends on as typed keys). Only the back-office file, whose fields stand
//   between "|", also turns "|" into a blank (back_office_field()); everywhere else a "|"
//   separates nothing and is kept as typed.
// - Files leave as Windows-1252 bytes (exchange_bytes()); a character that has no
//   Windows-1252 form becomes '?'. Lines end with CR LF.
// - Fixed widths are filled with common::str_lun (cut to the first characters, padded).

#include <QByteArray>
#include <QDate>
#include <QString>

namespace emission {

// `value` with every CR and LF replaced by a blank.
QString one_line(const QString& value);
// `value` with every "|", CR and LF replaced by a blank: a field of the back-office file.
QString back_office_field(const QString& value);

// Windows-1252 bytes of `text` (after one_line() where it holds data).
QByteArray exchange_bytes(const QString& text);

// Dates: "ddmmyy", "ddmmyyyy", "yyyymmdd", "yymmdd", "dd-mm-yyyy", "dd-mm-yy"; the
// empty (null) date gives as many blanks as the pattern's length.
QString date_text(const QDate& date, const char* pattern);

// "Maschio", "Femmina", "Castrato" for "M", "F", "C" (compared after trimming); empty for
// anything else. `allow_castrated` false: "C" gives empty too.
QString sex_word(const QString& sex, bool allow_castrated = true);

// `text` right-aligned in `width` (cut to its first `width` characters when longer) with
// every blank, inside the text too, replaced by "0": the identifiers of the labels.
QString zero_blanks(const QString& text, int width);

// Only the letters and digits (ASCII) of `text`: what a file name built from data takes.
QString letters_and_digits(const QString& text);

}  // namespace emission
