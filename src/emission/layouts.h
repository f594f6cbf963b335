#pragma once
// The report layouts of the outputs of a document's parts. Each prints one row: the
// document's docma row with the values the program gives it added as fields of the row
// (`stringa`, `crazza`, `sesso`, `consorzio_r1`..`r4`, `enteterzo_r1`, `enteterzo_r2`,
// `punto_ven`, `peso_par`, ...), and the symbols as images. Symbols are drawn at a fixed
// module width from the symbol itself (barcode::printed), never from a stretched bitmap.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <array>

#include "platform/barcode/symbol.h"
#include "platform/report/layout.h"
#include "platform/result.h"

namespace emission {

// A GS1-128 symbol ready to print as bars: the symbol, its module width and bar height,
// the box it takes with its quiet zones, and its image at 600 dpi (the label row's field).
struct PrintedSymbol {
  QImage image;
  QSizeF size_mm;
  barcode::Symbol symbol;
  double module_mm = 0;
  double bar_mm = 0;
};

// docmpdf1: the PDF417 label of a recipient group (A6), the symbol in field `a`, printed
// in a box of `symbol_mm` (barcode::printed's size_mm).
report::Layout docmpdf1_layout(const QSizeF& symbol_mm);

// A GS1-128 symbol of the sectioning labels as a copy of the label prints it: bars 10 mm
// high, drawn as vectors from a 300 dpi dot; modules of 1/100 inch (0.254 mm: 3 dots of a
// 300 dpi printer, 6 of a 600 dpi one) when the symbol with its quiet zones fits the width
// of a copy, else of 1/150 inch (0.169 mm: 2 and 4 dots), which the longest lines need (AI
// 7030 or 7031 with a 27-character stamp: 550 modules with the quiet zones, 93.1 mm, in
// the 95.5 mm a copy leaves them). Both are whole dots at either resolution, so every bar
// prints as wide as it is drawn. Error when it fits neither.
platform::Result<PrintedSymbol> ean128_printed(const barcode::Symbol& symbol);

// docmEAN128c_1 (one copy) or docmEAN128c_4 (four copies of the label on the page):
// the four GS1-128 symbols `riga1`..`riga4` with their printable lines.
report::Layout docm_ean128_layout(int copies, const std::array<PrintedSymbol, 4>& symbols);

// documento_di_sezionamento: the cutting document of a group (A4).
report::Layout sezionamento_layout();

}  // namespace emission
