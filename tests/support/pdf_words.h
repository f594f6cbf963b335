#pragma once
// The words of a printed page as a reader sees them: each word with its box in points, as
// pdftotext -bbox places it, and the checks every printed page passes (no two words over
// each other, every word inside the margins).

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace testsupport {

struct PdfWord {
  QString text;
  QRectF box;  // points, from the page's top-left corner
};

// The words of page `page` (from 1) of `pdf`; empty when the file cannot be read.
inline std::vector<PdfWord> pdf_words(const QString& pdf, int page = 1) {
  QProcess p;
  const QString n = QString::number(page);
  p.start(QStringLiteral("/usr/bin/pdftotext"),
          {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
  p.waitForFinished(20000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
  std::vector<PdfWord> out;
  for (auto m = word.globalMatch(html); m.hasNext();) {
    const auto w = m.next();
    const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
    out.push_back({w.captured(5), QRectF(x0, y0, w.captured(3).toDouble() - x0, w.captured(4).toDouble() - y0)});
  }
  return out;
}

// Pairs of words whose boxes overlap, as "first / second" (empty when none do).
inline QStringList overlapping_words(const std::vector<PdfWord>& words) {
  QStringList out;
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t j = i + 1; j < words.size(); ++j)
      if (words[i].box.intersected(words[j].box).width() > 0.1 && words[i].box.intersected(words[j].box).height() > 0.1)
        out << words[i].text + QStringLiteral(" / ") + words[j].text;
  return out;
}

// Words that reach outside `inside` (points), by their text.
inline QStringList words_outside(const std::vector<PdfWord>& words, const QRectF& inside) {
  QStringList out;
  for (const PdfWord& w : words)
    if (!inside.contains(w.box)) out << w.text;
  return out;
}

}  // namespace testsupport
