#pragma once
// Reading barcodes back in tests: zxing-cpp over a QImage, and a PDF page rasterised with
// pdftoppm. A test target that includes this links ZXing::ZXing and defines ZX_USE_UTF8.

#include <QImage>
#include <QSize>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include <ZXing/ReadBarcode.h>

namespace testsupport {

struct Decoded {
  bool ok = false;
  std::string bytes;   // the content's bytes (GS1: with GS 0x1D after variable elements)
  std::string text;    // UTF-8 text as zxing reads it
  std::string symbology_id;  // "]L2", "]C0", "]C1", "]E0"
  std::string format;
};

inline Decoded decode(const QImage& image, ZXing::BarcodeFormat format) {
  Decoded d;
  QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                        static_cast<int>(gray.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  hints.setTryHarder(true);
  hints.setTryRotate(false);
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return d;
  d.ok = true;
  d.bytes.assign(r.bytes().begin(), r.bytes().end());
  d.text = r.text();
  d.symbology_id = r.symbologyIdentifier();
  d.format = ZXing::ToString(r.format());
  return d;
}

// Page `page` (from 1) of the PDF at `pdf`, rasterised in grey at `dpi`; null on failure.
// A non-empty `crop_px` keeps only that many pixels from the page's top-left corner (a
// whole A4 page at 600 dpi is larger than QImage reads by default).
inline QImage rasterise_pdf(const QString& pdf, int dpi = 600, int page = 1, QSize crop_px = {}) {
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/page");
  QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                   QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-singlefile"), QStringLiteral("-png")};
  if (!crop_px.isEmpty())
    args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
         << QStringLiteral("-W") << QString::number(crop_px.width()) << QStringLiteral("-H")
         << QString::number(crop_px.height());
  args << pdf << base;
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return QImage(base + QStringLiteral(".png"));
}

}  // namespace testsupport
