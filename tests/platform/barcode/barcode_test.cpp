/*
 * Checks the barcode code by round trip: symbols are built from known bytes, turned into images,
 * bitmap files, painted canvases or PDF pages, and read by a ZXing decoder whose bytes must equal
 * what went in. Sizes and resolution are checked beside the content, because a label printer or a
 * report depends on them. The remaining tests cover what must be refused: data too large for the
 * symbol or the bitmap, malformed GS1 elements and files that cannot be written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/barcode/image.h"
#include "platform/barcode/report_image.h"
#include "platform/barcode/symbol.h"
#include "platform/report/render.h"
#include "../../support/barcode_decode.h"
#include "../../support/qt_app.h"

namespace {

using barcode::Gs1Element;
using ZXing::BarcodeFormat;

// The Qt application is made before a test draws anything, and each test writes into a temporary
// directory of its own that goes away with the fixture.
class BarcodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_app(); }
  QTemporaryDir dir;
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A label-like text of 636 bytes with Windows-1252 letters, blanks runs and digits.
QByteArray label_like() {
  QByteArray s = "CONSORZIO  ALLEVATORI UNITI  ARMENTI GENUINI  DELLE     VALLI ORSANESI (kx690vw) ";
  s += "Doc.N.       123/MSMD    Bovino : IT0123456789AB  Macellato il:25-03-2009";
  s += "Razza: Chianina            Sesso       :Maschio  Nato In: ITALIA            ";
  // Each accented letter is one byte here, as in Windows-1252, and the text is not valid UTF-8.
  // That is why the tests compare the decoder's bytes and not its text.
  s += "Data Nascita:01-02-2008       Presso: Cascina Pr\xe8 Gioan \xe0 Vall\xe9";
  while (s.size() < 589) s += "x-";
  // The filler grows by two bytes, so it can overshoot by one. The cut fixes the first part at 589
  // bytes, and the 47 bytes of the tail bring the whole to 636.
  s.truncate(589);
  s += "120004525032009102090000000000123MSMD0123456789";
  // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
  EXPECT_EQ(s.size(), 636);
  return s;
}

// A 1 px per module image made big enough for the reader without resampling: each pixel
// becomes a k x k block, with a white margin.
QImage enlarged(const QImage& image, int k) {
  // The fast transformation copies pixels without smoothing, so the edges of the bars stay sharp.
  QImage big = image.convertToFormat(QImage::Format_Grayscale8)
                   .scaled(image.width() * k, image.height() * k, Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
  // 20 * k more pixels each way leave a margin of ten modules on every side.
  QImage framed(big.width() + 20 * k, big.height() + 20 * k, QImage::Format_Grayscale8);
  framed.fill(255);
  QPainter p(&framed);
  p.drawImage(10 * k, 10 * k, big);
  return framed;
}

TEST_F(BarcodeTest, Pdf417CarriesTheLabelBytesInEightColumns) {
  const QByteArray text = label_like();
  auto s = barcode::pdf417(text, 8);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(s->columns, 8);
  // A PDF417 row has 17 modules for each data column and 69 for the start, the stop and the two
  // row indicators: 136 + 69 = 205 for eight columns.
  EXPECT_EQ(s->width, 17 * 8 + 69);
  EXPECT_LE(s->rows, 90);
  const auto d = testsupport::decode(barcode::to_image(*s, 3), BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, text.toStdString());
}

TEST_F(BarcodeTest, Pdf417ThatNeedsMoreThanNinetyRowsIsRefusedNotWidened) {
  const QByteArray text(1500, 'a');
  // Eight columns by ninety rows hold 720 codewords. The 900 binary bytes alone need about 750, at
  // five codewords for six bytes, before the 1500 letters are counted, so no layout of eight
  // columns can do.
  auto s = barcode::pdf417(text + QByteArray("\x01\xfe\x80", 3).repeated(300), 8);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("PDF417"), std::string::npos);
}

TEST_F(BarcodeTest, LabelBitmapIsOnePixelPerModuleThreePerRowAt200Dpi) {
  auto s = barcode::pdf417(label_like(), 8);
  ASSERT_TRUE(s);
  const QString file = path("ITMAC03.BMP");
  ASSERT_TRUE(barcode::save_bitmap(barcode::label_bitmap(*s), file));
  QImage back(file);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.width(), s->width);
  EXPECT_EQ(back.height(), 3 * s->rows);
  // 200 dots per inch is 200 / 0.0254 = 7874 dots per metre, the unit a BMP header uses.
  EXPECT_EQ(back.dotsPerMeterX(), 7874);
  EXPECT_EQ(back.dotsPerMeterY(), 7874);
  const auto d = testsupport::decode(enlarged(back, 3), BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, label_like().toStdString());
  // A second save replaces the file whole.
  auto other = barcode::pdf417("ALTRA ETICHETTA", 8);
  ASSERT_TRUE(other);
  ASSERT_TRUE(barcode::save_bitmap(barcode::label_bitmap(*other), file));
  // The height now follows the row count of the second symbol, so nothing of the first image is
  // left.
  EXPECT_EQ(QImage(file).height(), 3 * other->rows);
}

TEST_F(BarcodeTest, Code128KeepsLeadingBlanks) {
  for (const QByteArray& text : {QByteArray("         7"), QByteArray("       123"), QByteArray("1234567890")}) {
    auto s = barcode::code128(text);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->data, text);
    const auto d = testsupport::decode(barcode::to_image(*s, 2, 80), BarcodeFormat::Code128);
    ASSERT_TRUE(d.ok) << text.toStdString();
    EXPECT_EQ(d.bytes, text.toStdString());
    // "]C0" is the reader's identifier for plain Code 128; the GS1 symbols below must give "]C1"
    // instead.
    EXPECT_EQ(d.symbology_id, "]C0");
  }
}

// The check digit weighs the twelve digits 1, 3, 1, 3 from the left. For 000430000001 that is 4 *
// 3 + 3 * 1 + 1 * 3 = 18, and 2 brings it to 20.
TEST_F(BarcodeTest, Ean13GetsItsCheckDigitFromTheComponent) {
  struct Case {
    const char* twelve;
    const char* thirteen;
  } cases[] = {{"000430000001", "0004300000012"},
               {"000430000004", "0004300000043"},
               {"400638133393", "4006381333931"}};
  for (const Case& c : cases) {
    auto s = barcode::ean13(c.twelve);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->data, QByteArray(c.thirteen));
    const auto d = testsupport::decode(barcode::to_image(*s, 2, 80), BarcodeFormat::EAN13);
    ASSERT_TRUE(d.ok) << c.twelve;
    EXPECT_EQ(d.text, c.thirteen);
  }
  // Thirteen digits are refused even when the last one is the right check digit: the caller passes
  // twelve.
  EXPECT_FALSE(barcode::ean13("0004300000012"));
  EXPECT_FALSE(barcode::ean13("00043000000A"));
}

// AI 90 has no fixed length, so a GS byte must end it when another element follows. 01, 3102 and
// 11 have fixed lengths and need none, nor does an element that comes last.
TEST_F(BarcodeTest, Gs1_128KeepsTheArticleCodeAndPutsGsAfterAi90) {
  struct Case {
    std::vector<Gs1Element> elements;
    std::string read;  // what the reader gives back
    QString printable;
  } cases[] = {
      {{{"01", "00000000000001"}, {"3102", "021600"}, {"10", "0000000123"}},
       "01000000000000013102021600100000000123",
       "(01)00000000000001(3102)021600(10)0000000123"},
      {{{"90", "2CIAV 9"}, {"7030", "380IT 1234 CE"}},
       "902CIAV 9\x1d" "7030380IT 1234 CE", "(90)2CIAV 9(7030)380IT 1234 CE"},
      {{{"11", "090325"}, {"7031", "3800"}}, "1109032570313800", "(11)090325(7031)3800"},
      {{{"426", "380"}}, "426380", "(426)380"},
  };
  for (const Case& c : cases) {
    auto s = barcode::gs1_128(c.elements);
    ASSERT_TRUE(s) << s.message();
    // The symbol's own data holds the GS byte as the reader gives it back, so one expected string
    // serves both checks.
    EXPECT_EQ(s->data.toStdString(), c.read);
    EXPECT_EQ(barcode::gs1_printable(c.elements), c.printable);
    auto bitmap = barcode::fitted_bitmap(*s, QSize(600, 100));
    ASSERT_TRUE(bitmap) << bitmap.message();
    const auto d = testsupport::decode(*bitmap, BarcodeFormat::Code128);
    ASSERT_TRUE(d.ok) << c.read;
    EXPECT_EQ(d.symbology_id, "]C1");
    EXPECT_EQ(d.bytes, c.read);
  }
}

TEST_F(BarcodeTest, Gs1RulesAreCheckedHereBecauseZintDoesNot) {
  struct Case {
    std::vector<Gs1Element> elements;
  } bad[] = {
      {{{"7031", "380IT(01)99"}}},       // a bracket would open an element of its own
      {{{"7031", "380[01]99"}}},
      {{{"7031", "380Pr\xe8"}}},         // not ASCII
      {{{"90", "2CIA\tV"}}},             // control character
      {{{"01", "0000000000001"}}},       // 13 digits
      {{{"3102", "02160A"}}},
      {{{"11", "0903251"}}},
      {{{"7030", "IT1234"}}},            // the country must come first, in digits
      {{{"7030", "380"}}},               // no approval number
      {{{"10", QByteArray(21, '1')}}},
      {{{"21", "123"}}},                 // not an AI of ours
      {{}},
  };
  // Both entry points must refuse, so a caller that skips check_gs1 still gets no symbol. The last
  // case is an empty list of elements.
  for (const Case& c : bad) {
    EXPECT_FALSE(barcode::check_gs1(c.elements));
    EXPECT_FALSE(barcode::gs1_128(c.elements));
  }
}

TEST_F(BarcodeTest, FittedBitmapIsTheAskedSizeAt200DpiWithWholeModules) {
  auto s = barcode::gs1_128({{"426", "380"}});
  ASSERT_TRUE(s);
  auto image = barcode::fitted_bitmap(*s, QSize(600, 100));
  ASSERT_TRUE(image);
  const QString file = path("CONAD4D.BMP");
  ASSERT_TRUE(barcode::save_bitmap(*image, file));
  QImage back(file);
  EXPECT_EQ(back.size(), QSize(600, 100));
  EXPECT_EQ(back.dotsPerMeterX(), 7874);
  // Every bar is a whole multiple of the module's pixels.
  const int px = 600 / (s->width + 20);
  int run = 0;
  const QImage g = back.convertToFormat(QImage::Format_Grayscale8);
  // The loop goes one past the last pixel, which counts as light, so a bar that touches the right
  // edge is still closed and measured.
  for (int x = 0; x <= g.width(); ++x) {
    const bool dark = x < g.width() && qGray(g.pixel(x, 50)) < 128;
    if (dark) ++run;
    else if (run) {
      // The pixels per module come from the width plus ten modules of margin a side: a symbol of
      // 79 modules would give 600 / 99 = 6, and its bars would have to be 6, 12, 18 or 24 pixels
      // wide.
      EXPECT_EQ(run % px, 0);
      run = 0;
    }
  }
  // Too long for the width at one pixel per module.
  auto wide = barcode::code128(QByteArray(60, 'A'));
  ASSERT_TRUE(wide);
  // Sixty letters take 660 modules, and the start, check and stop characters 35 more. 695 modules
  // do not fit in 600 pixels, and the answer is an error and not a squeezed image.
  EXPECT_FALSE(barcode::fitted_bitmap(*wide, QSize(600, 100)));
}

TEST_F(BarcodeTest, SaveFailureLeavesTheEarlierFile) {
  auto s = barcode::code128("1");
  ASSERT_TRUE(s);
  EXPECT_FALSE(barcode::save_bitmap(barcode::to_image(*s, 1, 10), path("missing/dir/x.bmp")));
  EXPECT_FALSE(barcode::save_bitmap(QImage(), path("x.bmp")));
  // A null image must be refused before the file is created, or an empty file would stay behind.
  EXPECT_FALSE(QFile::exists(path("x.bmp")));
}

TEST_F(BarcodeTest, PaintedModulesReadBack) {
  auto s = barcode::pdf417(label_like(), 8);
  ASSERT_TRUE(s);
  // Room for three pixels per module, nine per row and a margin of 20 pixels on each side, which
  // matches the origin and the scale passed to paint.
  QImage canvas(s->width * 3 + 40, s->rows * 9 + 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The painter lives in a block of its own so that it has finished with the canvas before the
    // decoder reads it.
    QPainter p(&canvas);
    barcode::paint(p, QPointF(20, 20), *s, 3.0);
  }
  const auto d = testsupport::decode(canvas, BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, label_like().toStdString());
}

// The symbols as a report prints them: an image item of exactly the printed size, drawn
// to a PDF, rasterised and read back.
TEST_F(BarcodeTest, SymbolsPrintedThroughTheReportWriterReadBackFromThePdf) {
  auto label = barcode::pdf417(label_like(), 8);
  ASSERT_TRUE(label);
  auto line2 = barcode::gs1_128({{"90", "2CIAV 9"}, {"7030", "380IT 1234 CE"}});
  ASSERT_TRUE(line2);
  const barcode::Printed p1 = barcode::printed(*label, 0.254);
  const barcode::Printed p2 = barcode::printed(*line2, 0.33, 15);
  EXPECT_NEAR(p1.module_mm, 0.254, 1e-9);
  // The printed size includes a margin: four modules more than the symbol across, two for each
  // side.
  EXPECT_NEAR(p1.size_mm.width(), (label->width + 4) * 0.254, 1e-6);

  for (int which = 0; which < 2; ++which) {
    // A new layout for each pass puts one symbol on the page, so the reader cannot pick up the
    // other.
    report::Layout layout;
    layout.name = QStringLiteral("barcode");
    layout.page_header.height_mm = 60;
    const QRectF box = which == 0 ? barcode::add_to_band(layout.page_header, QPointF(5, 5), *label, 0.254)
                                  : barcode::add_to_band(layout.page_header, QPointF(5, 5), *line2, 0.33, 15);
    EXPECT_EQ(box.size(), (which == 0 ? p1 : p2).size_mm);
    const QString pdf = path(which == 0 ? "pdf417.pdf" : "gs1.pdf");
    ASSERT_TRUE(report::to_pdf(layout, {}, pdf));
    const QImage page = testsupport::rasterise_pdf(pdf, 600, 1, QSize(4800, 1600));
    ASSERT_FALSE(page.isNull());
    const auto d = testsupport::decode(page, which == 0 ? BarcodeFormat::PDF417 : BarcodeFormat::Code128);
    ASSERT_TRUE(d.ok) << which;
    if (which == 0) {
      EXPECT_EQ(d.bytes, label_like().toStdString());
    } else {
      EXPECT_EQ(d.symbology_id, "]C1");
      // The literal is split after \x1d because the hex escape would otherwise swallow the digits
      // of 7030.
      EXPECT_EQ(d.bytes, std::string("902CIAV 9\x1d" "7030380IT 1234 CE"));
    }
  }
}

}  // namespace
