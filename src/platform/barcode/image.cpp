/*
 * Turns barcode symbols into images, BMP files or painted rectangles. The bitmap functions share
 * blank(), which makes a white two-colour canvas, and draw(), which fills dark modules as whole
 * pixels; paint() bypasses both and works directly on a painter. PDF417 rows take their height
 * from the symbol, the bars of other symbols from the caller.
 */
#include "platform/barcode/image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <cstring>

namespace barcode {

namespace {

constexpr uchar kWhite = 0, kBlack = 1;

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_Indexed8);
  // The table order must match kWhite and kBlack, which are written as raw pixel bytes.
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(kWhite);
  image.setDotsPerMeterX(kDotsPerMetre200);
  image.setDotsPerMeterY(kDotsPerMetre200);
  return image;
}

// Draws the symbol's modules at (x0, y0), `px` pixels per module across, `row_px` per
// row (1D: the bar height).
void draw(QImage& image, const Symbol& s, int x0, int y0, int px, int row_px) {
  for (int r = 0; r < s.rows; ++r) {
    for (int y = 0; y < row_px; ++y) {
      // Indexed8 holds one byte per pixel, so a module is a memset of px bytes. Nothing is
      // clipped: the caller must size the image for the whole symbol.
      uchar* line = image.scanLine(y0 + r * row_px + y);
      for (int c = 0; c < s.width; ++c)
        if (s.dark(r, c)) std::memset(line + x0 + c * px, kBlack, static_cast<size_t>(px));
    }
  }
}

}  // namespace

QImage to_image(const Symbol& symbol, int px_per_module, int bar_height_px, bool quiet) {
  if (symbol.width < 1 || symbol.rows < 1 || px_per_module < 1) return {};
  const bool stacked = symbol.symbology == Symbology::Pdf417;
  const int q = quiet ? symbol.quiet_zone() * px_per_module : 0;
  const int row_px = stacked ? px_per_module * symbol.row_height : std::max(1, bar_height_px);
  // Linear symbols get blank space only beside the bars, a stacked one above and below too.
  const int qv = stacked ? q : 0;
  QImage image = blank(symbol.width * px_per_module + 2 * q, symbol.rows * row_px + 2 * qv);
  draw(image, symbol, q, qv, px_per_module, row_px);
  return image;
}

QImage label_bitmap(const Symbol& pdf417) {
  QImage image = blank(pdf417.width, pdf417.rows * pdf417.row_height);
  draw(image, pdf417, 0, 0, 1, pdf417.row_height);
  return image;
}

Result<QImage> fitted_bitmap(const Symbol& symbol, QSize size) {
  // Pixels per module are rounded down to a whole number: 200 modules with quiet zones of 10 make
  // 220, so a width of 600 gives 2 pixels each. The bars then take 400 pixels starting at x 100,
  // which leaves at least the quiet zone on both sides.
  const int modules = symbol.width + 2 * symbol.quiet_zone();
  const int px = modules > 0 ? size.width() / modules : 0;
  if (px < 1 || symbol.rows != 1 || size.height() < 1)
    return platform::fail("Il codice a barre non entra nell'immagine di " +
                          std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                          " punti");
  QImage image = blank(size.width(), size.height());
  draw(image, symbol, (size.width() - symbol.width * px) / 2, 0, px, size.height());
  return image;
}

Status save_bitmap(const QImage& image, const QString& path) {
  const std::string name = path.toStdString();
  if (image.isNull()) return platform::fail("Immagine vuota, file " + name + " non scritto");
  QImage out = image;
  out.setDotsPerMeterX(kDotsPerMetre200);
  out.setDotsPerMeterY(kDotsPerMetre200);
  // QSaveFile replaces the target only at commit, so a failed write leaves an existing file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return platform::fail("Impossibile creare il file " + name);
  if (!out.save(&file, "BMP")) {
    file.cancelWriting();
    return platform::fail("Impossibile scrivere il file " + name);
  }
  if (!file.commit()) return platform::fail("Impossibile scrivere il file " + name);
  return Status::success();
}

Printed printed(const Symbol& symbol, double module_mm, double bar_height_mm, int dpi) {
  Printed p;
  if (dpi < 1) dpi = 600;
  // Rounded to whole dots so that equal modules print equally wide: 0.25 mm at 600 dpi is 5.9,
  // hence 6 dots. The measures returned follow the rounded value, here 0.254 mm a module.
  const int px = std::max(1, static_cast<int>(std::lround(module_mm * dpi / 25.4)));
  const int bar_px = std::max(1, static_cast<int>(std::lround(bar_height_mm * dpi / 25.4)));
  p.image = to_image(symbol, px, bar_px, true);
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  p.image.setDotsPerMeterX(dpm);
  p.image.setDotsPerMeterY(dpm);
  p.module_mm = px * 25.4 / dpi;
  p.size_mm = QSizeF(p.image.width() * 25.4 / dpi, p.image.height() * 25.4 / dpi);
  return p;
}

void paint(QPainter& painter, const QPointF& top_left, const Symbol& symbol, double module_width,
           double bar_height) {
  const bool stacked = symbol.symbology == Symbology::Pdf417;
  const double row_h = stacked ? module_width * symbol.row_height : bar_height;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (int r = 0; r < symbol.rows; ++r) {
    for (int c = 0; c < symbol.width;) {
      if (!symbol.dark(r, c)) {
        ++c;
        continue;
      }
      // Adjacent dark modules are merged into one rectangle, so no seam can show between them at
      // fractional widths.
      int end = c;
      while (end < symbol.width && symbol.dark(r, end)) ++end;
      painter.drawRect(QRectF(top_left.x() + c * module_width, top_left.y() + r * row_h,
                              (end - c) * module_width, row_h));
      c = end;
    }
  }
  painter.restore();
}

}  // namespace barcode
