#pragma once
// A report layout: bands of items placed in millimetres, drawn over a list of rows.
//
// A page is: the page header band at the top margin, as many detail bands as fit (one
// per row, or at most rows_per_page), and the page footer band at the bottom margin.
// The summary band follows the last row, on a page of its own when it does not fit.
// Positions of items are in millimetres from the top-left corner of their band; the
// band's width is the page's width between the margins. A report over no rows is one
// page with header, summary and footer.
//
// Items compute their text or image from a DrawContext while they are drawn: the row of
// a detail band, the first row of the page for the header, the last one for the footer
// and the summary (null when there are no rows), and the page number and count.

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <variant>
#include <vector>

#include "platform/report/row.h"

class QPainter;

namespace report {

struct DrawContext {
  const Row* row = nullptr;  // see the header comment; may be null
  int row_index = -1;        // index of `row` in the report's rows, -1 when null
  int page = 1;              // from 1
  int page_count = 1;
};

using TextFn = std::function<QString(const DrawContext&)>;
using ImageFn = std::function<QImage(const DrawContext&)>;
// Draws on `painter` inside `box`, both in device units (the painter is the page's).
using PaintFn = std::function<void(QPainter& painter, const QRectF& box, const DrawContext&)>;

struct Font {
  QString family = QStringLiteral("DejaVu Sans");
  double point_size = 10;
  bool bold = false;
  bool italic = false;
  bool fixed_pitch = false;  // a monospaced face whatever the family
  QFont to_qfont() const;
};

// A text box never cuts its text. A text that does not fit the box at the font's size
// (wider than the box on one line or, with `wrap`, taller than the box once broken at
// word boundaries) is drawn at the largest smaller size at which it fits, down to
// min_point_size; one that fits at no size is drawn whole at that size past the box,
// never clipped, where a reader (and a test reading the page) sees it.
struct TextBox {
  QRectF mm;
  TextFn text;
  Font font;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool wrap = false;   // break long lines at word boundaries inside the box
  bool frame = false;  // a thin frame around the box
  double min_point_size = 0;  // 0: smallest_legible(font.point_size)
};

// The smallest size a text of `point_size` is shrunk to: 70 % of it, never under 6 pt
// (a text set smaller than 6 pt is not shrunk at all).
double smallest_legible(double point_size);

struct Line {
  QPointF from_mm, to_mm;
  double width_mm = 0.2;
};

struct Frame {
  QRectF mm;
  double width_mm = 0.2;
};

struct Image {
  QRectF mm;
  ImageFn image;
  bool keep_aspect = true;  // scaled to fit the box, centred
};

// Drawing of the item's own, in vectors (a symbol's bars), in a box of the band.
struct Paint {
  QRectF mm;
  PaintFn paint;
};

using Item = std::variant<TextBox, Line, Frame, Image, Paint>;

class Band {
 public:
  double height_mm = 0;  // 0: the band is absent
  // A detail band that grows: a row whose wrapped texts (TextBox::wrap) need more lines
  // than their boxes hold at their font's size is made as much taller as the longest
  // needs, and its wrapped boxes grow with it (they are best aligned to the top); the
  // other items keep their places. The row is never made shorter than height_mm.
  bool grows = false;
  std::vector<Item> items;

  // A fixed text.
  Band& text(const QRectF& mm, const QString& literal, const Font& font = {},
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  // The row's field, without its trailing blanks.
  Band& field(const QRectF& mm, const QString& field, const Font& font = {},
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  // A computed text.
  Band& expr(const QRectF& mm, TextFn fn, const Font& font = {},
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false);
  // A computed text broken over lines at word boundaries (see TextBox); shrunk down to
  // `min_point_size` (0: smallest_legible) where its lines do not fit.
  Band& wrapped(const QRectF& mm, TextFn fn, const Font& font = {},
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double min_point_size = 0);
  Band& line(const QPointF& from_mm, const QPointF& to_mm, double width_mm = 0.2);
  Band& frame(const QRectF& mm, double width_mm = 0.2);
  Band& image(const QRectF& mm, ImageFn fn, bool keep_aspect = true);
  Band& paint(const QRectF& mm, PaintFn fn);
  // The row's image field (a QImage value of the row snapshot).
  Band& image_field(const QRectF& mm, const QString& field, bool keep_aspect = true);
};

struct Layout {
  QString name;  // the layout's name; the PDF title and the print job's name
  QPageSize page_size{QPageSize::A4};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins_mm{10, 10, 10, 10};
  Band page_header;
  Band detail;
  Band page_footer;
  Band summary;
  int rows_per_page = 0;  // 0: as many as fit

  QPageLayout page_layout() const;  // paper, orientation, no device margins
  QSizeF page_size_mm() const;      // oriented
};

// Rows placed on one page.
struct PageSlice {
  int first_row = 0;
  int row_count = 0;
  bool summary = false;
};
// Pagination of `row_count` rows of the detail band's height; never empty.
std::vector<PageSlice> paginate(const Layout& layout, int row_count);
// Pagination of rows of these heights (mm): as many as fit a page, at least one.
std::vector<PageSlice> paginate(const Layout& layout, const std::vector<double>& row_heights_mm);

}  // namespace report
