#pragma once
// Barcode symbols: PDF417, Code 128, EAN-13 and GS1-128, encoded with zint and kept as
// a matrix of modules, from which images, bitmap files and printed symbols are drawn.
//
// Contract
// - An encoder returns a Symbol or an Error whose message is for the user. Every warning
//   zint gives is a failure, as is every error: zint "corrects" some requests with only a
//   warning (an 8-column PDF417 that needs more than 90 rows silently gets more columns),
//   and a label must never change its shape unnoticed. A PDF417 that comes back with
//   other data columns than asked is refused as well.
// - Data goes in as bytes: the PDF417 label texts are Windows-1252 bytes encoded in byte
//   compaction exactly as given (no ECI, no character-set guessing), so a reader gets the
//   same bytes back.
// - A Symbol is a plain value (copyable, no zint state behind it). `width` and `rows`
//   count modules; each row of a stacked symbol is `row_height` modules high. For the
//   1D symbologies rows == 1 and the bar height is chosen when drawing.
// - Drawing is always in whole pixels per module: an image is never stretched, so every
//   module of a symbol is exactly as wide as every other (see image.h).
// Not thread-safe beyond what zint is: the program draws from one thread.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/result.h"

namespace barcode {

using platform::Error;
using platform::Result;
using platform::Status;

enum class Symbology { Pdf417, Code128, Ean13, Gs1_128 };

struct Symbol {
  Symbology symbology = Symbology::Code128;
  int width = 0;       // modules per row, without quiet zones
  int rows = 0;        // 1 for the 1D symbologies
  int row_height = 1;  // modules per row of a stacked symbol (PDF417: 3)
  int columns = 0;     // PDF417 only: the data columns it was made with
  // What the symbol carries, as a reader gets it back: the bytes of a PDF417 or Code
  // 128, the 13 digits of an EAN-13 (check digit included), the element string of a
  // GS1-128 with a GS (0x1D) where a variable-length element is followed by another.
  QByteArray data;
  // rows * width booleans, row by row: true is a dark module.
  std::vector<uint8_t> modules;

  bool dark(int row, int column) const { return modules[static_cast<size_t>(row) * width + column] != 0; }
  // Quiet zone each side in modules that a drawing adds: 2 for PDF417, 11 for EAN-13
  // (its left margin), 10 for Code 128 and GS1-128.
  int quiet_zone() const {
    return symbology == Symbology::Pdf417 ? 2 : symbology == Symbology::Ean13 ? 11 : 10;
  }
};

// PDF417 of `bytes` with exactly `columns` data columns (the labels use 8), byte
// compaction, error-correction level chosen by zint for the data's length. Fails when
// the data needs more than 90 rows at that width, or on any zint warning.
Result<Symbol> pdf417(const QByteArray& bytes, int columns = 8);

// Code 128 of printable ASCII `text`, leading and trailing blanks kept.
Result<Symbol> code128(const QByteArray& text);

// EAN-13 of `twelve_digits` (exactly 12 digits); the check digit is computed and added.
// A 13th digit given by the caller is refused: the component owns the check digit.
Result<Symbol> ean13(const QByteArray& twelve_digits);

// One element of a GS1 element string: the application identifier and its data.
struct Gs1Element {
  QByteArray ai;    // "01", "3102", "10", "11", "90", "7030", "7031", "426"
  QByteArray data;  // the data after the AI, as the AI's rules allow
};

// The application identifiers the program writes, with their rules. Anything else is
// refused: the labels use no other AI.
//   01 14 digits | 3102 6 digits | 11 6 digits | 426 3 digits
//   10 1-20 characters | 90 1-30 characters | 7030, 7031 3 digits then 1-27 characters
// "characters" are printable ASCII (0x20..0x7E) without the brackets ( ) [ ], which
// would let typed text open an element of its own; fixed lengths and digit-only AIs are
// checked here. The GTIN's check digit of AI 01 is NOT checked: the retailer's article
// codes carry check digits of their own numbering and must stay as they are.
Status check_gs1(const std::vector<Gs1Element>& elements);

// The element string as a reader returns it (see Symbol::data): AIs and data in order,
// a GS after every element that is not of a fixed length and is followed by another.
QByteArray gs1_element_string(const std::vector<Gs1Element>& elements);
// The printable form under the bars: each AI in parentheses, "(01)0000...(3102)...".
QString gs1_printable(const std::vector<Gs1Element>& elements);

// GS1-128 of `elements` (at least one), after check_gs1(). zint builds it in GS1 mode
// without its own check-digit test; it puts an FNC1 after every variable-length element
// followed by another (AI 90 before 7030), which the reader gives back as GS.
Result<Symbol> gs1_128(const std::vector<Gs1Element>& elements);

}  // namespace barcode
