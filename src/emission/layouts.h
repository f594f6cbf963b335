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

#include "platform/report/layout.h"

namespace emission {

// A symbol ready to print: its image and the box that keeps every module equally wide.
struct PrintedSymbol {
  QImage image;
  QSizeF size_mm;
};

// docmpdf1: the PDF417 label of a recipient group (A6), the symbol in field `a`.
report::Layout docmpdf1_layout(const PrintedSymbol& symbol);

// docmEAN128c_1 (one copy) or docmEAN128c_4 (four copies of the label on the page):
// the four GS1-128 symbols `riga1`..`riga4` with their printable lines.
report::Layout docm_ean128_layout(int copies, const std::array<PrintedSymbol, 4>& symbols);

// documento_di_sezionamento: the cutting document of a group (A4).
report::Layout sezionamento_layout();

}  // namespace emission
