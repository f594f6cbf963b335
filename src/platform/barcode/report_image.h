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

}  // namespace barcode
