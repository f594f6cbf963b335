/*
 * Prints a small two-page register, plus one barcode label, and checks what comes out, once
 * through a print server private to the tests and once through a runner that writes PDF files to a
 * folder. A test scripts the answers to the dialogs it expects before it calls report::print,
 * because the dialogs open and are answered inside that call. The results are then read back with
 * the pdfinfo, pdftotext and pdftoppm tools. The QtPrintTest cases share one server and one queue,
 * so a case that changes the queue has to put it back, and the unique layout name of each register
 * keeps their PDFs apart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "../../support/barcode_decode.h"
#include "../../support/private_cups.h"
#include "../../support/qt_app.h"

namespace {

using report::PrintOutcome;
using report::PrintWay;
using testsupport::PrivateCups;

// Gives -1 when the tool does not start, times out, exits with an error or prints no page line, so
// an unreadable PDF can never match an expected count.
int pdf_pages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
  // In a line such as "Pages:   2" the label takes six characters; mid(6) leaves "   2", which is
  // trimmed before it is converted.
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// The final "-" sends the text to standard output instead of a file. The exit code is not looked
// at: a failed run shows up as text that lacks the words the caller searches for.
QString pdf_text(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page `page` (1-based) of a PDF rasterised in grey at 30 dots per inch.
QImage raster(const QString& pdf, int page, const QString& out_prefix) {
  QProcess p;
  // Giving the same number as first and last page picks one page, and -singlefile keeps pdftoppm
  // from adding a page number to the name, so the picture is exactly the prefix plus ".png".
  p.start(QStringLiteral("/usr/bin/pdftoppm"),
          {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
           QString::number(page), pdf, out_prefix});
  // A null image stands for failure; ink_difference counts it as wholly different.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  // Grayscale8 holds one byte per pixel, which is what lets ink_difference index a scan line
  // directly by x.
  return QImage(out_prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// How far apart two renderings of a page are: the share of pixels that are dark in one and
// light in the other (after a pixel of slack for a shifted origin).
double ink_difference(const QImage& a, const QImage& b) {
  // Equal sizes are also a precondition of the loops below, which run over the size of `a` and
  // read both images with it.
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 1.0;
  // True if the pixel or one of its eight neighbours is dark; neighbours outside the picture are
  // passed over, so a corner looks at four pixels only.
  auto dark = [](const QImage& im, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < im.width() && yy < im.height() && im.constScanLine(yy)[xx] < 128)
          return true;
      }
    return false;
  };
  // Only the dark pixels of `a` are counted as ink, so the result depends on the order of the
  // arguments and can exceed 1. With 1000 dark pixels in `a` and 80 unmatched pixels over both
  // pictures it is 0.08.
  int differ = 0, ink = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const bool da = a.constScanLine(y)[x] < 128, db = b.constScanLine(y)[x] < 128;
      ink += da;
      // The test goes both ways, so ink missing from `b` and ink added in `b` both count. A pixel
      // dark in both never does, as dark() includes the centre.
      if ((da && !dark(b, x, y)) || (db && !dark(a, x, y))) ++differ;
    }
  // A blank first picture gives 1.0 rather than a division by zero, so an empty page cannot pass
  // for a match.
  return ink == 0 ? 1.0 : static_cast<double>(differ) / ink;
}

// A register of two pages with a title made of letters and digits only, unique to this
// process and call, so that its PDF can be found in the printer's folder.
struct Register {
  report::Layout layout;
  std::vector<report::Row> rows;
  // The job points at this object's own layout: the Register must stay alive and in place for as
  // long as the job is used.
  report::PrintJob job(PrintWay way) const { return {&layout, rows, way, QStringLiteral("Registro")}; }
};

Register make_register() {
  static int calls = 0;
  Register r;
  // The "x" keeps process and call apart: process 1, call 23 gives "1x23", while process 12, call
  // 3 gives "12x3".
  r.layout.name = QStringLiteral("zelvoraprint%1x%2").arg(::getpid()).arg(++calls);
  // With the four rows added below, three fall on the first page and one on the second. The page
  // counts of 2 checked in the tests depend on this.
  r.layout.rows_per_page = 3;
  r.layout.page_header.height_mm = 20;
  r.layout.page_header.text({0, 0, 190, 10}, "Registro delle macellerie", {.point_size = 14, .bold = true},
                            Qt::AlignCenter);
  r.layout.page_header.line({0, 15}, {190, 15});
  r.layout.detail.height_mm = 10;
  r.layout.detail.frame({0, 0, 190, 10});
  r.layout.detail.field({2, 0, 100, 10}, "mac_ragi");
  r.layout.page_footer.height_mm = 10;
  // The text is worked out while a page is drawn, when its number and the total are known; the
  // last page reads "Pagina 2 di 2".
  r.layout.page_footer.expr({0, 0, 190, 10}, [](const report::DrawContext& c) {
    return QString("Pagina %1 di %2").arg(c.page).arg(c.page_count);
  }, {}, Qt::AlignRight | Qt::AlignVCenter);
  for (const char* name : {"MACELLERIA ROSSI", "BOTTEGA BIANCHI", "CARNI VERDI", "MACELLERIA NERI"}) {
    report::Row row;
    row.set("mac_ragi", QString::fromLatin1(name));
    r.rows.push_back(row);
  }
  return r;
}

// An ASSERT cannot be used in a function that returns a value, so a missing button is recorded as
// a failure and null goes back to the caller.
QPushButton* button(QDialog& d, const char* name) {
  auto* b = d.findChild<QPushButton*>(QString::fromLatin1(name));
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// The Qt runner over a print server of the test's own with a PDF printer.
class QtPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without root cups_ stays null. SetUp has to make the same check before it touches the
    // server.
    if (geteuid() != 0) return;
    cups_ = std::make_unique<PrivateCups>();  // before anything asks for printers
    // A failure to add the printer is kept here and reported by SetUp, so that each test of the
    // suite fails with the reason.
    if (cups_->started() && !cups_->add_printer()) printer_error_ = cups_->error();
    // A screen smaller than the preview would like to be.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELVORA_SOURCE_DIR "/tests/platform/report/screen-800x600.json");
    // Qt reads the platform variable when the application object is made, so this has to come
    // after the qputenv above.
    ensure_qt_app();
  }
  static void TearDownTestSuite() { cups_.reset(); }

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the private print server runs the PDF printer as root";
    ASSERT_TRUE(cups_->started()) << cups_->error().toStdString();
    ASSERT_TRUE(printer_error_.isEmpty()) << printer_error_.toStdString();
  }

  // The PDF the printer made of `r`, once the queue is empty.
  static QStringList printed(const Register& r) {
    // Waiting comes first because an empty list means "nothing was printed" only once no job is
    // left in the queue; the cancelled cases rely on that.
    EXPECT_TRUE(cups_->wait_idle()) << cups_->error().toStdString();
    return PrivateCups::printed(r.layout.name);
  }
  static void forget(const QStringList& pdfs) {
    for (const QString& f : pdfs) QFile::remove(f);
  }
  // The queue prints pictures of the pages: no text to read back, so the one PDF it made
  // of `r` is counted and compared, page by page, with the report written as a PDF
  // directly; then it is removed.
  static void expect_queued_as_written(const Register& r) {
    const QStringList pdfs = printed(r);
    // Exactly one: none means the job never came out, two that it was sent twice. A failed ASSERT
    // leaves only this helper, not the test, so the callers make it their last step.
    ASSERT_EQ(pdfs.size(), 1) << PrivateCups::out_dir().toStdString() << "\n" << cups_->log().toStdString();
    EXPECT_EQ(pdf_pages(pdfs[0]), 2);
    QTemporaryDir tmp;
    const QString direct = tmp.filePath("direct.pdf");
    ASSERT_TRUE(report::keep_as_pdf(r.job(PrintWay::PreviewToDefault), direct).ok());
    for (int page = 1; page <= 2; ++page) {
      const QImage queued = raster(pdfs[0], page, tmp.filePath(QStringLiteral("q%1").arg(page)));
      const QImage expected = raster(direct, page, tmp.filePath(QStringLiteral("d%1").arg(page)));
      // The queue's page is the first argument, so the limit is a tenth of the ink it printed. A
      // page that could not be rasterised gives 1.0 and fails.
      EXPECT_LT(ink_difference(queued, expected), 0.10) << "page " << page;
    }
    forget(pdfs);
  }

  // Static because googletest makes a new fixture object for each test, while the server has to
  // last for the whole suite.
  static std::unique_ptr<PrivateCups> cups_;
  static QString printer_error_;
};
std::unique_ptr<PrivateCups> QtPrintTest::cups_;
QString QtPrintTest::printer_error_;

TEST_F(QtPrintTest, PreviewFitsTheScreenAndItsStampaPrintsOnTheDefaultQueue) {
  const Register r = make_register();
  ui::ScriptedModals modals;
  QRect shown, available;
  QString caption;
  // Starts false, so the check below fails if the preview never opens.
  bool buttons_on_screen = false;
  // The handler only takes measurements and clicks; they are compared after print() has returned.
  // It measures before the click, which may close the window.
  modals.expect("print_preview", [&](QDialog& d) {
    caption = d.windowTitle();
    shown = d.frameGeometry();
    available = d.screen()->availableGeometry();
    buttons_on_screen = true;
    for (const char* name : {"stampa", "chiudi"}) {
      QPushButton* b = button(d, name);
      if (!b) return;
      // The button's position is relative to its parent, so it is turned into screen coordinates
      // before it is compared with the screen's area.
      const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
      buttons_on_screen = buttons_on_screen && b->isVisible() && available.contains(at);
    }
    QTest::mouseClick(button(d, "stampa"), Qt::LeftButton);
  });
  // Here "Printed" means only that the job could be printed. The single PDF expected at the end
  // shows that this call sends nothing to the queue.
  ASSERT_EQ(report::can_print(r.job(PrintWay::PreviewToDefault)).outcome, PrintOutcome::Printed);
  const report::PrintResult done = report::print(r.job(PrintWay::PreviewToDefault));
  EXPECT_EQ(done.outcome, PrintOutcome::Printed) << done.message.toStdString();
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(' ').toStdString();

  // The preview's 820x1000 is brought within the 800x600 screen.
  EXPECT_EQ(available.size(), QSize(800, 600));
  EXPECT_TRUE(available.contains(shown)) << shown.width() << "x" << shown.height();
  EXPECT_TRUE(buttons_on_screen);
  EXPECT_EQ(caption, QStringLiteral("Registro"));

  expect_queued_as_written(r);
}

TEST_F(QtPrintTest, WaysThroughThePrinterDialogPrintOnTheQueueChosen) {
  struct Case {
    PrintWay way;
    QStringList dialogs;  // in the order they open
  };
  const std::vector<Case> cases = {
      {PrintWay::PreviewThenDialog, {"print_preview", "print_dialog"}},
      {PrintWay::DialogOnly, {"print_dialog"}},
  };
  for (const Case& c : cases) {
    const Register r = make_register();
    ui::ScriptedModals modals;
    // The answers are scripted in the order the dialogs open, and only for the dialogs this way is
    // meant to show.
    if (c.way == PrintWay::PreviewThenDialog)
      modals.expect("print_preview", [](QDialog& d) { QTest::mouseClick(button(d, "stampa"), Qt::LeftButton); });
    QString printer;
    modals.expect("print_dialog", [&](QDialog& d) {
      d.accept();
      printer = QString::fromLatin1(PrivateCups::kPrinter);
    });
    const report::PrintResult done = report::print(r.job(c.way));
    EXPECT_EQ(done.outcome, PrintOutcome::Printed) << done.message.toStdString();
    // The list of runs proves which dialogs opened and in what order; nothing pending proves that
    // no scripted answer was left unused.
    EXPECT_EQ(modals.runs(), c.dialogs);
    EXPECT_EQ(modals.pending(), 0);
    const QStringList pdfs = printed(r);
    ASSERT_EQ(pdfs.size(), 1) << cups_->log().toStdString();
    EXPECT_EQ(pdf_pages(pdfs[0]), 2);
    forget(pdfs);
  }
}

// The direct way: straight to the default queue, nothing shown that a person could close.
TEST_F(QtPrintTest, DirectWayPrintsOnTheDefaultQueueAndShowsNothing) {
  const Register r = make_register();
  ui::ScriptedModals modals;
  ASSERT_EQ(report::can_print(r.job(PrintWay::Direct)).outcome, PrintOutcome::Printed);
  const report::PrintResult done = report::print(r.job(PrintWay::Direct));
  EXPECT_EQ(done.outcome, PrintOutcome::Printed) << done.message.toStdString();
  EXPECT_TRUE(modals.runs().isEmpty()) << modals.runs().join(' ').toStdString();
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(' ').toStdString();
  expect_queued_as_written(r);
}

// A label printed the direct way is read back from what the queue printed: its symbol of
// 636 characters at 0.3 mm modules decodes from the printed page at 300 dots per inch.
TEST_F(QtPrintTest, DirectWayLabelDecodesFromTheQueue) {
  QByteArray text;
  // A step of 7 shares no factor with 26, so the letters A, H, O, V, C and so on go through the
  // whole alphabet before they repeat.
  for (int i = 0; i < 636; ++i) text += char('A' + (i * 7) % 26);
  auto symbol = barcode::pdf417(text, 8);
  ASSERT_TRUE(symbol.ok()) << symbol.message();
  const barcode::Printed printed_symbol = barcode::printed(*symbol, 0.3);
  Register r;
  r.layout.name = QStringLiteral("zelvoralabel%1").arg(::getpid());
  r.layout.page_size = QPageSize(QSizeF(105, 148), QPageSize::Millimeter);
  // The picture sits 5 mm below the top of the band, so the extra 10 mm leave 5 mm free above and
  // below it.
  r.layout.detail.height_mm = 10 + printed_symbol.size_mm.height();
  // The drawing function holds printed_symbol by reference; it is declared before `r` and so
  // outlives it.
  r.layout.detail.image(QRectF(QPointF(5, 5), printed_symbol.size_mm),
                        [&](const report::DrawContext&) { return printed_symbol.image; });
  // The band needs a row to be drawn for, though the label takes no value from it.
  r.rows.emplace_back();
  ui::ScriptedModals modals;
  ASSERT_TRUE(report::print(r.job(PrintWay::Direct)).printed());
  EXPECT_TRUE(modals.runs().isEmpty());
  const QStringList pdfs = printed(r);
  ASSERT_EQ(pdfs.size(), 1) << cups_->log().toStdString();
  QTemporaryDir tmp;
  QProcess p;
  // At 300 dots per inch a 0.3 mm module is about 3.5 pixels wide. The 30 used by raster() would
  // leave about a third of a pixel, too little to decode.
  p.start(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("300"),
                                                QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfs[0],
                                                tmp.filePath("label")});
  ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0);
  const auto d = testsupport::decode(QImage(tmp.filePath("label.png")), ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, text.toStdString());
  forget(pdfs);
}

TEST_F(QtPrintTest, ClosedPreviewOrCancelledDialogPrintsNothing) {
  struct Case {
    const char* what;
    PrintWay way;
    // Takes the modals as an argument because each case runs with a fresh set, made in the loop
    // below.
    std::function<void(ui::ScriptedModals&)> script;
    QStringList dialogs;
  };
  const std::vector<Case> cases = {
      {"preview closed", PrintWay::PreviewToDefault,
       [](ui::ScriptedModals& m) {
         m.expect("print_preview", [](QDialog& d) { QTest::mouseClick(button(d, "chiudi"), Qt::LeftButton); });
       },
       {"print_preview"}},
      {"printer dialog cancelled: back to the preview, then closed", PrintWay::PreviewThenDialog,
       [](ui::ScriptedModals& m) {
         // Runs only once print() opens the preview, by which time the answer for the printer
         // dialog below has been scripted too.
         m.expect("print_preview", [&m](QDialog& d) {
           // The printer dialog opens and is rejected within this click. When it returns the
           // preview must still be visible and no answer left, and only then is it closed.
           QTest::mouseClick(button(d, "stampa"), Qt::LeftButton);
           EXPECT_TRUE(d.isVisible());
           EXPECT_EQ(m.pending(), 0);
           QTest::mouseClick(button(d, "chiudi"), Qt::LeftButton);
         });
         m.expect("print_dialog", ui::ScriptedModals::reject());
       },
       {"print_preview", "print_dialog"}},
      {"printer dialog cancelled", PrintWay::DialogOnly,
       [](ui::ScriptedModals& m) { m.expect("print_dialog", ui::ScriptedModals::reject()); },
       {"print_dialog"}},
  };
  for (const Case& c : cases) {
    const Register r = make_register();
    ui::ScriptedModals modals;
    c.script(modals);
    EXPECT_EQ(report::print(r.job(c.way)).outcome, PrintOutcome::Cancelled) << c.what;
    EXPECT_EQ(modals.runs(), c.dialogs) << c.what;
    EXPECT_TRUE(printed(r).isEmpty()) << c.what;
  }
}

TEST_F(QtPrintTest, NoPrinterIsSaidBeforeAnythingIsShown) {
  // The queue is shared with the other tests. Up to the add_printer below only EXPECT is used, so
  // a failed check does not keep the printer from being put back.
  ASSERT_TRUE(cups_->remove_printer()) << cups_->error().toStdString();
  const Register r = make_register();
  for (PrintWay way :
       {PrintWay::PreviewToDefault, PrintWay::PreviewThenDialog, PrintWay::DialogOnly, PrintWay::Direct}) {
    ui::ScriptedModals modals;
    const report::PrintResult can = report::can_print(r.job(way));
    EXPECT_EQ(can.outcome, PrintOutcome::NoPrinter);
    EXPECT_FALSE(can.message.isEmpty());
    EXPECT_EQ(report::print(r.job(way)).outcome, PrintOutcome::NoPrinter);
    EXPECT_TRUE(modals.runs().isEmpty());
  }
  EXPECT_TRUE(cups_->add_printer()) << cups_->error().toStdString();
  // The new printer has to be seen at once, by the same running application.
  EXPECT_EQ(report::can_print(r.job(PrintWay::PreviewToDefault)).outcome, PrintOutcome::Printed);
}

TEST_F(QtPrintTest, JobWithoutLayoutFailsWithAMessageAndShowsNothing) {
  ui::ScriptedModals modals;
  // A null layout has to give Failed, not NoPrinter, as the queue does have a printer here.
  const report::PrintJob job{nullptr, {}, PrintWay::PreviewToDefault, QStringLiteral("Registro")};
  const report::PrintResult can = report::can_print(job);
  EXPECT_EQ(can.outcome, PrintOutcome::Failed);
  EXPECT_FALSE(can.message.isEmpty());
  EXPECT_EQ(report::print(job).outcome, PrintOutcome::Failed);
  EXPECT_TRUE(modals.runs().isEmpty());
}

// The runner the other subsystems' tests install.
class PdfPrintRunnerTest : public ::testing::Test {
 protected:
  // Needs no print server and so no root; the Qt application is still required to draw the pages.
  void SetUp() override { ensure_qt_app(); }
};

TEST_F(PdfPrintRunnerTest, WritesEachPrintAndSimulatesTheFailures) {
  QTemporaryDir tmp;
  const Register r = make_register();
  // Constructing the runner installs it, as the next line checks; report::print then goes to it
  // instead of to a printer.
  report::PdfPrintRunner runner(tmp.path());
  EXPECT_EQ(&report::print_runner(), &runner);

  EXPECT_TRUE(report::print(r.job(PrintWay::PreviewToDefault)).printed());
  // cancel_next and fail_next are used up by one print each, while set_no_printer holds until it
  // is switched off.
  runner.cancel_next();
  EXPECT_EQ(report::print(r.job(PrintWay::DialogOnly)).outcome, PrintOutcome::Cancelled);
  runner.fail_next();
  const report::PrintResult failed = report::print(r.job(PrintWay::PreviewToDefault));
  EXPECT_EQ(failed.outcome, PrintOutcome::Failed);
  EXPECT_FALSE(failed.message.isEmpty());
  runner.set_no_printer(true);
  EXPECT_EQ(report::can_print(r.job(PrintWay::PreviewToDefault)).outcome, PrintOutcome::NoPrinter);
  EXPECT_EQ(report::print(r.job(PrintWay::PreviewToDefault)).outcome, PrintOutcome::NoPrinter);
  runner.set_no_printer(false);
  EXPECT_TRUE(report::print(r.job(PrintWay::PreviewThenDialog)).printed());

  // Of the five prints only the first and the last succeeded; the cancelled, failed and
  // printerless ones leave no record.
  ASSERT_EQ(runner.printed().size(), 2u);
  EXPECT_EQ(runner.printed()[0].way, PrintWay::PreviewToDefault);
  EXPECT_EQ(runner.printed()[1].way, PrintWay::PreviewThenDialog);
  EXPECT_EQ(runner.printed()[1].title, QStringLiteral("Registro"));
  // Unlike the queue's pictures, this PDF holds real text. The name looked for is the fourth row,
  // which stands alone on the second page.
  const QString text = pdf_text(runner.printed()[1].path);
  EXPECT_TRUE(text.contains("MACELLERIA NERI")) << text.toStdString();
  EXPECT_TRUE(text.contains("Pagina 2 di 2"));
}

// A direct print shows nothing a person could cancel: the cancel waits for the next print
// that shows a preview or a dialog, and the way is recorded for the tests that ask it.
TEST_F(PdfPrintRunnerTest, ADirectPrintCannotBeCancelled) {
  QTemporaryDir tmp;
  const Register r = make_register();
  report::PdfPrintRunner runner(tmp.path());
  runner.cancel_next();
  EXPECT_TRUE(report::print(r.job(PrintWay::Direct)).printed());
  EXPECT_EQ(report::print(r.job(PrintWay::PreviewToDefault)).outcome, PrintOutcome::Cancelled);
  runner.fail_next();
  EXPECT_EQ(report::print(r.job(PrintWay::Direct)).outcome, PrintOutcome::Failed);
  runner.set_no_printer(true);
  EXPECT_EQ(report::can_print(r.job(PrintWay::Direct)).outcome, PrintOutcome::NoPrinter);
  // Only the first direct print was written: the next was cancelled and the last made to fail.
  ASSERT_EQ(runner.printed().size(), 1u);
  EXPECT_EQ(runner.printed()[0].way, PrintWay::Direct);
}

// A file that cannot be opened reads as empty.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A kept PDF never replaces a file: a taken name, in any letter case, gets "_2", "_3", ...;
// the name offered before is the one then written; a file that cannot be written leaves
// nothing behind and says which.
TEST_F(PdfPrintRunnerTest, KeptPdfNeverReplacesAFile) {
  QTemporaryDir tmp;
  const Register r = make_register();
  const report::PrintJob job = r.job(PrintWay::PreviewToDefault);
  const QString first = tmp.filePath("certificato_120.pdf");
  // Asking for the name does not take it: the call that follows still gets the same one.
  EXPECT_EQ(report::next_new_pdf(tmp.path(), "certificato_120.pdf"), first);
  auto kept = report::keep_as_new_pdf(job, tmp.path(), "certificato_120.pdf");
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(*kept, first);
  const QByteArray first_bytes = contents(first);
  EXPECT_EQ(pdf_pages(first), 2);

  EXPECT_EQ(report::next_new_pdf(tmp.path(), "certificato_120.pdf"), tmp.filePath("certificato_120_2.pdf"));
  kept = report::keep_as_new_pdf(job, tmp.path(), "certificato_120.pdf");
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(*kept, tmp.filePath("certificato_120_2.pdf"));
  EXPECT_EQ(contents(first), first_bytes);
  EXPECT_EQ(pdf_pages(*kept), 2);
  {
    // Takes number 3 in capitals only. Where the file system tells letter case apart, looking up
    // the lower-case name would miss it, so the "_4" below shows that the names are compared
    // without case.
    QFile other(tmp.filePath("CERTIFICATO_120_3.PDF"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("kept");
  }
  kept = report::keep_as_new_pdf(job, tmp.path(), "certificato_120.pdf");
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(*kept, tmp.filePath("certificato_120_4.pdf"));
  EXPECT_EQ(contents(tmp.filePath("CERTIFICATO_120_3.PDF")), "kept");

  // Listed before the two calls that must fail; the same list afterwards shows that neither left
  // an empty or partial file.
  const QStringList before = QDir(tmp.path()).entryList(QDir::Files);
  const report::PrintJob nothing{nullptr, {}, PrintWay::PreviewToDefault, {}};
  EXPECT_FALSE(report::keep_as_new_pdf(nothing, tmp.path(), "certificato_120.pdf").ok());
  const auto missing = report::keep_as_new_pdf(job, tmp.filePath("manca"), "certificato_120.pdf");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("certificato_120.pdf"), std::string::npos) << missing.message();
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), before);
}

TEST_F(PdfPrintRunnerTest, KeptPdfReplacesTheOldFileAndAnUnwritablePathSaysWhich) {
  QTemporaryDir tmp;
  const Register r = make_register();
  const QString path = tmp.filePath("certificato.pdf");
  {
    // The inner block closes the file, so its bytes are on disk before the PDF is written over it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  ASSERT_TRUE(report::keep_as_pdf(r.job(PrintWay::PreviewToDefault), path).ok());
  // The old content is no PDF and would count as -1, so 2 pages prove that it was replaced.
  EXPECT_EQ(pdf_pages(path), 2);
  const QString missing = tmp.filePath("manca/certificato.pdf");
  const auto st = report::keep_as_pdf(r.job(PrintWay::PreviewToDefault), missing);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("certificato.pdf"), std::string::npos);
}

}  // namespace
