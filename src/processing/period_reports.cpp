/*
 * Builds the three landscape lists from tables of columns and hands out the one for a choice.
 * list_layout places each caption in the page header and its field in the detail band at the same
 * horizontal position, so the two stay aligned whatever widths are given.
 */
#include "processing/period_reports.h"

namespace processing {
namespace {

// The field name has to match a field of the printed rows, and the width includes the gap to the
// next column.
struct Column {
  const char* caption;
  const char* field;
  double width_mm;
  bool right = false;  // numbers
};

// Height of both the captions and the rows; captions start at 13 and end at 18, just above the
// rule at 19.
constexpr double kLine = 5.0;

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
  // Running left edge. Each cell is drawn 1 mm narrower than its column: a first column of 20 is
  // drawn 19 wide and the next starts at 20.
  double x = 0;
  for (const Column& c : columns) {
    const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    l.page_header.text({x, 13, c.width_mm - 1, kLine}, QString::fromUtf8(c.caption), caption, align);
    l.detail.field({x, 0, c.width_mm - 1, kLine}, QString::fromLatin1(c.field), cell, align);
    x += c.width_mm;
  }
  l.page_header.line({0, 19}, {277, 19});
  l.page_footer.height_mm = 8;
  // Worked out while drawing, since the page number and the total are not known when the layout is
  // built.
  l.page_footer.expr({0, 2, 277, 5},
                     [](const report::DrawContext& dc) {
                       return QStringLiteral("Pagina %1 di %2").arg(dc.page).arg(dc.page_count);
                     },
                     cell, Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

const report::Layout& period_layout(PeriodChoice choice) {
  // Built at the first call and kept until the program ends, so callers may hold pointers to it.
  // The widths of each list add up to 277, the width of heading and rule; widening one column
  // means narrowing another.
  static const report::Layout lotti = list_layout(
      QStringLiteral("lotti"), period_heading(PeriodChoice::Lotti),
      {{"Lotto", "lotto_n", 20}, {"Tipo", "doc_tipo", 9}, {"Numero", "doc_nume", 16, true},
       {"Matricola", "doc_matr", 28}, {"Ingresso", "ing_data", 20}, {"Macellazione", "mat_data", 22},
       {"Num. Mac.", "mat_nume", 18}, {"Macello", "mat_ragi", 51}, {"Razza", "sog_razz", 45},
       {"Sesso", "sog_sess", 10}, {"Peso KG", "peso", 18, true}, {"Residuo KG", "res_peso", 20, true}});
  static const report::Layout lavorazioni = list_layout(
      QStringLiteral("lavorazioni"), period_heading(PeriodChoice::Lavorazioni),
      {{"Tipo", "doc_tipo", 9}, {"Numero", "doc_nume", 18, true}, {"Matricola", "doc_matr", 28},
       {"Lotto ingr.", "lotto_ing", 22}, {"Data", "lav_data", 20}, {"Lotto usc.", "lotto_out", 22},
       {"Prog.", "n_prog", 14, true}, {"Peso KG", "peso_cer", 16, true}, {"Taglio", "taglio", 44},
       {"Destinazione", "des_ragi", 60}, {"Dest. libera", "lav_dest", 24}});
  static const report::Layout macellazioni = list_layout(
      QStringLiteral("macellazioni"), period_heading(PeriodChoice::Macellazioni),
      {{"Tipo", "doc_tipo", 9}, {"Numero", "doc_nume", 17, true}, {"Matricola", "doc_matr", 28},
       {"Macellazione", "mat_data", 22}, {"Num. Mac.", "mat_nume", 18}, {"Razza", "sog_razz", 45},
       {"Sesso", "sog_sess", 10}, {"Nascita", "nas_data", 20}, {"Allevamento", "pro_ragi", 44},
       {"Peso KG", "doc_peso", 16, true}, {"Parti", "parti", 30}, {"Lotto", "lotto_n", 18}});
  // Slaughters leave the switch and share the final return, so a reference is returned for any
  // value.
  switch (choice) {
    case PeriodChoice::Lotti: return lotti;
    case PeriodChoice::Lavorazioni: return lavorazioni;
    case PeriodChoice::Macellazioni: break;
  }
  return macellazioni;
}

}  // namespace processing
