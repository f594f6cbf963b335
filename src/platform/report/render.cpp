/*
 * Turns a layout and its rows into pages painted on a Qt paged device. render() first fixes the
 * height of each row, lets paginate() split the rows by those heights, and then draws each page
 * through draw_band(). Positions stay in millimetres until Mapper converts them, so the same
 * drawing code serves printers, the preview and PDF files of different resolutions. The functions
 * after render() prepare a device, hand it over and pass a drawing failure back as a value. The
 * device needs the layout's page set before render() starts, because render() reads only its
 * resolution and never changes its paper.
 */
#include "platform/report/render.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <algorithm>

#include "platform/ui/modal.h"

namespace report {
namespace {

// Millimetres to device units, from an origin in millimetres.
struct Mapper {
  double sx, sy;
  QPointF origin_mm;
  QPointF point(const QPointF& mm) const {
    return {(origin_mm.x() + mm.x()) * sx, (origin_mm.y() + mm.y()) * sy};
  }
  QRectF rect(const QRectF& mm) const {
    // Only the corner is moved by the origin; width and height are just scaled.
    return {point(mm.topLeft()), QSizeF(mm.width() * sx, mm.height() * sy)};
  }
};

// The font a text box draws `text` with in `r` (device units); see TextBox. Sizes are
// tried from the font's own down in steps of a quarter point.
QFont fitted_font(QPainter& p, const TextBox& t, const QRectF& r, int flags, const QString& text) {
  const double size = t.font.point_size;
  // Capped at the font's own size, so a larger min_point_size never enlarges the text and the loop
  // below always ends.
  const double smallest = std::min(size, t.min_point_size > 0 ? t.min_point_size : smallest_legible(size));
  constexpr double kSlack = 0.5;  // device units: a box a hair short is not a cut
  QFont f = t.font.to_qfont();
  // With size 10 and smallest 9.6 the sizes tried are 10, 9.75 and 9.6: the last step is shortened
  // to land on the limit.
  for (double s = size;; s = std::max(smallest, s - 0.25)) {
    f.setPointSizeF(s);
    p.setFont(f);
    const QRectF need = p.boundingRect(r, flags, text);
    // At the smallest size the font is returned even if the text still does not fit; draw_band()
    // then lets it run past the box.
    if ((need.width() <= r.width() + kSlack && need.height() <= r.height() + kSlack) || s <= smallest) return f;
  }
}

// The height (mm) a growing band needs for the row of `ctx`: see Band::grows.
double grown_height(QPainter& p, const Band& band, double sx, double sy, const DrawContext& ctx) {
  double h = band.height_mm;
  for (const Item& item : band.items) {
    const auto* t = std::get_if<TextBox>(&item);
    if (!t || !t->wrap || !t->text) continue;
    const QString text = t->text(ctx);
    if (text.isEmpty()) continue;
    p.setFont(t->font.to_qfont());
    // Measured at the font's full size with practically unlimited height, so only the width wraps
    // the text: a growing band gets taller instead of its text getting smaller.
    const QRectF need = p.boundingRect(QRectF(0, 0, t->mm.width() * sx, 1e6), static_cast<int>(t->align) | Qt::TextWordWrap, text);
    // The gaps above and below the box are kept. In a 10 mm band with a box from 2 to 8 mm, text
    // needing 15 mm gives 2 + 15 + 2 = 19 mm; the 9 mm of growth then makes the 6 mm box exactly
    // 15 mm high.
    h = std::max(h, t->mm.top() + need.height() / sy + (band.height_mm - t->mm.bottom()));
  }
  return h;
}

// Draws `band` over the row of `ctx`; `grow_mm` is what a growing band was made taller by,
// which its wrapped text boxes take.
void draw_band(QPainter& p, const Band& band, const Mapper& m, const DrawContext& ctx, double grow_mm = 0) {
  if (band.height_mm <= 0) return;
  for (const Item& item : band.items) {
    if (const auto* t = std::get_if<TextBox>(&item)) {
      const QString text = t->text ? t->text(ctx) : QString();
      const QRectF r = m.rect(t->wrap ? t->mm.adjusted(0, 0, 0, grow_mm) : t->mm);
      // Drawn before the empty-text check, so a box without text still shows its frame.
      if (t->frame) {
        p.setPen(QPen(Qt::black, 0.2 * m.sx));
        p.drawRect(r);
      }
      if (text.isEmpty()) continue;
      int flags = static_cast<int>(t->align);
      if (t->wrap) flags |= Qt::TextWordWrap;
      p.setFont(fitted_font(p, *t, r, flags, text));
      p.setPen(Qt::black);
      // Never clipped: what does not fit shows past the box instead of being cut.
      p.drawText(r, flags | Qt::TextDontClip, text);
    } else if (const auto* l = std::get_if<Line>(&item)) {
      p.setPen(QPen(Qt::black, l->width_mm * m.sx));
      p.drawLine(m.point(l->from_mm), m.point(l->to_mm));
    } else if (const auto* f = std::get_if<Frame>(&item)) {
      p.setPen(QPen(Qt::black, f->width_mm * m.sx));
      p.setBrush(Qt::NoBrush);
      p.drawRect(m.rect(f->mm));
    } else if (const auto* im = std::get_if<Image>(&item)) {
      const QImage image = im->image ? im->image(ctx) : QImage();
      if (image.isNull()) continue;
      QRectF target = m.rect(im->mm);
      if (im->keep_aspect) {
        QSizeF s = image.size();
        s.scale(target.size(), Qt::KeepAspectRatio);
        // Centres the scaled image: a 200 x 100 image in a 100 x 100 box becomes 100 x 50, with 25
        // units free above and below.
        target = QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
      }
      p.drawImage(target, image);
    } else if (const auto* pt = std::get_if<Paint>(&item)) {
      if (!pt->paint) continue;
      // The callback may change pen, font or transform; restoring the painter keeps that from
      // reaching the items drawn after it.
      p.save();
      pt->paint(p, m.rect(pt->mm), ctx);
      p.restore();
    }
  }
}

}  // namespace

platform::Result<int> render(const Layout& layout, const std::vector<Row>& rows,
                             QPagedPaintDevice& device) {
  QPainter p;
  if (!p.begin(&device))
    return platform::fail("Impossibile avviare la stampa del report " + layout.name.toStdString());
  p.setRenderHint(QPainter::Antialiasing);
  const double sx = device.logicalDpiX() / 25.4;
  const double sy = device.logicalDpiY() / 25.4;
  // Each row's height; a growing band is measured on this device, whose fonts it prints.
  std::vector<double> heights(rows.size(), std::max(layout.detail.height_mm, 0.0));
  if (layout.detail.grows && layout.detail.height_mm > 0)
    for (size_t r = 0; r < rows.size(); ++r) {
      // Page numbers are not set here, since the page count depends on the heights being measured.
      DrawContext c;
      c.row = &rows[r];
      c.row_index = static_cast<int>(r);
      heights[r] = grown_height(p, layout.detail, sx, sy, c);
    }
  const std::vector<PageSlice> pages = paginate(layout, heights);
  const QSizeF page = layout.page_size_mm();
  const double left = layout.margins_mm.left();
  const double top = layout.margins_mm.top();
  // The footer is placed from the bottom of the paper, not after the last row, so it stays put on
  // a short page. On 297 mm paper with a 10 mm margin and an 8 mm footer it starts at 279 mm.
  const double footer_top = page.height() - layout.margins_mm.bottom() - layout.page_footer.height_mm;
  const int count = static_cast<int>(pages.size());

  for (int i = 0; i < count; ++i) {
    const PageSlice& s = pages[i];
    // begin() already opened the first page; asking for another at i = 0 would leave a blank sheet
    // in front.
    if (i > 0 && !device.newPage()) {
      p.end();
      return platform::fail("Impossibile aggiungere una pagina al report " + layout.name.toStdString());
    }
    const int n = static_cast<int>(rows.size());
    auto context = [&](int row) {
      DrawContext c;
      c.page = i + 1;
      c.page_count = count;
      if (row >= 0 && row < n) {
        c.row = &rows[row];
        c.row_index = row;
      }
      return c;
    };
    // The header reads the page's first row, the summary and footer its last. A page without rows
    // uses the report's last row for all of them: with 5 rows, index 4. A report without rows
    // gives -1, which context() turns into a context with no row set.
    const int first = s.row_count > 0 ? s.first_row : (n > 0 ? n - 1 : -1);
    const int last = s.row_count > 0 ? s.first_row + s.row_count - 1 : first;

    double y = top;
    draw_band(p, layout.page_header, {sx, sy, {left, y}}, context(first));
    y += std::max(layout.page_header.height_mm, 0.0);
    for (int r = s.first_row; r < s.first_row + s.row_count; ++r) {
      const double h = heights[size_t(r)];
      // Passes on only the growth beyond the designed height, which is 0 for a band that does not
      // grow.
      draw_band(p, layout.detail, {sx, sy, {left, y}}, context(r), h - std::max(layout.detail.height_mm, 0.0));
      y += h;
    }
    if (s.summary) draw_band(p, layout.summary, {sx, sy, {left, y}}, context(last));
    draw_band(p, layout.page_footer, {sx, sy, {left, footer_top}}, context(last));
  }
  p.end();
  return count;
}

void prepare_printer(const Layout& layout, QPrinter& printer) {
  // render() adds the layout's margins itself, so the origin must be the paper's corner; starting
  // from the printable area would shift everything by the printer's margins as well.
  printer.setFullPage(true);
  printer.setPageLayout(layout.page_layout());
  printer.setDocName(layout.name);
}

platform::Status to_pdf(const Layout& layout, const std::vector<Row>& rows, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return platform::fail("Impossibile scrivere il file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
  {
    // The writer lives in its own block so that it is finished with the file before commit().
    QPdfWriter writer(&file);
    writer.setTitle(layout.name);
    writer.setCreator(QStringLiteral("zelvora"));
    writer.setPageLayout(layout.page_layout());
    writer.setResolution(600);
    auto drawn = render(layout, rows, writer);
    if (!drawn.ok()) {
      // Drops what was written so far; a file already at the path stays as it was.
      file.cancelWriting();
      return drawn.error();
    }
  }
  // Only here does the new content take the place of the old file; write errors met earlier also
  // surface at this point.
  if (!file.commit())
    return platform::fail("Impossibile scrivere il file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
  return {};
}

platform::Status preview(const Layout& layout, const std::vector<Row>& rows, QWidget* parent,
                         const QString& title) {
  QPrinter printer(QPrinter::HighResolution);
  prepare_printer(layout, printer);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("print_preview"));
  dialog.setWindowTitle(title.isEmpty() ? layout.name : title);
  platform::Status status;
  // The dialog may ask for painting more than once, for display and again for printing, and each
  // request draws the whole report on the printer it passes. Capturing by reference works because
  // the dialog runs and ends within this call.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    auto drawn = render(layout, rows, *target);
    if (!drawn.ok()) status = drawn.error();
  });
  ui::run_modal(dialog);
  return status;
}

platform::Status to_default_printer(const Layout& layout, const std::vector<Row>& rows) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return platform::fail("Nessuna stampante predefinita installata");
  QPrinter printer(info, QPrinter::HighResolution);
  prepare_printer(layout, printer);
  auto drawn = render(layout, rows, printer);
  if (!drawn.ok()) return drawn.error();
  return {};
}

// A cancel is a successful Result holding false, so callers must check ok() first and then the
// value; testing the Result alone would take a cancel for a print.
platform::Result<bool> with_printer_dialog(const Layout& layout, const std::vector<Row>& rows,
                                           QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  prepare_printer(layout, printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("print_dialog"));
  if (ui::run_modal(dialog) != QDialog::Accepted) return false;
  // The dialog may have changed the paper; the layout's own paper wins.
  printer.setFullPage(true);
  printer.setPageLayout(layout.page_layout());
  auto drawn = render(layout, rows, printer);
  if (!drawn.ok()) return drawn.error();
  return true;
}

}  // namespace report
