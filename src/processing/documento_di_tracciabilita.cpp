/*
 * Builds the one-page layout of the traceability document; nothing is drawn here. Fixed texts and
 * positions are settled while the layout is built, whereas row values are small functions, made by
 * f and joined, that read the DrawContext when the page is drawn. The sections are stacked by a
 * running height y, which also places the signature block and closes the frame.
 */
#include "processing/documento_di_tracciabilita.h"

#include "common/helpers.h"
#include "documents/reports.h"

namespace processing {

namespace {

using report::DrawContext;
using report::Font;

Font font(double size, bool bold = false) {
  Font f;
  f.point_size = size;
  f.bold = bold;
  return f;
}

// Without a current row the value is an empty text, so the page can be drawn with its labels
// alone.
QString field(const DrawContext& c, const char* name) {
  return c.row ? common::trim_right(c.row->text(QString::fromLatin1(name))).trimmed() : QString();
}
report::TextFn f(const char* name) {
  // Only the pointer is captured, so `name` must outlive the layout; string literals do.
  return [name](const DrawContext& c) { return field(c, name); };
}
// Several fields joined by `sep`, the empty ones left out.
report::TextFn joined(std::vector<const char*> names, QString sep) {
  return [names = std::move(names), sep = std::move(sep)](const DrawContext& c) {
    QStringList parts;
    // With pro_indic empty the result is just pro_ragic, without a dangling " - ".
    for (const char* n : names)
      if (const QString v = field(c, n); !v.isEmpty()) parts << v;
    return parts.join(sep);
  };
}

}  // namespace

report::Layout documento_di_tracciabilita_layout() {
  report::Layout l;
  l.name = QStringLiteral("documento_di_tracciabilita");
  l.margins_mm = QMarginsF(15, 12, 15, 12);
  l.rows_per_page = 1;
  // 30 is the left and right margin together, 15 each, so on A4 w is 180.
  const double w = l.page_size_mm().width() - 30;
  report::Band& b = l.detail;
  b.height_mm = 265;
  documents::draw_header(b, w, {f("cons_r1"), f("cons_r2"), f("cons_r3"), f("cons_r4"), f("ente_r1"), f("ente_r2")});
  b.text(QRectF(0, 30, w, 9), QStringLiteral("DOCUMENTO DI TRACCIABILITÀ"), font(15, true),
         Qt::AlignHCenter | Qt::AlignVCenter);
  b.text(QRectF(0, 39, w, 7), QStringLiteral("MERCE DECLASSATA"), font(12, true),
         Qt::AlignHCenter | Qt::AlignVCenter);
  b.expr(QRectF(0, 47, w, 7),
         [](const DrawContext& c) {
           return QStringLiteral("Lotto ") + field(c, "lotto_n") + QStringLiteral("   -   Certificato VARN n. ") +
                  field(c, "doc_nume") + QStringLiteral("   tipo ") + field(c, "doc_tipo");
         },
         font(11, true), Qt::AlignHCenter | Qt::AlignVCenter);
  struct Line {
    const char* label;
    report::TextFn value;
    double size;
  };
  // The order here is the order on the page, and each line added moves all that follows down by
  // 6.5 mm.
  const std::vector<std::pair<QString, std::vector<Line>>> sections = {
      {QStringLiteral("ANIMALE"),
       {{"Bovino (matricola)", f("doc_matr"), 12},
        {"Razza / tipo genetico", f("sog_razz"), 10},
        {"Sesso", f("sog_sess"), 10},
        {"Data di nascita", f("nas_data"), 10},
        {"Allevamento di nascita", f("nas_ragi"), 10},
        {"Allevamento", joined({"pro_ragic", "pro_indic"}, QStringLiteral(" - ")), 10}}},
      {QStringLiteral("MACELLAZIONE"),
       {{"Macello", f("mat_ragi"), 10},
        {"Bollo CE", f("mat_bcee"), 10},
        {"Data di macellazione", f("mat_data"), 10},
        {"Numero di mattazione", f("mat_nume"), 10},
        {"Classificazione", joined({"doc_tani", "doc_seur", "doc_ingr"}, QStringLiteral(" ")), 10}}},
      {QStringLiteral("LAVORAZIONE"),
       {{"Laboratorio", joined({"lab_intp", "lab_intc"}, QString()), 10},
        {"Ragione sociale", f("lab_ragi"), 10},
        {"Bollo CE laboratorio", f("lab_bcee"), 10},
        {"Operatore", joined({"int_prov", "int_codi"}, QString()), 10},
        {"Taglio", f("des_part"), 12},
        {"Peso (kg)", f("des_peso"), 12},
        {"Destinazione", f("des_ragi"), 12}}},
  };
  // The three sections hold 6, 5 and 7 lines, each section taking 12 mm besides its lines, so y
  // goes from 58 to 109, 153.5 and 211.
  double y = 58;
  for (const auto& [title, lines] : sections) {
    b.text(QRectF(2, y, w - 4, 7), title, font(10, true));
    b.line(QPointF(0, y + 7), QPointF(w, y + 7), 0.2);
    y += 9;
    for (const Line& line : lines) {
      b.text(QRectF(2, y, 53, 6.5), QString::fromUtf8(line.label), font(9));
      // The value starts where the label box ends, 2 + 53 = 55, and stops 2 mm short of the frame.
      b.expr(QRectF(55, y, w - 57, 6.5), line.value, font(line.size, true));
      y += 6.5;
    }
    y += 3;
  }
  b.text(QRectF(2, y, 53, 6.5), QStringLiteral("Data"), font(9));
  b.expr(QRectF(55, y, 60, 6.5), f("doc_data"), font(10, true));
  y += 8;
  b.text(QRectF(w - 80, y, 80, 6), QStringLiteral("Il responsabile"), font(9), Qt::AlignHCenter | Qt::AlignVCenter);
  b.expr(QRectF(w - 80, y + 6, 80, 6), f("lab_resp"), font(10, true), Qt::AlignHCenter | Qt::AlignVCenter);
  // Ten millimetres below the name box, leaving room for a signature, and centred under it.
  b.line(QPointF(w - 75, y + 22), QPointF(w - 5, y + 22), 0.3);
  // Drawn last because its bottom depends on y: with y at 219 it ends at 245, inside the band's
  // 265. Three more lines would still fit, a fourth would not.
  b.frame(QRectF(0, 28, w, y + 26 - 28), 0.5);
  return l;
}

}  // namespace processing
