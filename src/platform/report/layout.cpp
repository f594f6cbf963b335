/*
 * Builds the items of a band and divides rows over pages; nothing is painted here. Each Band
 * method appends one item and returns the band, so calls chain and `items` keeps the order of the
 * calls. Texts and images are stored as functions to be run later with a DrawContext, so the field
 * names and literals are captured by value. paginate() works on heights in millimetres alone.
 */
#include "platform/report/layout.h"

#include <algorithm>

namespace report {

QFont Font::to_qfont() const {
  QFont f(family);
  f.setPointSizeF(point_size);
  f.setBold(bold);
  f.setItalic(italic);
  if (fixed_pitch) {
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  }
  return f;
}

// 10 pt may shrink to 7; 8 pt would give 5.6 and stops at 6. The early return keeps a 5 pt text at
// 5, where the maximum would enlarge it.
double smallest_legible(double point_size) {
  if (point_size <= 6) return point_size;
  return std::max(6.0, point_size * 0.7);
}

Band& Band::text(const QRectF& mm, const QString& literal, const Font& font, Qt::Alignment align) {
  items.emplace_back(TextBox{mm, [literal](const DrawContext&) { return literal; }, font, align});
  return *this;
}

Band& Band::field(const QRectF& mm, const QString& field, const Font& font, Qt::Alignment align) {
  TextFn fn = [field](const DrawContext& c) {
    // Without a row the text is empty. Only blanks at the end are dropped; leading ones stay.
    if (!c.row) return QString();
    QString s = c.row->text(field);
    int end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) --end;
    return s.left(end);
  };
  items.emplace_back(TextBox{mm, std::move(fn), font, align});
  return *this;
}

Band& Band::expr(const QRectF& mm, TextFn fn, const Font& font, Qt::Alignment align, bool wrap) {
  items.emplace_back(TextBox{mm, std::move(fn), font, align, wrap});
  return *this;
}

Band& Band::wrapped(const QRectF& mm, TextFn fn, const Font& font, Qt::Alignment align, double min_point_size) {
  TextBox t{mm, std::move(fn), font, align, true};
  t.min_point_size = min_point_size;
  items.emplace_back(std::move(t));
  return *this;
}

Band& Band::line(const QPointF& from_mm, const QPointF& to_mm, double width_mm) {
  items.emplace_back(Line{from_mm, to_mm, width_mm});
  return *this;
}

Band& Band::frame(const QRectF& mm, double width_mm) {
  items.emplace_back(Frame{mm, width_mm});
  return *this;
}

Band& Band::image(const QRectF& mm, ImageFn fn, bool keep_aspect) {
  items.emplace_back(Image{mm, std::move(fn), keep_aspect});
  return *this;
}

Band& Band::paint(const QRectF& mm, PaintFn fn) {
  items.emplace_back(Paint{mm, std::move(fn)});
  return *this;
}

Band& Band::image_field(const QRectF& mm, const QString& field, bool keep_aspect) {
  return image(mm, [field](const DrawContext& c) { return c.row ? c.row->image(field) : QImage(); },
               keep_aspect);
}

QPageLayout Layout::page_layout() const {
  return QPageLayout(page_size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF Layout::page_size_mm() const {
  QSizeF s = page_size.size(QPageSize::Millimeter);
  if (orientation == QPageLayout::Landscape) s.transpose();
  return s;
}

std::vector<PageSlice> paginate(const Layout& layout, int row_count) {
  // A negative count must become 0 before the cast, which would turn it into a huge size.
  return paginate(layout, std::vector<double>(static_cast<size_t>(std::max(row_count, 0)),
                                              std::max(layout.detail.height_mm, 0.0)));
}

std::vector<PageSlice> paginate(const Layout& layout, const std::vector<double>& heights) {
  const QSizeF page = layout.page_size_mm();
  // A4 upright with 10 mm margins, a 20 mm header and a 10 mm footer leaves 297 - 20 - 30 = 247
  // mm: four rows of 50 mm fit, the fifth would reach 250 and opens a page.
  const double body = page.height() - layout.margins_mm.top() - layout.margins_mm.bottom() -
                      layout.page_header.height_mm - layout.page_footer.height_mm;
  const int row_count = static_cast<int>(heights.size());
  std::vector<PageSlice> pages;
  double used = 0;  // of the last page
  for (int r = 0; r < row_count; ++r) {
    const double h = std::max(heights[size_t(r)], 0.0);
    // The 1e-9 absorbs rounding in the running sum, which could push out a row that fits exactly.
    const bool full = !pages.empty() && ((layout.rows_per_page > 0 && pages.back().row_count >= layout.rows_per_page) ||
                                         used + h > body + 1e-9);
    // A row taller than the page still gets a page of its own (it is clipped there).
    if (pages.empty() || full) {
      pages.push_back({r, 0, false});
      used = 0;
    }
    ++pages.back().row_count;
    used += h;
  }
  // No rows still give one page, which takes the summary without a test of its height.
  if (pages.empty()) {
    pages.push_back({0, 0, layout.summary.height_mm > 0});
    return pages;
  }
  if (layout.summary.height_mm > 0) {
    // `used` still belongs to the last page here. A summary page of its own starts at row_count
    // and holds no rows.
    if (used + layout.summary.height_mm <= body + 1e-9)
      pages.back().summary = true;
    else
      pages.push_back({row_count, 0, true});
  }
  return pages;
}

}  // namespace report
