/*
 * Builds the page descriptions of three printouts: the A6 label, the GS1-128 label sheet and the
 * cutting document. Each builder sets margins and a detail band, then places items downwards with
 * a running y in millimetres. Row values are reached through functions of a DrawContext, so they
 * are read when the page is drawn, not when the layout is built. Symbol sizes are fixed at build
 * time and must belong to the images later found in the row.
 */
#include "emission/layouts.h"

#include "common/helpers.h"

namespace emission {

namespace {

using report::Band;
using report::DrawContext;
using report::Font;

Font font(double size, bool bold = false, bool fixed = false) {
  Font f;
  f.point_size = size;
  f.bold = bold;
  f.fixed_pitch = fixed;
  return f;
}

// Gives empty text when there is no row, and strips trailing blanks only; callers trim again where
// leading blanks matter, as with the right-aligned document number.
QString field(const DrawContext& c, const QString& name) {
  return c.row ? common::trim_right(c.row->text(name)) : QString();
}
// The name is captured by value because the returned function outlives this call. Trimming both
// sides leaves centring to the alignment flags: header lines padded to 27 characters would
// otherwise be shifted by their own blanks.
report::TextFn f(const QString& name) {
  return [name](const DrawContext& c) { return field(c, name).trimmed(); };
}
report::ImageFn image(const QString& name) {
  return [name](const DrawContext& c) { return c.row ? c.row->image(name) : QImage(); };
}
// The weight is shown with two decimals: 12.5 prints as "12.50 kg".
QString kg(const DrawContext& c) {
  return c.row ? QString::number(c.row->number(QStringLiteral("peso_par")), 'f', 2) + QStringLiteral(" kg")
               : QString();
}

// The header lines 1-4 centred at y, 4 mm each; returns the next free y.
double header_block(Band& b, double y, double width, double size) {
  for (int i = 1; i <= 4; ++i)
    b.expr(QRectF(0, y + (i - 1) * 4.0, width, 4), f(QStringLiteral("consorzio_r%1").arg(i)),
           font(size, true), Qt::AlignHCenter | Qt::AlignVCenter);
  return y + 16;
}
double control_block(Band& b, double y, double width, double size) {
  for (int i = 1; i <= 2; ++i)
    b.expr(QRectF(0, y + (i - 1) * 4.0, width, 4), f(QStringLiteral("enteterzo_r%1").arg(i)),
           font(size), Qt::AlignHCenter | Qt::AlignVCenter);
  return y + 8;
}

}  // namespace

report::Layout docmpdf1_layout(const PrintedSymbol& symbol) {
  report::Layout l;
  l.name = QStringLiteral("docmpdf1");
  l.page_size = QPageSize(QPageSize::A6);
  l.margins_mm = QMarginsF(5, 5, 5, 5);
  l.rows_per_page = 1;
  // The 10 is the left and right margins of 5 mm together: A6, 105 mm wide, leaves 95 mm. If the
  // margins change, this figure and the one for the height must follow.
  const double w = l.page_size_mm().width() - 10;
  Band& b = l.detail;
  b.height_mm = l.page_size_mm().height() - 10;
  double y = header_block(b, 0, w, 7);
  b.line(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
  y += 1.5;
  const Font small = font(7);
  // A processing's label is given no shop's name: no caption stands over nothing.
  b.expr(QRectF(0, y, w, 4),
         [](const DrawContext& c) {
           const QString shop = field(c, QStringLiteral("macelleria")).trimmed();
           return shop.isEmpty() ? QString() : QStringLiteral("Macelleria: ") + shop;
         },
         font(8, true));
  b.expr(QRectF(0, y + 4, w, 4),
         [](const DrawContext& c) {
           return QStringLiteral("Doc.N. ") + field(c, QStringLiteral("doc_nume")).trimmed() +
                  QStringLiteral("   Bovino: ") + field(c, QStringLiteral("doc_matr")).trimmed();
         },
         small);
  b.expr(QRectF(0, y + 8, w, 4),
         [](const DrawContext& c) {
           return field(c, QStringLiteral("crazza")) + QStringLiteral(" - ") +
                  field(c, QStringLiteral("sesso")) + QStringLiteral("   Peso: ") + kg(c);
         },
         small);
  // Three rows of 4 mm and 1 mm of space, so the symbol starts at 16 + 1.5 + 13 = 30.5 mm.
  y += 13;
  // The symbol's own size: every module 0.3 mm wide, never resampled to fit.
  const double x = std::max(0.0, (w - symbol.size_mm.width()) / 2);
  b.image(QRectF(x, y, symbol.size_mm.width(), symbol.size_mm.height()), image(QStringLiteral("a")));
  y += symbol.size_mm.height() + 1;
  control_block(b, y, w, 7);
  return l;
}

report::Layout docm_ean128_layout(int copies, const std::array<PrintedSymbol, 4>& symbols) {
  report::Layout l;
  // Any count other than 4 gives the single label, in the upper left quarter of the page.
  l.name = copies == 4 ? QStringLiteral("docmEAN128c_4") : QStringLiteral("docmEAN128c_1");
  l.margins_mm = QMarginsF(8, 8, 8, 8);
  l.rows_per_page = 1;
  const double page_w = l.page_size_mm().width() - 16;
  Band& b = l.detail;
  b.height_mm = l.page_size_mm().height() - 16;
  // Taking 2 mm off each half leaves a gap of 4 mm: a usable width of 194 mm gives labels of 95
  // mm, the second running from 99 to 194.
  const double label_w = page_w / 2 - 2, label_h = b.height_mm / 2 - 2;
  for (int k = 0; k < (copies == 4 ? 4 : 1); ++k) {
    // k % 2 is the column and k / 2 the row, so k = 2 is the lower left label.
    const double ox = (k % 2) * (label_w + 4), oy = (k / 2) * (label_h + 4);
    b.frame(QRectF(ox, oy, label_w, label_h));
    b.expr(QRectF(ox + 2, oy + 1, label_w - 4, 4), f(QStringLiteral("tipo_supporto")), font(8, true),
           Qt::AlignHCenter | Qt::AlignVCenter);
    for (int i = 1; i <= 4; ++i)
      b.expr(QRectF(ox + 2, oy + 5 + (i - 1) * 3.2, label_w - 4, 3.2),
             f(QStringLiteral("consorzio_r%1").arg(i)), font(6), Qt::AlignHCenter | Qt::AlignVCenter);
    // Clears the heading, whose support type ends at 5 mm and whose four lines of 3.2 mm end at
    // 17.8 mm.
    double y = oy + 19;
    b.expr(QRectF(ox + 2, y, label_w - 4, 3.5),
           [](const DrawContext& c) {
             return QStringLiteral("Punto vendita ") + field(c, QStringLiteral("punto_ven")) +
                    QStringLiteral("  ") + field(c, QStringLiteral("sesso"));
           },
           font(6));
    y += 4;
    // Each symbol moves the next one down by its own height plus 4.5 mm for the printed text, so
    // the four heights may differ. The array counts from 0, the field names from 1.
    for (int i = 0; i < 4; ++i) {
      const PrintedSymbol& s = symbols[size_t(i)];
      // At least 1 mm stays free between the frame and the start of the symbol, however wide the
      // symbol is.
      const double x = ox + std::max(1.0, (label_w - s.size_mm.width()) / 2);
      b.image(QRectF(x, y, s.size_mm.width(), s.size_mm.height()), image(QStringLiteral("riga%1").arg(i + 1)));
      y += s.size_mm.height();
      b.expr(QRectF(ox + 1, y, label_w - 2, 3.5), f(QStringLiteral("STRINGA_STAMPA_%1").arg(i + 1)),
             font(6, false, true), Qt::AlignHCenter | Qt::AlignVCenter);
      y += 4.5;
    }
    control_block(b, oy + label_h - 9, label_w, 6);
  }
  return l;
}

report::Layout sezionamento_layout() {
  report::Layout l;
  l.name = QStringLiteral("documento_di_sezionamento");
  l.margins_mm = QMarginsF(15, 12, 15, 12);
  l.rows_per_page = 1;
  const double w = l.page_size_mm().width() - 30;
  Band& b = l.detail;
  b.height_mm = 200;
  double y = header_block(b, 0, w * 0.6, 10);
  control_block(b, 4, w, 9);
  b.line(QPointF(0, y + 1), QPointF(w, y + 1), 0.4);
  y += 4;
  b.text(QRectF(0, y, w, 9), QStringLiteral("DOCUMENTO DI SEZIONAMENTO"), font(14, true),
         Qt::AlignHCenter | Qt::AlignVCenter);
  y += 12;
  // Pairs a caption with the function that fetches its value; the order of the list is the printed
  // order.
  struct Line {
    const char* label;
    report::TextFn value;
  };
  const std::vector<Line> lines = {
      {"Documento N.", [](const DrawContext& c) {
         return field(c, QStringLiteral("cdoc_nume")).trimmed() + QStringLiteral("  tipo ") +
                field(c, QStringLiteral("cdoc_tipo"));
       }},
      {"Parti", f(QStringLiteral("parte"))},
      {"Bovino", f(QStringLiteral("cdoc_matr"))},
      {"Razza", f(QStringLiteral("crazza"))},
      {"Sesso", f(QStringLiteral("sesso"))},
      {"Peso delle parti", [](const DrawContext& c) { return kg(c); }},
      {"Punto vendita", [](const DrawContext& c) {
         return field(c, QStringLiteral("punto_ven")) + QStringLiteral("  ") +
                field(c, QStringLiteral("macelleria")).trimmed();
       }},
      {"Allevato da", [](const DrawContext& c) {
         return field(c, QStringLiteral("allev_codice")) + QStringLiteral("  ") +
                field(c, QStringLiteral("allev_ragi")).trimmed() + QStringLiteral(" - ") +
                field(c, QStringLiteral("allev_indi")).trimmed();
       }},
      {"Macellato da", [](const DrawContext& c) {
         return field(c, QStringLiteral("matta_codice")) + QStringLiteral("  ") +
                field(c, QStringLiteral("matta_ragi")).trimmed() + QStringLiteral(" - CE ") +
                field(c, QStringLiteral("matta_bcee")).trimmed();
       }},
      {"Data di macellazione", f(QStringLiteral("mat_data"))},
      {"Sezionato da", [](const DrawContext& c) {
         const QString code = field(c, QStringLiteral("lab_codice")).trimmed();
         // With no laboratory code the value is empty, which keeps " - CE " from standing alone;
         // the caption is still printed.
         if (code.isEmpty()) return QString();
         return code + QStringLiteral("  ") + field(c, QStringLiteral("lab_ragi")).trimmed() +
                QStringLiteral(" - CE ") + field(c, QStringLiteral("lab_bcee")).trimmed();
       }},
  };
  // Eleven rows of 7.5 mm starting at 32 mm end at 114.5 mm, inside the 200 mm band. A row added
  // to the list takes another 7.5 mm.
  for (const Line& line : lines) {
    b.text(QRectF(0, y, 55, 7), QString::fromLatin1(line.label), font(10));
    b.expr(QRectF(55, y, w - 55, 7), line.value, font(10, true));
    y += 7.5;
  }
  return l;
}

}  // namespace emission
