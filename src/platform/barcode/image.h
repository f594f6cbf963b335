#pragma once
// Drawing a Symbol: images in whole pixels per module, bitmap files at 200 dpi, and the
// printed symbol of a report at a fixed module width.
//
// Contract
// - Every drawing maps one module to the same whole number of pixels (or, on a painter,
//   to the same width), white background, black bars. Nothing here scales an image of a
//   symbol afterwards: a stretched bitmap gives modules of unequal widths, which readers
//   refuse.
// - Bitmap files are Windows BMP (QImage's writer), 8-bit indexed with two colours,
//   carrying 200 dpi (7874 dots per metre; zint has no resolution setting of its own).
//   A file is replaced whole (QSaveFile): a failed save leaves the earlier file as it was.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "platform/barcode/symbol.h"

class QPainter;

namespace barcode {

constexpr int kBitmapDpi = 200;
constexpr int kDotsPerMetre200 = 7874;  // 200 dpi

// The symbol, `px_per_module` pixels per module across and, for PDF417, `px_per_module
// * row_height` per row; a 1D symbol is `bar_height_px` high. `quiet` adds the symbol's
// quiet zone (Symbol::quiet_zone()) on every side (top and bottom: PDF417 only).
// The image is Format_Indexed8 with two colours, 200 dpi.
QImage to_image(const Symbol& symbol, int px_per_module, int bar_height_px = 0, bool quiet = true);

// The PDF417 label bitmap: one pixel per module across and `row_height` (3) pixels per
// row, no quiet zone: width = modules per row, height = 3 times the row count. 200 dpi.
QImage label_bitmap(const Symbol& pdf417);

// A 1D symbol centred on a white image of exactly `size` pixels with the most whole
// pixels per module that fit it with its quiet zones (the GS1-128 label bitmaps are
// 600 x 100). Error when the symbol does not fit at one pixel per module.
Result<QImage> fitted_bitmap(const Symbol& symbol, QSize size);

// Writes `image` as a BMP file at `path` (replaced whole) with 200 dpi set on it.
// The message names the file on failure.
Status save_bitmap(const QImage& image, const QString& path);

// A printed symbol for a report: the image to draw and the size in millimetres its box
// must have so that every module is `module_mm` wide (rounded to whole pixels at `dpi`).
// Drawn into a box of exactly `size_mm` (report::Image with keep_aspect) the symbol is
// not resampled at that resolution; at any resolution the modules stay equal in width
// because the image is scaled as a whole.
struct Printed {
  QImage image;
  QSizeF size_mm;
  double module_mm = 0;  // the module width actually used
};
// `bar_height_mm`: the height of a 1D symbol (ignored for PDF417, whose rows are
// row_height modules high). Quiet zones are included in the image and in size_mm.
Printed printed(const Symbol& symbol, double module_mm, double bar_height_mm = 0, int dpi = 600);

// Paints the modules as filled rectangles at `top_left` (painter units), each module
// `module_width` wide and, per row, `module_width * row_height` high (1D: `bar_height`).
// No quiet zone is painted; the caller leaves the room. For painters that draw vectors
// (PDF, printers) this is the sharpest form.
void paint(QPainter& painter, const QPointF& top_left, const Symbol& symbol, double module_width,
           double bar_height = 0);

}  // namespace barcode
