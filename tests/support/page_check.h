#pragma once
// Printed pages read back as a reader sees them: the words of a PDF with their boxes
// (pdftotext -bbox) and the faults a reader would meet on the paper: two words drawn one
// over the other, a word outside the margins the layout keeps free; and a page rasterised
// as a printer would print it (pdftoppm). Symbols are decoded with barcode_decode.h
// (decode_pdf). pdftotext merges a word drawn twice at the same place into one: a test
// that must see each of several copies counts their words.
//
// Units: points (1/72 inch) from the page's top-left corner, as pdftotext gives them;
// margins are given in millimetres, as the layouts state theirs.

#include <QImage>
#include <QImageReader>
#include <QMarginsF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace testsupport {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct PdfWord {
  QString text;
  QRectF box;  // points
};
struct PdfPage {
  QSizeF size;  // points
  std::vector<PdfWord> words;
};

inline QString unescaped_html(QString s) {
  s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
  s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
  s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return s;
}

// Page `page` (from 1) of the PDF at `pdf`, rasterised in grey at `dpi`; null on failure
// (and after the last page). A non-empty `crop_px` keeps only that many pixels from the
// page's top-left corner.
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
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  // A whole A4 page at 600 dpi is more than QImageReader's default allocation limit.
  QImageReader reader(base + QStringLiteral(".png"));
  reader.setAllocationLimit(0);
  return reader.read();
}

// Every page of the PDF with its words; empty when pdftotext cannot read it.
inline std::vector<PdfPage> pdf_words(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression tag(QStringLiteral(
      R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
  std::vector<PdfPage> pages;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
      continue;
    }
    if (pages.empty()) continue;
    const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
    const double x1 = m.captured(5).toDouble(), y1 = m.captured(6).toDouble();
    pages.back().words.push_back({unescaped_html(m.captured(7)), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
  }
  return pages;
}

// All words of all pages, in order.
inline QStringList all_words(const std::vector<PdfPage>& pages) {
  QStringList out;
  for (const PdfPage& p : pages)
    for (const PdfWord& w : p.words) out << w.text;
  return out;
}

// Whether `text` is shown whole: its words, one after another, among the pages' words
// (a value wrapped over lines still reads in order).
inline bool shows_whole(const std::vector<PdfPage>& pages, const QString& text) {
  const QStringList want = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QStringList have = all_words(pages);
  if (want.isEmpty()) return true;
  for (qsizetype i = 0; i + want.size() <= have.size(); ++i) {
    qsizetype k = 0;
    while (k < want.size() && have[i + k] == want[k]) ++k;
    if (k == want.size()) return true;
  }
  return false;
}

// What a reader would find wrong on the pages: a pair of words whose boxes overlap (text
// drawn on text, or two lines closer than their font's height), a word that reaches into
// the margins `margins_mm` (or off the paper). One line per fault, naming page and words;
// empty when the pages are sound. No page at all is a fault too.
inline std::vector<std::string> layout_faults(const std::vector<PdfPage>& pages, const QMarginsF& margins_mm) {
  // pdftotext's boxes come from the PDF's glyph widths, the layout's from the font's
  // metrics at the device's resolution: they differ by a hair. Closer than this is no
  // overlap; a word past the margin by less is inside.
  constexpr double kSlack = 0.1, kMarginSlack = 0.5;
  std::vector<std::string> faults;
  if (pages.empty()) faults.push_back("no page could be read");
  auto name = [](const PdfWord& w) {
    return "\"" + w.text.toStdString() + "\" at (" + std::to_string(w.box.left() / kPointsPerMm) + ", " +
           std::to_string(w.box.top() / kPointsPerMm) + ") mm";
  };
  for (size_t n = 0; n < pages.size(); ++n) {
    const PdfPage& page = pages[n];
    const std::string where = "page " + std::to_string(n + 1) + ": ";
    const QRectF inside(margins_mm.left() * kPointsPerMm, margins_mm.top() * kPointsPerMm,
                        page.size.width() - (margins_mm.left() + margins_mm.right()) * kPointsPerMm,
                        page.size.height() - (margins_mm.top() + margins_mm.bottom()) * kPointsPerMm);
    const QRectF allowed = inside.adjusted(-kMarginSlack, -kMarginSlack, kMarginSlack, kMarginSlack);
    for (size_t i = 0; i < page.words.size(); ++i) {
      const PdfWord& a = page.words[i];
      if (!allowed.contains(a.box)) faults.push_back(where + name(a) + " lies outside the margins");
      for (size_t j = i + 1; j < page.words.size(); ++j) {
        const PdfWord& b = page.words[j];
        const QRectF common = a.box.intersected(b.box);
        if (common.width() > kSlack && common.height() > kSlack)
          faults.push_back(where + name(a) + " overlaps " + name(b));
      }
    }
  }
  return faults;
}

inline std::vector<std::string> layout_faults(const QString& pdf, const QMarginsF& margins_mm) {
  return layout_faults(pdf_words(pdf), margins_mm);
}

}  // namespace testsupport
