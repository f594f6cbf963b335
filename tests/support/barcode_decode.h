#pragma once
// Reading barcodes back in tests: zxing-cpp over a QImage, and every symbol of a PDF's
// pages rasterised with pdftoppm (rasterise_pdf, page_check.h). A test target that
// includes this links ZXing::ZXing and defines ZX_USE_UTF8.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include "page_check.h"

namespace testsupport {

struct Decoded {
  bool ok = false;
  std::string bytes;   // the content's bytes (GS1: with GS 0x1D after variable elements)
  std::string text;    // UTF-8 text as zxing reads it
  std::string symbology_id;  // "]L2", "]C0", "]C1", "]E0"
  std::string format;
  QRect where;  // pixels of the image it was read from (decode_all)
};

// One symbol of `formats` read from a Grayscale8 image; `where` is the box of the scan
// lines it was found on. Not ok when none reads.
inline Decoded read_one(const QImage& gray, ZXing::BarcodeFormats formats) {
  Decoded d;
  ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                        static_cast<int>(gray.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryRotate(false);
  // One symbol at a time: zxing-cpp 1.4 asserts when it merges several linear symbols
  // found on the same scan lines.
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return d;
  d.ok = true;
  d.bytes.assign(r.bytes().begin(), r.bytes().end());
  d.text = r.text();
  d.symbology_id = r.symbologyIdentifier();
  d.format = ZXing::ToString(r.format());
  const auto& q = r.position();
  int x0 = gray.width(), y0 = gray.height(), x1 = -1, y1 = -1;
  for (const auto& pt : {q.topLeft(), q.topRight(), q.bottomLeft(), q.bottomRight()}) {
    x0 = std::min(x0, pt.x);
    y0 = std::min(y0, pt.y);
    x1 = std::max(x1, pt.x);
    y1 = std::max(y1, pt.y);
  }
  if (x1 >= x0 && y1 >= y0) d.where = QRect(QPoint(x0, y0), QPoint(x1, y1));
  return d;
}

inline Decoded decode(const QImage& image, ZXing::BarcodeFormat format) {
  return read_one(image.convertToFormat(QImage::Format_Grayscale8), format);
}

// Every symbol of `formats` on `image`, each read on its own: a symbol found is painted
// over in white (with the height of its bars) and the image read again, until nothing
// more is found. A symbol that does not decode is simply not in the list: callers compare
// the list with the symbols the page must carry.
inline std::vector<Decoded> decode_all(const QImage& image, ZXing::BarcodeFormats formats) {
  std::vector<Decoded> out;
  QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // Whether row `y` carries the same bars as row `ref` between x0 and x1 (a linear
  // symbol's rows are all alike; the text under it or a frame beside it are not).
  auto same_bars = [&](int y, int ref, int x0, int x1) {
    if (y < 0 || y >= gray.height()) return false;
    const uchar* a = gray.constScanLine(y);
    const uchar* b = gray.constScanLine(ref);
    int differ = 0, n = 0;
    for (int x = std::max(0, x0); x <= std::min(gray.width() - 1, x1); ++x, ++n)
      differ += (a[x] < 128) != (b[x] < 128);
    return n > 0 && differ * 10 < n;
  };
  // Each pass removes one symbol; a page carries far fewer than this.
  for (int pass = 0; pass < 256; ++pass) {
    Decoded d = read_one(gray, formats);
    if (!d.ok || d.where.isEmpty()) break;
    // A linear symbol is found on a few scan lines: grow to the whole height of its bars.
    const int ref = d.where.center().y();
    while (same_bars(d.where.top() - 1, ref, d.where.left(), d.where.right())) d.where.setTop(d.where.top() - 1);
    while (same_bars(d.where.bottom() + 1, ref, d.where.left(), d.where.right())) d.where.setBottom(d.where.bottom() + 1);
    QPainter paint(&gray);
    paint.fillRect(d.where.adjusted(-2, -2, 2, 2), Qt::white);
    out.push_back(std::move(d));
  }
  return out;
}

// Empty when `symbols` carry each of `contents` (their bytes) exactly `times` times and
// nothing else; else what is missing or too many, and what was read, for a failure message.
inline std::string unlike(const std::vector<Decoded>& symbols, const std::vector<std::string>& contents, int times) {
  std::map<std::string, int> count;
  for (const Decoded& d : symbols) ++count[d.bytes];
  std::string out;
  for (const std::string& c : contents) {
    if (count[c] != times) out += "read " + std::to_string(count[c]) + " times: " + c + "\n";
    count.erase(c);
  }
  for (const auto& [c, n] : count) out += "not expected, read " + std::to_string(n) + " times: " + c + "\n";
  return out;
}

// decode_all over every page of the PDF rasterised at `dpi`, a list per page; empty when
// the PDF cannot be read.
inline std::vector<std::vector<Decoded>> decode_pdf(const QString& pdf, int dpi, ZXing::BarcodeFormats formats) {
  std::vector<std::vector<Decoded>> pages;
  for (int n = 1;; ++n) {
    const QImage page = rasterise_pdf(pdf, dpi, n);  // null after the last page
    if (page.isNull()) break;
    pages.push_back(decode_all(page, formats));
  }
  return pages;
}

}  // namespace testsupport
