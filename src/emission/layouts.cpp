#include "emission/layouts.h"

#include <cmath>

#include "common/helpers.h"
#include "documents/reports.h"
#include "platform/barcode/image.h"
#include "platform/barcode/report_image.h"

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
// The control body's lines 5-6 centred in the `width` from (x, y), 4 mm each; returns the
// next free y.
double control_block(Band& b, double x, double y, double width, double size) {
  for (int i = 1; i <= 2; ++i)
    b.expr(QRectF(x, y + (i - 1) * 4.0, width, 4), f(QStringLiteral("enteterzo_r%1").arg(i)),
           font(size), Qt::AlignHCenter | Qt::AlignVCenter);
  return y + 8;
}

}  // namespace

report::Layout docmpdf1_layout(const QSizeF& symbol_mm) {
  report::Layout l;
  l.name = QStringLiteral("docmpdf1");
  l.page_size = QPageSize(QPageSize::A6);
  l.margins_mm = QMarginsF(5, 5, 5, 5);
  l.rows_per_page = 1;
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
  y += 13;
  // The symbol's own size: every module 0.3 mm wide, never resampled to fit.
  const double x = std::max(0.0, (w - symbol_mm.width()) / 2);
  b.image(QRectF(QPointF(x, y), symbol_mm), image(QStringLiteral("a")));
  y += symbol_mm.height() + 1;
  control_block(b, 0, y, w, 7);
  return l;
}

// The sectioning labels: an A4 sheet of four copies, two across and two down, 3 mm apart,
// inside margins of 6 mm at the sides and 8 mm at top and bottom: a copy is 97.5 mm wide,
// and a symbol keeps 1 mm from its frame besides its own quiet zones.
constexpr double kEan128SideMarginMm = 6, kEan128MarginMm = 8, kEan128GapMm = 3, kEan128SymbolInsetMm = 1;
double ean128_label_width_mm() {
  return (QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() - 2 * kEan128SideMarginMm - kEan128GapMm) / 2;
}

// `mm` from a band origin `origin_mm` from the paper's edge, moved back to the nearest
// dot of a 300 dpi printer (and so of a 600 dpi one): a symbol whose modules are whole
// dots then starts on a dot, and every bar prints exactly as wide as it is drawn.
double on_dots(double origin_mm, double mm) {
  constexpr double kDotMm = 25.4 / 300;
  return std::floor((origin_mm + mm) / kDotMm + 1e-9) * kDotMm - origin_mm;
}

platform::Result<PrintedSymbol> ean128_printed(const barcode::Symbol& symbol) {
  constexpr double kBarMm = 10;
  const double room = ean128_label_width_mm() - 2 * kEan128SymbolInsetMm;
  for (double module_mm : {25.4 / 100, 25.4 / 150}) {
    const barcode::Printed p = barcode::printed(symbol, module_mm, kBarMm);
    if (p.size_mm.width() <= room) return PrintedSymbol{p.image, p.size_mm, symbol, module_mm, kBarMm};
  }
  return platform::fail("Codice EAN128 troppo lungo per l'etichetta");
}

report::Layout docm_ean128_layout(int copies, const std::array<PrintedSymbol, 4>& symbols) {
  report::Layout l;
  l.name = copies == 4 ? QStringLiteral("docmEAN128c_4") : QStringLiteral("docmEAN128c_1");
  l.margins_mm = QMarginsF(kEan128SideMarginMm, kEan128MarginMm, kEan128SideMarginMm, kEan128MarginMm);
  l.rows_per_page = 1;
  Band& b = l.detail;
  b.height_mm = l.page_size_mm().height() - 2 * kEan128MarginMm;
  const double label_w = ean128_label_width_mm(), label_h = (b.height_mm - kEan128GapMm) / 2;
  for (int k = 0; k < (copies == 4 ? 4 : 1); ++k) {
    const double ox = (k % 2) * (label_w + kEan128GapMm), oy = (k / 2) * (label_h + kEan128GapMm);
    b.frame(QRectF(ox, oy, label_w, label_h));
    b.expr(QRectF(ox + 2, oy + 1, label_w - 4, 4), f(QStringLiteral("tipo_supporto")), font(8, true),
           Qt::AlignHCenter | Qt::AlignVCenter);
    for (int i = 1; i <= 4; ++i)
      b.expr(QRectF(ox + 2, oy + 5 + (i - 1) * 3.2, label_w - 4, 3.2),
             f(QStringLiteral("consorzio_r%1").arg(i)), font(6), Qt::AlignHCenter | Qt::AlignVCenter);
    double y = oy + 19;
    b.expr(QRectF(ox + 2, y, label_w - 4, 3.5),
           [](const DrawContext& c) {
             return QStringLiteral("Punto vendita ") + field(c, QStringLiteral("punto_ven")) +
                    QStringLiteral("  ") + field(c, QStringLiteral("sesso"));
           },
           font(6));
    y += 4;
    for (int i = 0; i < 4; ++i) {
      const PrintedSymbol& s = symbols[size_t(i)];
      const double x = on_dots(l.margins_mm.left(), ox + std::max(kEan128SymbolInsetMm, (label_w - s.size_mm.width()) / 2));
      barcode::paint_in_band(b, QPointF(x, on_dots(l.margins_mm.top(), y)), s.symbol, s.module_mm, s.bar_mm);
      y += s.size_mm.height();
      b.expr(QRectF(ox + 1, y, label_w - 2, 3.5), f(QStringLiteral("STRINGA_STAMPA_%1").arg(i + 1)),
             font(6, false, true), Qt::AlignHCenter | Qt::AlignVCenter);
      y += 4.5;
    }
    control_block(b, ox, oy + label_h - 9, label_w, 6);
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
  b.height_mm = l.page_size_mm().height() - 24;
  documents::draw_header(b, w,
                         {f(QStringLiteral("consorzio_r1")), f(QStringLiteral("consorzio_r2")),
                          f(QStringLiteral("consorzio_r3")), f(QStringLiteral("consorzio_r4")),
                          f(QStringLiteral("enteterzo_r1")), f(QStringLiteral("enteterzo_r2"))});
  double y = documents::kHeaderRuleMm + 4;
  b.text(QRectF(0, y, w, 9), QStringLiteral("DOCUMENTO DI SEZIONAMENTO"), font(14, true),
         Qt::AlignHCenter | Qt::AlignVCenter);
  y += 13;
  // A name with its code and address takes up to three lines of its value column (the
  // longest farm: 7 + 50 + 27 characters); other values one.
  struct Line {
    const char* label;
    report::TextFn value;
    int lines = 1;
  };
  auto who = [](const char* code, const char* name, const char* address) -> report::TextFn {
    return [code, name, address](const DrawContext& c) {
      QStringList parts{field(c, QString::fromLatin1(code)).trimmed(), field(c, QString::fromLatin1(name)).trimmed()};
      parts.removeAll(QString());
      QString t = parts.join(QStringLiteral("  "));
      const QString where = address ? field(c, QString::fromLatin1(address)).trimmed() : QString();
      if (!where.isEmpty()) t += QStringLiteral(" - ") + where;
      return t;
    };
  };
  const std::vector<Line> lines = {
      {"Documento N.", [](const DrawContext& c) {
         return field(c, QStringLiteral("cdoc_nume")).trimmed() + QStringLiteral("  tipo ") +
                field(c, QStringLiteral("cdoc_tipo"));
       }},
      {"Parti", f(QStringLiteral("parte"))},
      {"Bovino", f(QStringLiteral("cdoc_matr"))},
      {"Razza", f(QStringLiteral("crazza")), 2},
      {"Sesso", f(QStringLiteral("sesso"))},
      {"Peso delle parti", [](const DrawContext& c) { return kg(c); }},
      {"Punto vendita", who("punto_ven", "macelleria", nullptr), 2},
      {"Allevato da", who("allev_codice", "allev_ragi", "allev_indi"), 3},
      {"Macellato da", who("matta_codice", "matta_ragi", "matta_indi"), 3},
      {"Bollo CE macello", f(QStringLiteral("matta_bcee"))},
      {"Data di macellazione", f(QStringLiteral("mat_data"))},
      {"Sezionato da", who("lab_codice", "lab_ragi", nullptr), 2},
      {"Bollo CE laboratorio", f(QStringLiteral("lab_bcee"))},
  };
  // One line of 10 pt is 4.1 mm high; a value box holds its lines with room to spare, its
  // label beside the first.
  for (const Line& line : lines) {
    const double h = 4.6 * line.lines;
    b.text(QRectF(0, y, 55, 4.6), QString::fromLatin1(line.label), font(10), Qt::AlignLeft | Qt::AlignTop);
    b.wrapped(QRectF(55, y, w - 55, h), line.value, font(10, true), Qt::AlignLeft | Qt::AlignTop);
    y += h + 2.8;
  }
  return l;
}

}  // namespace emission
