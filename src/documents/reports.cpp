#include "documents/reports.h"

#include "documents/parts.h"
#include "platform/report/print.h"
#include "platform/report/render.h"

namespace documents {

namespace {

using report::Band;
using report::DrawContext;
using report::Font;

Font font(double size, bool bold = false) {
  Font f;
  f.point_size = size;
  f.bold = bold;
  return f;
}

// Gives an empty text when there is no current row. Only trailing blanks are cut, so callers trim
// again where leading blanks would show.
QString field(const DrawContext& c, const char* name) {
  return c.row ? common::trim_right(c.row->text(QString::fromLatin1(name))) : QString();
}

// Header line `i` (1-6): the row's own line when it carries one, else the document type's.
report::TextFn header_line(const QStringList& header, int i) {
  static const char* own[] = {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"};
  const QString fallback = i - 1 < header.size() ? header[i - 1].trimmed() : QString();
  // The fallback is captured by value, so the layout does not depend on the header list staying
  // alive.
  return [fallback, i](const DrawContext& c) {
    const QString mine = field(c, own[i - 1]).trimmed();
    return mine.isEmpty() ? fallback : mine;
  };
}

std::array<report::TextFn, 6> header_lines_of(const QStringList& header) {
  std::array<report::TextFn, 6> lines;
  for (int i = 1; i <= 6; ++i) lines[size_t(i - 1)] = header_line(header, i);
  return lines;
}

// A section title with a frame, then label/value lines; returns the next free y.
struct Section {
  Band& band;
  double width;
  double y;
  double step = 6.5;  // height of one label/value line
  void title(const QString& t) {
    band.text(QRectF(2, y, width - 4, 7), t, font(10, true));
    band.line(QPointF(0, y + 7), QPointF(width, y + 7), 0.2);
    y += 9;
  }
  // A value too long for its line (a name with its code and address) is broken in two
  // and set smaller, down to 6.5 pt: two such lines fit the step.
  void line(const QString& label, report::TextFn value, double value_size = 10) {
    band.text(QRectF(2, y, 53, step), label, font(9));
    band.wrapped(QRectF(55, y, width - 57, step), std::move(value), font(value_size, true),
                 Qt::AlignLeft | Qt::AlignVCenter, 6.5);
    y += step;
  }
  void gap(double mm = 3) { y += mm; }
};

report::TextFn f(const char* name) {
  return [name](const DrawContext& c) { return field(c, name); };
}
// A processing's row holds its lot right-aligned in the field; the value column starts it.
report::TextFn lot() {
  return [](const DrawContext& c) { return field(c, "lotto_n").trimmed(); };
}
report::TextFn code(const char* prov, const char* codi) {
  return [prov, codi](const DrawContext& c) {
    return (field(c, prov).trimmed() + field(c, codi).trimmed());
  };
}
report::TextFn code_and_name(const char* prov, const char* codi, const char* name) {
  return [prov, codi, name](const DrawContext& c) {
    const QString k = field(c, prov).trimmed() + field(c, codi).trimmed();
    const QString n = field(c, name).trimmed();
    return k.isEmpty() ? n : n.isEmpty() ? k : k + "  " + n;
  };
}

QString part_name(const QString& code) {
  const int i = part_index(code);
  // "ms" becomes "MS - MEZZENA SX"; a code that is not in kParts is printed as it stands, without
  // its outer blanks.
  return i < 0 ? code.trimmed() : code.trimmed().toUpper() + " - " + kParts[size_t(i)].list_name;
}

QString category(const QString& letter) {
  static const QStringList names = {"A - Vitellone sotto 24 mesi", "B - Vitellone sopra 24 mesi",
                                    "C - Castrato", "D - Femmina partorita",
                                    "E - Femmina non partorita"};
  // Matches on the first character and in upper case only. An empty or unknown letter falls
  // through and is printed unchanged.
  for (const QString& n : names)
    if (!letter.isEmpty() && n.startsWith(letter.left(1))) return n;
  return letter;
}

// The width between the side margins of a page made by certificate_page().
double content_width(const report::Layout& l) { return l.page_size_mm().width() - 30; }

// A page a row: the detail band fills the page inside margins of 15 mm (sides) and 12 mm,
// with the header lines at its top and `title` centred beneath them.
report::Layout certificate_page(const QString& name, const QStringList& header, const QString& title) {
  report::Layout l;
  l.name = name;
  l.margins_mm = QMarginsF(15, 12, 15, 12);
  l.rows_per_page = 1;
  const double w = content_width(l);
  Band& b = l.detail;
  b.height_mm = 265;
  draw_header(b, w, header_lines_of(header));
  b.text(QRectF(0, 30, w, 9), title, font(15, true), Qt::AlignHCenter | Qt::AlignVCenter);
  return l;
}

}  // namespace

report::Layout varn_layout(const QStringList& header) {
  report::Layout l = certificate_page(QStringLiteral("varn"), header,
                                      QStringLiteral("CERTIFICATO DI CONFORMITÀ CARNI BOVINE"));
  const double w = content_width(l);
  Band& b = l.detail;
  b.expr(QRectF(0, 40, w, 7),
         [](const DrawContext& c) {
           return QStringLiteral("Certificato VARN n. ") + field(c, "doc_nume").trimmed() +
                  QStringLiteral("   tipo ") + field(c, "doc_tipo") +
                  QStringLiteral("   del ") + field(c, "doc_data");
         },
         font(11, true), Qt::AlignHCenter | Qt::AlignVCenter);
  // Every line of the certificate and its signature fit one A4 page inside the frame.
  Section s{b, w, 52, 5.5};
  s.title(QStringLiteral("ANIMALE"));
  s.line(QStringLiteral("Bovino (matricola)"), f("doc_matr"), 12);
  s.line(QStringLiteral("Razza / tipo genetico"), f("sog_razz"));
  s.line(QStringLiteral("Sesso"), f("sog_sess"));
  s.line(QStringLiteral("Data di nascita"), f("nas_data"));
  s.line(QStringLiteral("Allevamento di nascita"),
         [](const DrawContext& c) {
           QString t = field(c, "nas_prov").trimmed() + field(c, "nas_codi").trimmed() + "  " +
                       field(c, "nas_ragi").trimmed();
           const QString sigl = field(c, "nas_sigl").trimmed();
           return sigl.isEmpty() ? t.trimmed() : t.trimmed() + " (" + sigl + ")";
         });
  s.line(QStringLiteral("Allevamento di provenienza"),
         [](const DrawContext& c) {
           QString t = field(c, "pro_prov").trimmed() + field(c, "pro_codi").trimmed() + "  " +
                       field(c, "pro_ragic").trimmed();
           const QString ind = field(c, "pro_indic").trimmed();
           const QString sigl = field(c, "pro_sigl").trimmed();
           if (!ind.isEmpty()) t += " - " + ind;
           if (!sigl.isEmpty()) t += " (" + sigl + ")";
           return t.trimmed();
         });
  s.gap();
  s.title(QStringLiteral("MACELLAZIONE"));
  s.line(QStringLiteral("Macello"), [](const DrawContext& c) {
    // The slaughterhouse's address travels only with the rows of a lot's processings.
    const QString who = code_and_name("mat_prov", "mat_codi", "mat_ragi")(c);
    const QString indi = field(c, "mat_indi").trimmed();
    return indi.isEmpty() ? who : who + " - " + indi;
  });
  s.line(QStringLiteral("Bollo CE"), f("mat_bcee"));
  s.line(QStringLiteral("Data di macellazione"), f("mat_data"));
  s.line(QStringLiteral("Numero di mattazione"), f("mat_nume"));
  s.line(QStringLiteral("Categoria"), [](const DrawContext& c) { return category(field(c, "doc_tani")); });
  s.line(QStringLiteral("Classificazione SEUROP"), f("doc_seur"));
  s.line(QStringLiteral("Stato di ingrassamento"), f("doc_ingr"));
  s.line(QStringLiteral("Peso carcassa (kg)"), f("doc_peso"));
  s.gap();
  s.title(QStringLiteral("PARTE CERTIFICATA"));
  s.line(QStringLiteral("Parte"), [](const DrawContext& c) { return part_name(field(c, "des_part")); }, 12);
  s.line(QStringLiteral("Peso (kg)"), f("des_peso"), 12);
  s.line(QStringLiteral("Resa (%)"), f("des_resa"));
  s.line(QStringLiteral("Chip N."), f("des_chip"));
  s.gap();
  s.title(QStringLiteral("DESTINATARIO"));
  s.line(QStringLiteral("Macelleria"), code_and_name("des_prov", "des_codi", "des_ragi"), 12);
  s.line(QStringLiteral("Detentore del lotto"),
         [](const DrawContext& c) {
           const bool by_int = !field(c, "int_prov").trimmed().isEmpty();
           const QString who = by_int ? code("int_prov", "int_codi")(c) : code("lab_intp", "lab_intc")(c);
           return (who + "  " + field(c, "lab_resp").trimmed()).trimmed();
         });
  // The laboratory that holds the lot (layouts A, B) or that made the processing (C).
  s.line(QStringLiteral("Laboratorio"), code_and_name("lab_prov", "lab_codi", "lab_ragi"));
  s.line(QStringLiteral("Bollo CE laboratorio"), f("lab_bcee"));
  s.line(QStringLiteral("Lotto"), lot());
  s.gap(6);
  s.line(QStringLiteral("Controllore"), code_and_name("con_prov", "con_codi", "con_nome"));
  b.text(QRectF(w - 80, s.y + 2, 80, 6), QStringLiteral("Firma del controllore"), font(9),
         Qt::AlignHCenter | Qt::AlignVCenter);
  b.line(QPointF(w - 75, s.y + 18), QPointF(w - 5, s.y + 18), 0.3);
  b.frame(QRectF(0, 28, w, s.y + 22 - 28), 0.5);
  l.page_footer.height_mm = 6;
  l.page_footer.expr(QRectF(0, 0, w, 6),
                     [](const DrawContext& c) {
                       return QStringLiteral("Pagina %1 di %2").arg(c.page).arg(c.page_count);
                     },
                     font(8), Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

report::Layout accompagnamento_layout(const QStringList& header) {
  report::Layout l = certificate_page(QStringLiteral("documento_di_accompagnamento"), header,
                                      QStringLiteral("DOCUMENTO DI ACCOMPAGNAMENTO"));
  const double w = content_width(l);
  Band& b = l.detail;
  b.expr(QRectF(0, 40, w, 7),
         [](const DrawContext& c) {
           return QStringLiteral("Lotto ") + field(c, "lotto_n").trimmed() +
                  QStringLiteral("   -   Certificato VARN n. ") + field(c, "doc_nume").trimmed() +
                  QStringLiteral("   tipo ") + field(c, "doc_tipo");
         },
         font(11, true), Qt::AlignHCenter | Qt::AlignVCenter);
  Section s{b, w, 52};
  s.title(QStringLiteral("ANIMALE"));
  s.line(QStringLiteral("Bovino (matricola)"), f("doc_matr"), 12);
  s.line(QStringLiteral("Razza / tipo genetico"), f("sog_razz"));
  s.line(QStringLiteral("Sesso"), f("sog_sess"));
  s.line(QStringLiteral("Data di nascita"), f("nas_data"));
  s.line(QStringLiteral("Allevamento"), f("pro_ragi"));
  s.line(QStringLiteral("Indirizzo allevamento"), f("pro_indic"));
  s.gap();
  s.title(QStringLiteral("MACELLAZIONE"));
  s.line(QStringLiteral("Macello"), f("mat_ragi"));
  s.line(QStringLiteral("Bollo CE"), f("mat_bcee"));
  s.line(QStringLiteral("Data di macellazione"), f("mat_data"));
  s.line(QStringLiteral("Numero di mattazione"), f("mat_nume"));
  s.gap();
  s.title(QStringLiteral("MERCE ACCOMPAGNATA"));
  s.line(QStringLiteral("Lotto"), lot(), 12);
  s.line(QStringLiteral("Peso (kg)"), f("des_peso"), 12);
  s.gap();
  s.title(QStringLiteral("DESTINATARIO"));
  s.line(QStringLiteral("Destinatario"), f("des_ragi"), 12);
  s.line(QStringLiteral("Laboratorio"), f("lab_ragi"));
  s.line(QStringLiteral("Bollo CE laboratorio"), f("lab_bcee"));
  s.line(QStringLiteral("Responsabile"), f("lab_resp"));
  b.text(QRectF(w - 80, s.y + 10, 80, 6), QStringLiteral("Firma"), font(9),
         Qt::AlignHCenter | Qt::AlignVCenter);
  b.line(QPointF(w - 80, s.y + 26), QPointF(w, s.y + 26), 0.3);
  b.frame(QRectF(0, 28, w, s.y + 30 - 28), 0.5);
  return l;
}

void draw_header(Band& b, double width, const std::array<report::TextFn, 6>& lines) {
  for (int i = 0; i < 4; ++i)
    b.expr(QRectF(0, i * 6.0, width * 0.55, 6), lines[size_t(i)], font(11, true), Qt::AlignHCenter | Qt::AlignVCenter);
  b.text(QRectF(width * 0.6, 0, width * 0.4, 6), QStringLiteral("Organismo di controllo"), font(8),
         Qt::AlignHCenter | Qt::AlignVCenter);
  for (int i = 4; i < 6; ++i)
    b.expr(QRectF(width * 0.6, (i - 3) * 6.0, width * 0.4, 6), lines[size_t(i)], font(10, true),
           Qt::AlignHCenter | Qt::AlignVCenter);
  b.line(QPointF(0, kHeaderRuleMm), QPointF(width, kHeaderRuleMm), 0.4);
}

// A new layout needs a branch here and a title in print_title(). An unknown name is an error here,
// while print_title() just hands it back.
platform::Result<report::Layout> layout_for(const ReportJob& job) {
  if (job.layout == QLatin1String("varn")) return varn_layout(job.header);
  if (job.layout == QLatin1String("documento_di_accompagnamento"))
    return accompagnamento_layout(job.header);
  return platform::fail("report sconosciuto: " + s8(job.layout));
}

QString print_title(const QString& layout) {
  if (layout == QLatin1String("varn")) return QStringLiteral("Certificato");
  if (layout == QLatin1String("documento_di_accompagnamento"))
    return QStringLiteral("Documento di accompagnamento");
  return layout;
}

platform::Status preview_report(QWidget* /*parent*/, const ReportJob& job) {
  // Kept in a local because the print job below takes the layout's address; it has to live until
  // report::print returns.
  auto layout = layout_for(job);
  if (!layout) return layout.error();
  // Must come before rows_of, which is given the dereferenced pointer.
  if (!job.rows) return platform::fail("nessuna riga da stampare");
  // Certificates and accompanying documents go to the default printer without a
  // printer-choice dialog.
  const report::PrintResult done = report::print(
      {&*layout, report::rows_of(*job.rows), report::PrintWay::PreviewToDefault, print_title(job.layout)});
  // Only these two outcomes count as errors. A print the user cancels returns success, so callers
  // cannot tell it from a finished one.
  if (done.outcome == report::PrintOutcome::NoPrinter || done.outcome == report::PrintOutcome::Failed)
    return platform::fail(done.message.toStdString());
  return {};
}

// Uses the same layout and row checks as the preview but writes straight to `path`, so no printer
// is involved.
platform::Status report_to_pdf(const ReportJob& job, const QString& path) {
  auto layout = layout_for(job);
  if (!layout) return layout.error();
  if (!job.rows) return platform::fail("nessuna riga da stampare");
  return report::to_pdf(*layout, report::rows_of(*job.rows), path);
}

}  // namespace documents
