#include "processing/period_reports.h"

namespace processing {
namespace {

struct Column {
  const char* caption;
  const char* field;
  double width_mm;
  bool right = false;  // numbers
  bool wrap = false;   // names: broken over lines, the row grows to hold them
};

constexpr double kLine = 5.0;     // a row of one line
constexpr double kGutter = 2.5;   // between two columns: captions never read as one
constexpr double kInset = 0.8;    // a cell's text from the top of its row

// A list over the rows, one row a line (more where a name needs them), the columns left
// to right in the 277 mm between the margins of a landscape A4.
report::Layout list_layout(const QString& name, const QString& heading, std::initializer_list<Column> columns) {
  report::Layout l;
  l.name = name;
  l.orientation = QPageLayout::Landscape;
  report::Font title;
  title.point_size = 14;
  title.bold = true;
  report::Font caption;
  caption.point_size = 8;
  caption.bold = true;
  report::Font cell;
  cell.point_size = 8;

  l.page_header.height_mm = 20;
  l.page_header.text({0, 0, 277, 9}, heading, title, Qt::AlignHCenter | Qt::AlignVCenter);
  l.detail.height_mm = kLine;
  l.detail.grows = true;
  double x = 0;
  for (const Column& c : columns) {
    const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    const QRectF box(x + kGutter / 2, kInset, c.width_mm - kGutter, kLine - kInset);
    l.page_header.text(box.translated(0, 13), QString::fromUtf8(c.caption), caption, align);
    if (c.wrap)
      l.detail.wrapped(box, [field = QString::fromLatin1(c.field)](const report::DrawContext& dc) {
        return dc.row ? dc.row->text(field).trimmed() : QString();
      }, cell, align);
    else
      l.detail.field(box, QString::fromLatin1(c.field), cell, align);
    x += c.width_mm;
  }
  l.page_header.line({0, 19}, {277, 19});
  l.page_footer.height_mm = 8;
  l.page_footer.expr({0, 2, 277, 5},
                     [](const report::DrawContext& dc) {
                       return QStringLiteral("Pagina %1 di %2").arg(dc.page).arg(dc.page_count);
                     },
                     cell, Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

// Widths: each code, number and date column holds its field's widest value at 8 pt; the
// names take what is left and wrap.
const report::Layout& period_layout(PeriodChoice choice) {
  static const report::Layout lotti = list_layout(
      QStringLiteral("lotti"), period_heading(PeriodChoice::Lotti),
      {{"Lotto", "lotto_n", 27}, {"Tipo", "doc_tipo", 10}, {"Numero", "doc_nume", 21, true},
       {"Matricola", "doc_matr", 27}, {"Ingresso", "ing_data", 20}, {"Macellazione", "mat_data", 24},
       {"Num. Mac.", "mat_nume", 21}, {"Macello", "mat_ragi", 39, false, true}, {"Razza", "sog_razz", 37, false, true},
       {"Sesso", "sog_sess", 12}, {"Peso KG", "peso", 19, true}, {"Residuo KG", "res_peso", 20, true}});
  static const report::Layout lavorazioni = list_layout(
      QStringLiteral("lavorazioni"), period_heading(PeriodChoice::Lavorazioni),
      {{"Tipo", "doc_tipo", 10}, {"Numero", "doc_nume", 21, true}, {"Matricola", "doc_matr", 27},
       {"Lotto ingr.", "lotto_ing", 21}, {"Data", "lav_data", 20}, {"Lotto usc.", "lotto_out", 21},
       {"Prog.", "n_prog", 21, true}, {"Peso KG", "peso_cer", 16, true}, {"Taglio", "taglio", 30, false, true},
       {"Destinazione", "des_ragi", 45, false, true}, {"Dest. libera", "lav_dest", 45, false, true}});
  static const report::Layout macellazioni = list_layout(
      QStringLiteral("macellazioni"), period_heading(PeriodChoice::Macellazioni),
      {{"Tipo", "doc_tipo", 10}, {"Numero", "doc_nume", 21, true}, {"Matricola", "doc_matr", 27},
       {"Macellazione", "mat_data", 24}, {"Num. Mac.", "mat_nume", 21}, {"Razza", "sog_razz", 35, false, true},
       {"Sesso", "sog_sess", 12}, {"Nascita", "nas_data", 20}, {"Allevamento", "pro_ragi", 36, false, true},
       {"Peso KG", "doc_peso", 15, true}, {"Parti", "parti", 30}, {"Lotto", "lotto_n", 26}});
  switch (choice) {
    case PeriodChoice::Lotti: return lotti;
    case PeriodChoice::Lavorazioni: return lavorazioni;
    case PeriodChoice::Macellazioni: break;
  }
  return macellazioni;
}

}  // namespace processing
