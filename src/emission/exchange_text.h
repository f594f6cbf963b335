#pragma once
// Pieces every exchange file and label text of the outputs is built from.
//
// - Values taken from tables or typed by the user go through clean() before they are
//   placed: a "|", CR or LF inside a value becomes a blank, so no value can end a line or
//   a field of the file it goes into.
// - Files leave as Windows-1252 bytes (exchange_bytes()); a character that has no
//   Windows-1252 form becomes '?'. Lines end with CR LF.
// - Fixed widths are filled with common::str_lun (cut to the first characters, padded).

#include <QByteArray>
#include <QDate>
#include <QString>

namespace emission {

// `value` with every "|", CR and LF replaced by a blank.
QString clean(const QString& value);

// Windows-1252 bytes of `text` (after clean() where it holds data).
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
