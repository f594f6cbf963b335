#pragma once
// A printed symbol placed in a report band: the box is exactly the printed size, so the
// report writer scales the image as a whole and every module keeps the same width.
// Header only: a caller that prints links platform_report already.

#include <QPointF>
#include <QRectF>

#include "platform/barcode/image.h"
#include "platform/report/layout.h"

namespace barcode {

// Adds `symbol` to `band` with its top-left corner at `top_left_mm`, modules
// `module_mm` wide (1D symbols `bar_height_mm` high). Returns the box it took, in mm.
inline QRectF add_to_band(report::Band& band, const QPointF& top_left_mm, const Symbol& symbol,
                          double module_mm, double bar_height_mm = 0) {
  const Printed p = printed(symbol, module_mm, bar_height_mm);
  const QRectF box(top_left_mm, p.size_mm);
  const QImage image = p.image;
  band.image(box, [image](const report::DrawContext&) { return image; }, true);
  return box;
}

// Adds `symbol` to `band` drawn as bars (vectors: at any printer's resolution each bar is
// as wide as its modules, with no resampling of an image), its quiet zones included in the
// box at `top_left_mm`; modules `module_mm` wide, a 1D symbol `bar_height_mm` high. Returns
// the box, in mm.
inline QRectF paint_in_band(report::Band& band, const QPointF& top_left_mm, const Symbol& symbol,
                            double module_mm, double bar_height_mm) {
  const bool stacked = symbol.symbology == Symbology::Pdf417;
  const double quiet = symbol.quiet_zone() * module_mm;
  const QSizeF size(symbol.width * module_mm + 2 * quiet,
                    stacked ? symbol.rows * symbol.row_height * module_mm + 2 * quiet : bar_height_mm);
  const QRectF box(top_left_mm, size);
  band.paint(box, [symbol, module_mm, bar_height_mm, quiet, stacked, width_mm = size.width()](
                      QPainter& painter, const QRectF& device, const report::DrawContext&) {
    const double per_mm = device.width() / width_mm;
    paint(painter, device.topLeft() + QPointF(quiet * per_mm, stacked ? quiet * per_mm : 0), symbol,
          module_mm * per_mm, bar_height_mm * per_mm);
  });
  return box;
}

}  // namespace barcode
