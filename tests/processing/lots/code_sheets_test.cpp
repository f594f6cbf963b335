/*
 * Prints Esselunga and Bencarni code sheets and labels into PDF files and reads them back with a
 * barcode decoder, so what counts is what a scanner would get. Some tests type into the form,
 * others call esegui_codici or the functions beneath it directly. A job passed to report::print
 * ends in the PdfPrintRunner of the running test, which lists the printed files, while the
 * fixture's scripted prompter records the message boxes. The runner therefore has to exist before
 * a print starts, and a scripted form before run_modal.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <set>

#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "processing/stampa_codici_esselunga.h"
#include "../../support/barcode_decode.h"
#include "../../support/longest_values.h"
#include "../../support/qt_app.h"
#include "../../support/typing.h"
#include "../../support/widgets.h"

namespace {

using processing::CodeKind;
using processing::CodeSheetRequest;
using testsupport::named_child;
using testsupport::type_into;

constexpr int kDpi = 300;
// Millimetres to whole pixels at kDpi, rounded to the nearest for lengths of zero or more: 10 mm
// is 118.11 and gives 118.
int px(double mm) { return static_cast<int>(mm * kDpi / 25.4 + 0.5); }

class CodeSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    ASSERT_TRUE(tmp_.isValid());
  }
  processing::PrintFn print() {
    return [](const report::PrintJob& job) { return report::print(job); };
  }
  // The codes of the first A4 page, cell by cell, row by row.
  std::vector<std::string> a4_codes(const QString& pdf, ZXing::BarcodeFormat format, int cells) {
    const QImage page = testsupport::rasterise_pdf(pdf, kDpi);
    std::vector<std::string> out;
    for (int i = 0; i < cells; ++i) {
      const int r = i / processing::kSheetColumns, c = i % processing::kSheetColumns;
      // An A4 page is 210 mm wide; the 10 mm left on each side leaves 190 mm to share among the
      // columns.
      const double cell_w = 190.0 / processing::kSheetColumns;
      const QRect cell(px(10 + c * cell_w), px(processing::kSheetTopMm + r * processing::kSheetCellMm), px(cell_w),
                       px(processing::kSheetCellMm));
      // The decoder sees one cell at a time, so the result keeps the order of the sheet. A cell
      // without a readable symbol still takes its place, as empty text.
      out.push_back(testsupport::decode(page.copy(cell), format).text);
    }
    return out;
  }

  QTemporaryDir tmp_;
  ui::ScriptedPrompter prompts_;
};

// Completion and refusals share the Stop icon and the title, so only the text tells the two apart.
const ui::Prompt kDone{"Stampa codici completata", ui::Icon::Stop, "Stampa codici Esselunga"};

CodeSheetRequest request(CodeKind kind, qint64 dal, qint64 al, bool etichetta) {
  CodeSheetRequest r;
  r.kind = kind;
  r.dal = dal;
  r.al = al;
  r.etichetta = etichetta;
  return r;
}

TEST_F(CodeSheets, EsselungaRangeTypedIntoTheFormDecodesBack) {
  report::PdfPrintRunner runner(tmp_.path());
  ui::ScriptedModals modals;
  // The lambda runs while run_modal below has the form open, so it must be registered first and
  // must close the form itself.
  modals.expect("stampa_codici_esselunga", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Stampa Codici Esselunga");
    auto* tipo = named_child<QComboBox>(d, "tipo");
    EXPECT_EQ(tipo->currentIndex(), -1);
    EXPECT_EQ(named_child<QLineEdit>(d, "dal")->text(), "0");
    EXPECT_TRUE(named_child<QRadioButton>(d, "a4")->isChecked());
    QTest::keyClick(tipo, Qt::Key_Down);  // the first kind: "Esselunga"
    EXPECT_EQ(tipo->currentText(), "Esselunga");
    type_into(named_child<QLineEdit>(d, "dal"), "7");
    type_into(named_child<QLineEdit>(d, "al"), "9");
    named_child<QPushButton>(d, "esegui")->click();
    named_child<QPushButton>(d, "esci")->click();
  });
  processing::StampaCodiciEsselunga form(nullptr, print());
  ui::run_modal(form);
  EXPECT_EQ(prompts_.prompts(), std::vector<ui::Prompt>{kDone});
  ASSERT_EQ(runner.printed().size(), 1u);
  EXPECT_EQ(runner.printed()[0].way, report::PrintWay::DialogOnly);
  // Four cells are read for three codes: the extra one shows that the sheet stops after 9. The
  // numbers come back right-aligned to ten characters.
  const auto codes = a4_codes(runner.printed()[0].path, ZXing::BarcodeFormat::Code128, 4);
  EXPECT_EQ(codes, (std::vector<std::string>{"         7", "         8", "         9", ""}));
}

TEST_F(CodeSheets, BencarniZeroOnALabelCarriesTheNextNumberAndItsCheckDigit) {
  report::PdfPrintRunner runner(tmp_.path());
  CodeSheetRequest r;
  r.kind = CodeKind::Bencarni;
  // A Bencarni code carries the number after the one asked for, so 0 is printed as 1.
  r.dal = r.al = 0;
  r.etichetta = true;
  processing::esegui_codici(r, nullptr, print());
  EXPECT_EQ(prompts_.prompts(), std::vector<ui::Prompt>{kDone});
  ASSERT_EQ(runner.printed().size(), 1u);
  const auto d = testsupport::decode(testsupport::rasterise_pdf(runner.printed()[0].path, 600),
                                     ZXing::BarcodeFormat::EAN13);
  ASSERT_TRUE(d.ok);
  // The check digit comes from 4 x 3 + 3 x 1 + 1 x 3 = 18, and 2 more make 20.
  EXPECT_EQ(d.text, "0004300000012");  // "000", "43", 1 in 7 digits, check digit 2
}

// What is printed under each symbol is what a scanner reads from it: a Bencarni code shows
// its 13 digits, check digit included. Read back from the page at the longest codes each
// kind takes, on A4 and on a label: no two words over each other, none past the margins.
TEST_F(CodeSheets, DigitsUnderTheBarsAreWhatTheSymbolCarries) {
  // The carried texts are in sheet order. For Bencarni they are one above the range: 9999996 gives
  // 9999997, between 00043 and the check digit 6.
  struct Case {
    const char* what;
    CodeKind kind;
    // Ten-digit numbers such as 9999999999 do not fit in 32 bits.
    qint64 dal, al;
    bool etichetta;
    ZXing::BarcodeFormat format;
    std::vector<std::string> carried;
  } cases[] = {
      {"Bencarni on A4, the last numbers", CodeKind::Bencarni, 9999996, 9999998, false, ZXing::BarcodeFormat::EAN13,
       {"0004399999976", "0004399999983", "0004399999990"}},
      {"Bencarni from 0 on A4", CodeKind::Bencarni, 0, 1, false, ZXing::BarcodeFormat::EAN13,
       {"0004300000012", "0004300000029"}},
      {"Bencarni on a label", CodeKind::Bencarni, 5, 5, true, ZXing::BarcodeFormat::EAN13, {"0004300000067"}},
      {"Esselunga on A4, ten digits", CodeKind::Esselunga, 9999999997LL, 9999999999LL, false,
       ZXing::BarcodeFormat::Code128, {"9999999997", "9999999998", "9999999999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report::PdfPrintRunner runner(tmp_.path());
    const CodeSheetRequest r = request(c.kind, c.dal, c.al, c.etichetta);
    processing::esegui_codici(r, nullptr, print());
    ASSERT_EQ(runner.printed().size(), 1u);
    const QString pdf = runner.printed()[0].path;
    std::vector<std::string> decoded;
    if (c.etichetta) {
      decoded.push_back(testsupport::decode(testsupport::rasterise_pdf(pdf, 600), c.format).text);
    } else {
      decoded = a4_codes(pdf, c.format, static_cast<int>(c.carried.size()));
    }
    EXPECT_EQ(decoded, c.carried);
    const auto pages = testsupport::pdf_words(pdf);
    const QStringList printed = testsupport::all_words(pages);
    // A code must stand as one unbroken word: a Bencarni number printed without its check digit
    // would not match.
    for (const std::string& code : c.carried) EXPECT_TRUE(printed.contains(QString::fromStdString(code))) << code;
    const report::Layout& layout = c.etichetta ? processing::sta_11_ab() : processing::sta_11_a();
    for (const auto& f : testsupport::layout_faults(pages, layout.margins_mm)) ADD_FAILURE() << f;
  }
}

// The form at the keyboard: a refused run puts the cursor on what is to be corrected, and
// Enter runs the print once the range is typed.
TEST_F(CodeSheets, ARefusedRunGoesBackToWhatToCorrect) {
  using testsupport::focus_name;
  using testsupport::press;
  report::PdfPrintRunner runner(tmp_.path());
  ui::ScriptedModals modals;
  QStringList after;
  modals.expect("stampa_codici_esselunga", [&](QDialog& d) {
    testsupport::activate(d);
    // The first refusal moves the cursor to tipo, and the Key_Down that follows counts on it.
    QTest::mouseClick(named_child<QPushButton>(d, "esegui"), Qt::LeftButton);  // no kind chosen
    after << focus_name(d);
    press(d, Qt::Key_Down);  // "Esselunga"
    press(d, Qt::Key_Tab);
    testsupport::type_keys(d, "5");
    press(d, Qt::Key_Tab);
    testsupport::type_keys(d, "2000");
    press(d, Qt::Key_Return);  // more than one run prints
    after << focus_name(d);
    for (int i = 0; i < 3; ++i) press(d, Qt::Key_Backspace);  // "2": nothing to draw, the empty sheet
    press(d, Qt::Key_Return);
    after << focus_name(d);
    d.reject();
  });
  processing::StampaCodiciEsselunga form(nullptr, print());
  ui::run_modal(form);
  EXPECT_EQ(prompts_.texts(), QStringList({"Scegliere il Tipo Codice.", "Troppi codici: al massimo 1000 per stampa.",
                                           "Stampa codici completata"}));
  EXPECT_EQ(after, QStringList({"tipo", "al", "al"}));
  EXPECT_EQ(runner.printed().size(), 1u);
}

// code_data gives the twelve digits before the check digit. The Bencarni number is raised by one
// and has seven places, so 9999998 becomes 9999999 and a larger one would need an eighth.
// Esselunga data is the number as it is.
TEST_F(CodeSheets, LargestBencarniNumberStillFits) {
  EXPECT_EQ(processing::code_data(CodeKind::Bencarni, 9999998), "000439999999");
  EXPECT_EQ(processing::code_data(CodeKind::Bencarni, 1), "000430000002");
  EXPECT_EQ(processing::code_data(CodeKind::Esselunga, 1234567890), "1234567890");
}

TEST_F(CodeSheets, RefusedRunsPrintNothing) {
  report::PdfPrintRunner runner(tmp_.path());
  // The ranges sit on either side of a limit: 0 to 1000 is 1001 codes and refused, 1 to 1000 is
  // exactly 1000 and passes. The range from 0 to 10000000000 breaks two rules and must name the
  // digits, so length is checked before the count.
  struct Case {
    CodeKind kind;
    qint64 dal, al;
    const char* shown;  // empty: accepted
  } cases[] = {
      {CodeKind::None, 1, 3, "Scegliere il Tipo Codice."},
      {CodeKind::Bencarni, 9999990, 9999999, "Un codice Bencarni arriva al numero 9999998."},
      {CodeKind::Bencarni, 0, 1000, "Troppi codici: al massimo 1000 per stampa."},
      {CodeKind::Esselunga, 5, 9999999999LL, "Troppi codici: al massimo 1000 per stampa."},
      {CodeKind::Esselunga, 0, 10000000000LL, "Un codice Esselunga ha al massimo 10 cifre."},
      {CodeKind::Esselunga, -3, 2, "I numeri non possono essere negativi."},
      {CodeKind::Bencarni, 9999998, 9999998, ""},
      {CodeKind::Esselunga, 1, 1000, ""},
      {CodeKind::Esselunga, 9, 2, ""},  // nothing to draw: no refusal
  };
  for (const auto& c : cases) {
    CodeSheetRequest r;
    r.kind = c.kind;
    r.dal = c.dal;
    r.al = c.al;
    const auto why = processing::code_sheet_refusal(r);
    EXPECT_EQ(why.value_or(QString()), QString::fromUtf8(c.shown)) << c.dal << ".." << c.al;
    // Accepted ranges stop here, unprinted, so the runner must still be empty at the end.
    if (!*c.shown) continue;
    prompts_.clear();
    processing::esegui_codici(r, nullptr, print());
    EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{{c.shown, ui::Icon::Stop, "Stampa codici Esselunga"}}));
  }
  EXPECT_TRUE(runner.printed().empty());
}

// A start above the end is no error: the job still goes to the printer with no codes, and the
// completion box follows.
TEST_F(CodeSheets, EmptyRangePrintsTheEmptySheet) {
  report::PdfPrintRunner runner(tmp_.path());
  CodeSheetRequest r;
  r.kind = CodeKind::Esselunga;
  r.dal = 9;
  r.al = 2;
  processing::esegui_codici(r, nullptr, print());
  EXPECT_EQ(prompts_.prompts(), std::vector<ui::Prompt>{kDone});
  ASSERT_EQ(runner.printed().size(), 1u);
  EXPECT_EQ(a4_codes(runner.printed()[0].path, ZXing::BarcodeFormat::Code128, 1), std::vector<std::string>{""});
}

// Cancelling is neither a success nor a failure for the user, so no box at all is expected.
TEST_F(CodeSheets, ACancelledDialogSaysNothingDone) {
  report::PdfPrintRunner runner(tmp_.path());
  runner.cancel_next();
  CodeSheetRequest r;
  r.kind = CodeKind::Esselunga;
  r.dal = r.al = 1;
  processing::esegui_codici(r, nullptr, print());
  EXPECT_TRUE(prompts_.prompts().empty());
}

}  // namespace

// Sheets and labels at their widest: Esselunga codes of one digit (nine leading blanks,
// the longest Code 128 of the kind), Bencarni codes, a full A4 page and one more row, the
// consortium's header lines at 27 characters. No word on another or in the margins, and
// every code of every page decodes from the page at 300 and 600 dpi.
TEST_F(CodeSheets, EverySheetAndLabelIsLegibleAndDecodesAtItsWidest) {
  std::array<QString, 6> header;
  for (int i = 0; i < 6; ++i) header[size_t(i)] = testsupport::longest_text(27, i);
  const int a4_page = processing::kSheetColumns * processing::kSheetRowsPerPage;
  struct Case {
    CodeKind kind;
    bool etichetta;
    // Both ends count, so the two A4 ranges hold a4_page + 2 codes each and run onto a second
    // page.
    int dal, al;
  };
  const Case cases[] = {{CodeKind::Esselunga, false, 1, a4_page + 2},
                        {CodeKind::Bencarni, false, 9999998 - a4_page - 1, 9999998},
                        {CodeKind::Esselunga, true, 1, 2},
                        {CodeKind::Bencarni, true, 9999997, 9999998}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == CodeKind::Bencarni ? "Bencarni" : "Esselunga") +
                 (c.etichetta ? " label" : " A4"));
    report::PdfPrintRunner runner(tmp_.path());
    const CodeSheetRequest r = request(c.kind, c.dal, c.al, c.etichetta);
    // The rows are built directly instead of through esegui_codici, so the test can pass its own
    // header lines.
    auto rows = processing::code_sheet_rows(r, header);
    ASSERT_TRUE(rows.ok());
    report::PrintJob job;
    job.layout = c.etichetta ? &processing::sta_11_ab() : &processing::sta_11_a();
    job.rows = *rows;
    const QString pdf = tmp_.filePath("sheet.pdf");
    ASSERT_TRUE(report::keep_as_pdf(job, pdf).ok());
    for (const auto& f : testsupport::layout_faults(pdf, job.layout->margins_mm)) ADD_FAILURE() << f;
    // What a scanner reads: the data, an EAN-13 with its check digit after the twelve.
    auto read_as = [&](const QByteArray& data) {
      if (c.kind != CodeKind::Bencarni) return data.toStdString();
      int sum = 0;
      // Weights 1 and 3 alternate from the left: 000430000002 sums to 12 + 3 + 6 = 21, so its
      // check digit is 9.
      for (int i = 0; i < 12; ++i) sum += (data[i] - '0') * (i % 2 ? 3 : 1);
      // The outer remainder turns 10 into 0: 000439999999 sums to 150 and ends in 0.
      return data.toStdString() + char('0' + (10 - sum % 10) % 10);
    };
    // The order in which symbols are found on a page does not matter, but a code missing or read
    // twice does, so multisets are compared.
    std::multiset<std::string> want;
    for (int n = c.dal; n <= c.al; ++n) want.insert(read_as(processing::code_data(c.kind, n)));
    for (int dpi : {300, 600}) {
      SCOPED_TRACE(dpi);
      std::multiset<std::string> got;
      for (const auto& page : testsupport::decode_pdf(
               pdf, dpi, c.kind == CodeKind::Bencarni ? ZXing::BarcodeFormat::EAN13 : ZXing::BarcodeFormat::Code128))
        for (const auto& d : page) got.insert(d.text);
      EXPECT_EQ(got, want);
    }
  }
}
