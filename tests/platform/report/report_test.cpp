#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/render.h"
#include "platform/ui/modal.h"
#include "platform/xbase/table.h"
#include "../../support/page_check.h"
#include "../../support/qt_app.h"

namespace {

// Drawing text and opening dialogs in Qt need an application object, so one is ensured before each
// test body.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_app(); }
};

// pdftotext's text of a PDF; pages are separated by form feeds.
QString pdf_text(const QString& pdf) {
  QProcess p;
  p.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  // A failure comes back as text. With no form feed in it, pdf_pages makes a single page of it, so
  // the check for two pages fails and prints the reason. waitForFinished is also false when the
  // program cannot be started.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "pdftotext failed: " + p.readAllStandardError();
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdf_pages(const QString& pdf) {
  QStringList pages = pdf_text(pdf).split('\f');
  // pdftotext closes each page with a form feed, so two pages split into three parts; the blank
  // last part is dropped to keep the count right.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// A register of five butchers, with a name that needs Windows-1252.
xbase::Table butchers() {
  xbase::Table t = xbase::Table::in_memory("macel", {{"mac_prov", 'C', 2}, {"mac_codi", 'C', 5},
                                                     {"mac_ragi", 'C', 50}, {"isc_d820", 'D', 8}});
  // C3 80 is À in UTF-8. Codes and dates follow this order, not the alphabet: BOTTEGA BIANCHI,
  // third here, gets code 00003 and 3 March 2008.
  const char* names[] = {"MACELLERIA ROSSI", "CITT\xC3\x80 DELLA CARNE", "BOTTEGA BIANCHI", "CARNI VERDI",
                         "MACELLERIA NERI"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(t.append({{"mac_prov", std::string("13")},
                          {"mac_codi", "0000" + std::to_string(i + 1)},
                          {"mac_ragi", std::string(names[i])},
                          {"isc_d820", xbase::Date{2008, 3, i + 1}}})
                    .ok());
  }
  return t;
}

report::Layout register_layout() {
  report::Layout l;
  l.name = "registro";
  // Five rows at three a page give pages of 3 and 2 rows.
  l.rows_per_page = 3;
  l.page_header.height_mm = 20;
  l.page_header.text({0, 0, 190, 10}, "Registro delle macellerie", {.point_size = 14, .bold = true},
                     Qt::AlignCenter);
  l.page_header.line({0, 15}, {190, 15});
  l.detail.height_mm = 10;
  l.detail.field({0, 0, 30, 10}, "mac_prov");
  l.detail.field({10, 0, 30, 10}, "mac_codi");
  l.detail.field({40, 0, 100, 10}, "mac_ragi");
  l.detail.field({150, 0, 40, 10}, "isc_d820", {}, Qt::AlignRight | Qt::AlignVCenter);
  l.summary.height_mm = 10;
  // row_index counts from zero and still stands on the last row when the summary is drawn: 4 + 1
  // gives the total of 5.
  l.summary.expr({0, 0, 190, 10}, [](const report::DrawContext& c) {
    return QString("Totale macellerie: %1").arg(c.row_index + 1);
  });
  l.page_footer.height_mm = 10;
  // The total is already needed on the first page, so the rows must be divided into pages before
  // drawing starts.
  l.page_footer.expr({0, 0, 190, 10}, [](const report::DrawContext& c) {
    return QString("Pagina %1 di %2").arg(c.page).arg(c.page_count);
  }, {}, Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

TEST_F(ReportTest, TwoPageLayoutRendersToPdfAndReadsBack) {
  QTemporaryDir dir;
  xbase::Table table = butchers();
  ASSERT_TRUE(table.create_tag("macel_n", "mac_ragi").ok());
  ASSERT_TRUE(table.set_order("macel_n").ok());
  // The cursor is put on the second name in order, so five rows in the result prove that rows_of
  // does not start from the current record.
  ASSERT_TRUE(table.seek("CARNI"));
  const uint32_t before = table.recno();
  const std::vector<report::Row> rows = report::rows_of(table);
  EXPECT_EQ(table.recno(), before);  // taking the rows leaves the cursor alone
  ASSERT_EQ(rows.size(), 5u);

  const QString pdf = dir.filePath("registro.pdf");
  ASSERT_TRUE(report::to_pdf(register_layout(), rows, pdf).ok());
  const QStringList pages = pdf_pages(pdf);
  ASSERT_EQ(pages.size(), 2) << pdf_text(pdf).toStdString();

  // Name order: BOTTEGA, CARNI, CITTÀ | MACELLERIA NERI, MACELLERIA ROSSI.
  const QString& p1 = pages[0];
  EXPECT_TRUE(p1.contains("Registro delle macellerie"));
  EXPECT_TRUE(p1.contains("BOTTEGA BIANCHI"));
  EXPECT_TRUE(p1.contains("CARNI VERDI"));
  EXPECT_TRUE(p1.contains(u"CITTÀ DELLA CARNE"_qs)) << p1.toStdString();
  EXPECT_TRUE(p1.contains("00003"));
  EXPECT_TRUE(p1.contains("03-03-2008"));
  EXPECT_TRUE(p1.contains("Pagina 1 di 2"));
  // The search is case-sensitive, so "macellerie" in the heading does not match.
  EXPECT_FALSE(p1.contains("MACELLERIA"));
  EXPECT_FALSE(p1.contains("Totale"));
  EXPECT_LT(p1.indexOf("BOTTEGA"), p1.indexOf("CARNI VERDI"));

  const QString& p2 = pages[1];
  EXPECT_TRUE(p2.contains("Registro delle macellerie"));
  EXPECT_LT(p2.indexOf("MACELLERIA NERI"), p2.indexOf("MACELLERIA ROSSI"));
  EXPECT_TRUE(p2.contains("Totale macellerie: 5"));
  EXPECT_TRUE(p2.contains("Pagina 2 di 2"));
  EXPECT_FALSE(p2.contains("BOTTEGA"));
}

TEST_F(ReportTest, PaginationPlacesRowsAndSummary) {
  struct Case {
    const char* what;
    double detail_mm;
    int rows_per_page;
    int rows;
    // A count of 0 is a page without rows. At 10 mm each, 24 rows take 240 of the 247 mm; the 7
    // left cannot hold the 10 mm summary, which moves to a page of its own. A 400 mm detail still
    // gets one row a page, so paging always advances. With rows_per_page at 0 height alone
    // decides; a limit of 3 counts rows only, and the summary may follow them.
    std::vector<std::pair<int, int>> pages;  // first row, row count
    int summary_page;                        // index of the page with the summary
  };
  // A4: 297 mm - 20 mm margins - 20 header - 10 footer = 247 mm of body.
  const std::vector<Case> cases = {
      {"no rows: one page", 10, 0, 0, {{0, 0}}, 0},
      {"rows fill by height", 100, 0, 5, {{0, 2}, {2, 2}, {4, 1}}, 2},
      {"summary does not fit under a full page", 10, 0, 24, {{0, 24}, {24, 0}}, 1},
      {"rows per page", 10, 3, 6, {{0, 3}, {3, 3}}, 1},
      {"a detail taller than the page", 400, 0, 2, {{0, 1}, {1, 1}, {2, 0}}, 2},
  };
  for (const Case& c : cases) {
    report::Layout l = register_layout();
    l.detail.height_mm = c.detail_mm;
    l.rows_per_page = c.rows_per_page;
    const auto pages = report::paginate(l, c.rows);
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].first_row, c.pages[i].first) << c.what;
      EXPECT_EQ(pages[i].row_count, c.pages[i].second) << c.what;
      EXPECT_EQ(pages[i].summary, static_cast<int>(i) == c.summary_page) << c.what;
    }
  }
}

TEST_F(ReportTest, PreviewRunsThroughTheSeamWithEveryPage) {
  xbase::Table table = butchers();
  const auto rows = report::rows_of(table);
  ui::ScriptedModals modals;
  // Starts at a count no preview can give, so a handler that never ran fails the check below.
  int pages = -1;
  QString caption;
  modals.expect("print_preview", [&](QDialog& d) {
    caption = d.windowTitle();
    auto* w = d.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(w, nullptr);
    // The widget lays out its pages when the preview is generated, so this comes before asking for
    // the count.
    w->updatePreview();
    pages = w->pageCount();
    d.reject();
  });
  EXPECT_TRUE(report::preview(register_layout(), rows, nullptr, "Registro delle macellerie").ok());
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(caption, "Registro delle macellerie");
  EXPECT_TRUE(modals.unexpected().isEmpty());
}

TEST_F(ReportTest, CancelledPrinterDialogPrintsNothing) {
  ui::ScriptedModals modals;
  modals.expect("print_dialog", ui::ScriptedModals::reject());
  // Cancelling is a successful call with the value false, kept apart from a printing error.
  auto printed = report::with_printer_dialog(register_layout(), {});
  ASSERT_TRUE(printed.ok());
  EXPECT_FALSE(*printed);
}

TEST_F(ReportTest, UnwritablePdfPathIsAnErrorNamingTheFile) {
  QTemporaryDir dir;
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const QString path = dir.filePath("missing/registro.pdf");
  auto st = report::to_pdf(register_layout(), {}, path);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("registro.pdf"), std::string::npos);
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace

// A text box shows its whole text: too wide for the box it is drawn smaller, too long for
// one line of a wrapping box it is broken and drawn smaller until it fits; a text that
// fits at no legible size is drawn whole past its box, never cut at the box's edge.
TEST_F(ReportTest, TextsAreShrunkOrWrappedToFitTheirBoxAndNeverCut) {
  QTemporaryDir dir;
  report::Layout l;
  l.name = "adattamento";
  l.rows_per_page = 1;
  l.detail.height_mm = 100;
  const QString wide = "MACELLERIA DELLA VALLE";  // some 48 mm at 10 pt, 36 at 7.5 pt
  const QString lines = "AZIENDA AGRICOLA MONTEVERDE DI SAN MARTINO MAGGIORE VIA DEL PIANO";
  const QString word = "IT0123456789012345678901234567890123456789";  // no break
  l.detail.text({0, 0, 38, 8}, wide, {.point_size = 10});
  l.detail.wrapped({0, 20, 60, 12}, [&](const report::DrawContext&) { return lines; }, {.point_size = 10});
  l.detail.text({0, 50, 20, 8}, word, {.point_size = 10});
  const QString pdf = dir.filePath("adattamento.pdf");
  ASSERT_TRUE(report::to_pdf(l, {report::Row()}, pdf).ok());
  const auto pages = testsupport::pdf_words(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const double mm = testsupport::kPointsPerMm;
  auto box_of = [&](double x, double y, double w, double h) {
    return QRectF((10 + x) * mm, (10 + y) * mm, w * mm, h * mm).adjusted(-0.5, -0.5, 0.5, 0.5);
  };
  EXPECT_TRUE(testsupport::shows_whole(pages, wide));
  EXPECT_TRUE(testsupport::shows_whole(pages, lines));
  EXPECT_TRUE(testsupport::shows_whole(pages, word));
  for (const auto& w : pages[0].words) {
    if (wide.split(' ').contains(w.text)) {
      EXPECT_TRUE(box_of(0, 0, 38, 8).contains(w.box)) << w.text.toStdString();
    }
    if (lines.split(' ').contains(w.text)) {
      EXPECT_TRUE(box_of(0, 20, 60, 12).contains(w.box)) << w.text.toStdString();
    }
  }
  EXPECT_TRUE(testsupport::layout_faults(pages, l.margins_mm).empty());
  // The word that fits at no size runs past its box at 7 pt, and its ink is there too.
  const auto long_word = std::find_if(pages[0].words.begin(), pages[0].words.end(),
                                      [&](const auto& w) { return w.text == word; });
  ASSERT_NE(long_word, pages[0].words.end());
  EXPECT_GT(long_word->box.right(), (10 + 20 + 10) * mm);
  EXPECT_NEAR(long_word->box.height(), 7 * 1.164, 0.5);  // the face's line height at 7 pt
  const QImage page = testsupport::rasterise_pdf(pdf, 150);
  ASSERT_FALSE(page.isNull());
  int ink = 0;
  const int y0 = int((10 + 50) * 150 / 25.4), y1 = int((10 + 58) * 150 / 25.4);
  for (int y = y0; y < y1; ++y)
    for (int x = int((10 + 25) * 150 / 25.4); x < int((10 + 40) * 150 / 25.4); ++x) ink += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(ink, 20);
}

// A growing detail band: a row whose wrapped name needs three lines is as tall as they
// are, the next row starts under it, and the rows still paginate by their heights.
TEST_F(ReportTest, GrowingRowsHoldTheirWrappedTextsAndPaginateByHeight) {
  QTemporaryDir dir;
  report::Layout l;
  l.name = "elenco";
  l.detail.height_mm = 5;
  l.detail.grows = true;
  l.detail.field({0, 0.8, 20, 4.2}, "n", {.point_size = 8});
  l.detail.wrapped({25, 0.8, 30, 4.2}, [](const report::DrawContext& c) { return c.row->text("name"); },
                   {.point_size = 8}, Qt::AlignLeft | Qt::AlignTop);
  std::vector<report::Row> rows;
  for (int i = 0; i < 80; ++i) {
    report::Row r;
    r.set("n", QString::number(i + 1));
    r.set("name", i % 2 ? QString("BREVE") : QString("AZIENDA AGRICOLA MONTEVERDE DI SAN MARTINO MAGGIORE"));
    rows.push_back(r);
  }
  const QString pdf = dir.filePath("elenco.pdf");
  ASSERT_TRUE(report::to_pdf(l, rows, pdf).ok());
  const auto pages = testsupport::pdf_words(pdf);
  // 277 mm of body: the 40 long rows take three lines of 8 pt (about 10 mm), the short
  // ones 5 mm; in 5-mm rows 80 would need two pages, here they need three.
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& f : testsupport::layout_faults(pages, l.margins_mm)) ADD_FAILURE() << f;
  QStringList all = testsupport::all_words(pages);
  EXPECT_EQ(all.count("MAGGIORE"), 40);
  EXPECT_EQ(all.count("BREVE"), 40);
  EXPECT_TRUE(all.contains("80"));
}
