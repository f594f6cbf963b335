/*
 * Tests the printing and text-file export of lots, processings and slaughters over a period, from
 * the fixed-width lines up to the dialog that starts them. Most tests build the run's logic on a
 * one-call channel to a simulated service, whose records they change first, and then read back
 * what came out: files in the temporary folder, prompts, recorded service calls and the PDFs of
 * the print jobs. The PDF checks work on the position of words, so they catch text that runs into
 * the next column as well as missing text. The last two tests go through the real dialog, whose
 * handler must be registered before the dialog is opened.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "platform/report/print.h"
#include "processing/period_prints.h"
#include "processing/period_reports.h"
#include "processing/stampa.h"
#include "service/operations.h"
#include "../../support/longest_values.h"
#include "../../support/page_check.h"
#include "../../support/temp_folder.h"
#include "../../support/typing.h"
#include "../../support/widgets.h"

namespace {

using lots_testing::RunFixture;
using processing::PeriodChoice;
using processing::PeriodPrints;
using testsupport::named_child;
using testsupport::type_into;

// Every word of the PDF's first page with its left and right edge, in points.
std::vector<std::tuple<QString, double, double>> word_boxes(const QString& pdf) {
  std::vector<std::tuple<QString, double, double>> out;
  const auto pages = testsupport::pdf_words(pdf);
  // A PDF without pages gives an empty list. The callers' loops then leave their right edges at 0,
  // which their ASSERT_GT checks turn into a failure.
  if (pages.empty()) return out;
  for (const auto& w : pages[0].words) out.emplace_back(w.text, w.box.left(), w.box.right());
  return out;
}

// Takes the expected bytes from the source tree through a compile-time path, so the result does
// not depend on the folder the tests run in.
std::string golden(const std::string& name) {
  return testsupport::read_bytes(std::string(ZELVORA_SOURCE_DIR) + "/tests/processing/lots/golden/" + name);
}

class PeriodPrintsTest : public RunFixture {
 protected:
  void SetUp() override {
    // A fatal failure in the base setup ends this one too, before the login is touched.
    ASSERT_NO_FATAL_FAILURE(RunFixture::SetUp());
    // Type 2 is the starting point for every test here. Tests that need type 1 set it themselves
    // before they call the logic, and it reaches the service as the second argument.
    ctx_.login.tipo_utente = 2;
    ctx_.login.scelta = "0";
  }
  // The run's logic of one choice on a one-call channel that shows its failures.
  QString export_file(PeriodChoice choice, const QDate& dal, const QDate& al) {
    // Channel and logic are new for each call, so two exports in one test share only what the
    // fixture holds: the folder, the login, the simulator and the prompts.
    service::OneCall channel(ctx_.service, service::OneCall::Report::Show);
    PeriodPrints logic(choice, ctx_, channel, prints_.fn());
    return logic.stampa_su_file(dal, al);
  }
  void print(PeriodChoice choice, const QDate& dal, const QDate& al) {
    service::OneCall channel(ctx_.service, service::OneCall::Report::Show);
    PeriodPrints logic(choice, ctx_, channel, prints_.fn());
    logic.stampa(dal, al);
  }
  std::string file_bytes(const QString& path) { return testsupport::read_bytes(path.toStdString()); }

  // Built from the temporary folder's path. That is possible in a member initializer because the
  // base class, which owns the folder, is constructed before the members of this class.
  struct Prints : report::PdfPrintRunner {
    using report::PdfPrintRunner::PdfPrintRunner;
    // The lambda captures nothing and hands the job to the program's own print call. Tests read
    // the outcome from jobs(), which grows with every print of the test.
    processing::PrintFn fn() {
      return [](const report::PrintJob& job) { return report::print(job); };
    }
    const std::vector<Printed>& jobs() const { return printed(); }
  } prints_{tmp_.path()};
};

TEST(PeriodFile, FieldsAtTheirWidthsInWindows1252WithCrLf) {
  // The columns cover each way of writing a field: text is padded or cut on the right, numbers are
  // right-aligned with their decimals, dates become eight digits, logicals T or F, and the memo
  // column leaves no trace in the line.
  auto t = xbase::Table::in_memory("lotti_s", {{"LOTTO_N", 'C', 8, 0},
                                               {"DOC_PESO", 'N', 4, 0},
                                               {"RES_PESO", 'N', 7, 2},
                                               {"ING_DATA", 'D', 8, 0},
                                               {"NOTE", 'M', 4, 0},
                                               {"VALIDO", 'L', 1, 0},
                                               {"MAT_RAGI", 'C', 12, 0}});
  // 312 in width 4 gives " 312" and 225.5 in width 7 with 2 decimals gives " 225.50". The name has
  // 14 characters for a field of 12, so it ends at "DI PRE"; È counts as one character and comes
  // out as the single byte C8.
  ASSERT_TRUE(t.append({{"lotto_n", std::string("A-1")}, {"doc_peso", 312.0}, {"res_peso", 225.5},
                        {"ing_data", xbase::Date{2026, 3, 5}}, {"note", std::string("skipped")},
                        {"valido", true}, {"mat_ragi", std::string("CAFFÈ DI PRETO")}})
                  .ok());
  // Only two fields are set, to show what unset ones become: the whole number is a right-aligned
  // 0, the date eight blanks, the logical F and the text twelve blanks. The lot number is cut to
  // its first 8 characters.
  ASSERT_TRUE(t.append({{"lotto_n", std::string("LOTTO-LUNGO")}, {"res_peso", -3.0}}).ok());
  const QByteArray bytes = processing::period_file_lines(t);
  EXPECT_EQ(bytes.toStdString(),
            "A-1      312 225.5020260305TCAFF\xC8 DI PRE\r\n"
            "LOTTO-LU   0  -3.00        F            \r\n");
}

TEST_F(PeriodPrintsTest, ExportMatchesTheGoldenFile) {
  // The accented letter makes the golden file cover the encoding too: written as UTF-8 it would
  // take two bytes and shift the rest of the line.
  sim().find_document("1", 53)->mat_ragi = QString::fromUtf8("MACELLO DI FORLÌ S.R.L.");
  const QString path = export_file(PeriodChoice::Lotti, QDate(2026, 3, 1), QDate(2026, 3, 16));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(path).fileName(), "lotti_36000.txt");
  EXPECT_EQ(prompts_->prompts(),
            (std::vector<ui::Prompt>{{"Scarico effettuato su file: " + path, ui::Icon::Information, "Scarico Lotti"}}));
  EXPECT_EQ(file_bytes(path), golden("lotti_s.txt"));
  // Each line: lotto_n 14, doc_tipo 1, doc_nume 10, doc_matr 14, three dates of 8 and the
  // others as the answer's schema gives them.
  EXPECT_EQ(file_bytes(path).find('\n'), size_t(14 + 1 + 10 + 14 + 8 + 8 + 10 + 50 + 50 + 1 + 8 + 4 + 9 + 9 + 1));
}

TEST_F(PeriodPrintsTest, SecondExportInTheSameSecondGetsItsOwnFile) {
  const QDate dal(2026, 3, 1), al(2026, 3, 16);
  const QString first = export_file(PeriodChoice::Lotti, dal, al);
  ASSERT_FALSE(first.isEmpty());
  const std::string first_bytes = file_bytes(first);
  // Without a different answer both files would hold the same bytes, and an overwritten first file
  // could not be told from a kept one.
  sim().lots.erase(sim().lots.begin());  // the answer changes
  const QString second = export_file(PeriodChoice::Lotti, dal, al);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_EQ(QFileInfo(second).fileName(), "lotti_36000_2.txt");
  EXPECT_EQ(file_bytes(first), first_bytes);
  EXPECT_NE(file_bytes(second), first_bytes);
  // A name taken in other letter cases is taken all the same.
  testsupport::write_bytes(ctx_.dir / "LOTTI_36000_3.TXT", "kept");
  // Suffix 2 is taken by the second export and 3 by the upper-case name, so the next free one is
  // 4. On a file system that tells letter cases apart, a plain check for the lower-case name would
  // miss the one already there.
  const QString third = export_file(PeriodChoice::Lotti, dal, al);
  EXPECT_EQ(QFileInfo(third).fileName(), "lotti_36000_4.txt");
  EXPECT_EQ(testsupport::read_bytes(ctx_.dir / "LOTTI_36000_3.TXT"), "kept");
  // Other kinds keep their own prefix.
  EXPECT_EQ(QFileInfo(export_file(PeriodChoice::Lavorazioni, dal, al)).fileName(), "lavor_36000.txt");
}

TEST_F(PeriodPrintsTest, ServiceGetsTheUserTypeAndDatesOfEachChoice) {
  // A from-date after the to-date goes as it is.
  export_file(PeriodChoice::Lotti, QDate(2026, 3, 5), QDate(2026, 2, 1));
  export_file(PeriodChoice::Lavorazioni, QDate(2026, 1, 9), QDate(2026, 12, 31));
  ctx_.login.tipo_utente = 1;
  ctx_.login.chi_pro = "VR";
  // The trailing blank is deliberate: the code sent to the service is the province and the trimmed
  // number, "VR" and "01001 " giving "VR01001".
  ctx_.login.chi_codi = "01001 ";
  export_file(PeriodChoice::Macellazioni, QDate(2026, 3, 1), QDate(2026, 3, 16));
  const auto calls = sim_->calls();
  // Fatal, because the lines below index the list. It also shows that each export makes exactly
  // one call.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].operation, "Stampe_lotti");
  EXPECT_EQ(calls[0].arguments, (QStringList{"PG20001", "2", "05-03-2026", "01-02-2026"}));
  EXPECT_EQ(calls[1].operation, "Stampe_lavorazioni");
  EXPECT_EQ(calls[1].arguments, (QStringList{"PG20001", "2", "09-01-2026", "31-12-2026"}));
  EXPECT_EQ(calls[2].operation, "Stampe_macellazioni");
  EXPECT_EQ(calls[2].arguments, (QStringList{"VR01001", "1", "01-03-2026", "16-03-2026"}));
}

TEST_F(PeriodPrintsTest, EmptyAnswerPrintsNothingAndExportsAnEmptyFile) {
  print(PeriodChoice::Lotti, QDate(2025, 1, 1), QDate(2025, 1, 31));
  // Compared before the export below runs, so the list can hold only what the print has shown.
  EXPECT_EQ(prompts_->prompts(),
            (std::vector<ui::Prompt>{{"Dato non trovato!", ui::Icon::Information, "Stampe"}}));
  EXPECT_TRUE(prints_.jobs().empty());
  // No table named stampe may stay in the working folder, whether the print had rows or not; the
  // test of the printed lots checks the other case.
  EXPECT_FALSE(xbase::Table::exists(ctx_.dir, "stampe"));
  const QString path = export_file(PeriodChoice::Lotti, QDate(2025, 1, 1), QDate(2025, 1, 31));
  EXPECT_EQ(file_bytes(path), "");
}

TEST_F(PeriodPrintsTest, LotsPrintInDocumentOrderWithPreviewAndDialog) {
  // Document 60 is added before 52, so rows printed in the order of insertion would fail the
  // comparisons below.
  add_lot_document(60, 99, "PG20001", 2, "Razza: Chianina", "2");
  add_lot_document(52, 98, "PG20001", 2, "Razza: Chianina");
  print(PeriodChoice::Lotti, QDate(2026, 3, 1), QDate(2026, 3, 16));
  ASSERT_EQ(prints_.jobs().size(), 1u);
  EXPECT_EQ(prints_.jobs()[0].way, report::PrintWay::PreviewThenDialog);
  EXPECT_TRUE(prompts_->prompts().empty());
  EXPECT_FALSE(xbase::Table::exists(ctx_.dir, "stampe"));
  const QString text = testsupport::pdf_text(prints_.jobs()[0].path);
  EXPECT_TRUE(text.contains("LOTTI IN INGRESSO"));
  // One for each document: the two added above and the simulator's own 53 and 54.
  EXPECT_EQ(text.count("VARN"), 4);
  const int p52 = text.indexOf("52VARN"), p53 = text.indexOf("53VARN"), p54 = text.indexOf("54VARN"),
            p60 = text.indexOf("60VARN");
  // Checking the first position is enough. A missing text gives -1, which cannot be greater than
  // the position before it, so the chain of comparisons fails for any of the others.
  ASSERT_GE(p52, 0);
  EXPECT_LT(p52, p53);
  EXPECT_LT(p53, p54);
  EXPECT_LT(p54, p60);  // type "2" after every type "1"
  // The crossbreed of lot 53 and the slaughterhouse's name end before the next column.
  double breed_end = 0, sex_column = -1, house_end = 0, breed_column = -1;
  for (const auto& [word, x_min, x_max] : word_boxes(prints_.jobs()[0].path)) {
    if (word == "Chianina") breed_end = std::max(breed_end, x_max);
    if (word == "S.R.L.") house_end = std::max(house_end, x_max);
    if (word == "Sesso" && sex_column < 0) sex_column = x_min;
    if (word == "Razza" && breed_column < 0) breed_column = x_min;
  }
  ASSERT_GT(breed_end, 0);
  ASSERT_GT(house_end, 0);
  EXPECT_LT(breed_end, sex_column);
  EXPECT_LT(house_end, breed_column);
}

TEST_F(PeriodPrintsTest, SlaughtersPrintInTheAnswersOrder) {
  // Slaughters are asked for by a user of type 1 with its own code, so the login from the setup is
  // replaced before printing.
  ctx_.login.tipo_utente = 1;
  ctx_.login.chi_pro = "VR";
  ctx_.login.chi_codi = "01001";
  print(PeriodChoice::Macellazioni, QDate(2025, 1, 1), QDate(2026, 3, 16));
  ASSERT_EQ(prints_.jobs().size(), 1u);
  const QString text = testsupport::pdf_text(prints_.jobs()[0].path);
  EXPECT_TRUE(text.contains("STAMPA MACELLAZIONI"));
  // The service lists them by slaughter date: document 56 (40 days ago) before 50 (20
  // days) and 57 (2 days); sorted by number it would come last but one.
  const int p56 = text.indexOf("IT054990000207"), p50 = text.indexOf("IT054990000201"),
            p57 = text.indexOf("IT054990000208");
  ASSERT_GE(p56, 0);
  EXPECT_LT(p56, p50);
  EXPECT_LT(p50, p57);
  // The longest breed and farm names of the register end before the next column begins.
  const auto words = word_boxes(prints_.jobs()[0].path);
  double breed_end = 0, sex_column = -1, farm_end = 0, weight_column = -1;
  // Same measure as for the lots: the rightmost end of a column's last words against the left edge
  // of the caption that follows it.
  for (const auto& [word, x_min, x_max] : words) {
    if (word == "Marchigiano" || word == "Chianina") breed_end = std::max(breed_end, x_max);
    if (word == "VALENTINI") farm_end = std::max(farm_end, x_max);
    if (word == "Sesso" && sex_column < 0) sex_column = x_min;
    if (word == "Peso" && weight_column < 0) weight_column = x_min;
  }
  ASSERT_GT(breed_end, 0);
  ASSERT_GT(farm_end, 0);
  EXPECT_LT(breed_end, sex_column);
  EXPECT_LT(farm_end, weight_column);
}

// Every answer the service gives filled to the widths of its fields: the farm, breed,
// slaughterhouse and destination names of 50 characters, lots of 14, processings' free
// destinations of 50 and cuts of 30, the largest numbers.
TEST_F(PeriodPrintsTest, EveryPeriodPrintIsLegibleAtItsWidest) {
  using testsupport::longest_text;
  ctx_.login.tipo_utente = 2;
  ctx_.login.chi_pro = "PG";
  ctx_.login.chi_codi = "20001";
  int n = 0;
  for (docvarn::Document& d : sim().documents) {
    // Gives every document its own number of ten digits. A 32-bit int ends at 2147483647, so there
    // is room for n up to 647.
    d.doc_nume = 2147483000 + n++;
    d.doc_matr = QStringLiteral("IT054990009999");
    d.mat_nume = QStringLiteral("9999999999");
    d.mat_ragi = longest_text(50);
    d.sog_razz = QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21);
    d.pro_ragi = longest_text(50);
    d.doc_peso = 9999;
    // The same province and number as the login above, and the lots below get the joined form
    // PG20001.
    d.con_prov = "PG", d.con_codi = "20001";
    for (docvarn::DocumentPart& part : d.parts) part.prov = "BU", part.codi = "00001";
  }
  n = 0;
  for (docvarn::Lot& l : sim().lots) {
    // Deals the lots out over the documents in turn: with 5 documents, lot 6 goes to index 1. The
    // lot then copies its document's type and number so that the two still belong together. n is
    // read here and raised only in the next statement, so both use the same value.
    const docvarn::Document& d = sim().documents[size_t(n) % sim().documents.size()];
    l.lotto_n = QString::number(d.doc_nume) + QStringLiteral(".1.1") + QString::number(n++ % 10);
    l.doc_tipo = d.doc_tipo, l.doc_nume = d.doc_nume;
    l.holder = "PG20001", l.holder_kind = 2;
    l.peso = l.res_peso = 999999.99;
    l.ing_data = QDate(2026, 3, 10);
  }
  for (docvarn::Processing& p : sim().processings) {
    // The first ten characters of a lot number are its document's number, here 2147483000 for the
    // first lot. This relies on the lots having been renumbered by the loop above.
    p.lotto_ing = sim().lots.front().lotto_n.left(10);
    p.lav_data = QDate(2026, 3, 11);
    p.lotto_out = QStringLiteral("2147483.99");
    p.n_prog = QStringLiteral("9999999999");
    p.peso_cer = 9999999;
    p.lav_dest = longest_text(50);
    p.taglio = longest_text(30);
  }
  for (docvarn::Butcher& b : sim().butchers) b.ragi = longest_text(50);
  for (docvarn::Laboratory& l : sim().laboratories) l.ragi = longest_text(50);
  for (docvarn::Intermediary& i : sim().intermediaries) i.ragi = longest_text(50);
  // With no processings the loop over them would have changed nothing, and the print of that
  // choice would have no rows to check.
  ASSERT_FALSE(sim().processings.empty());

  struct Case {
    PeriodChoice choice;
    QStringList captions;  // left to right
  };
  // Slaughters must stay last: their turn switches the login to type 1 and nothing sets it back,
  // while the other two run as type 2.
  const std::vector<Case> cases = {
      {PeriodChoice::Lotti,
       {"Lotto", "Tipo", "Numero", "Matricola", "Ingresso", "Macellazione", "Num. Mac.", "Macello", "Razza",
        "Sesso", "Peso KG", "Residuo KG"}},
      {PeriodChoice::Lavorazioni,
       {"Tipo", "Numero", "Matricola", "Lotto ingr.", "Data", "Lotto usc.", "Prog.", "Peso KG", "Taglio",
        "Destinazione", "Dest. libera"}},
      {PeriodChoice::Macellazioni,
       {"Tipo", "Numero", "Matricola", "Macellazione", "Num. Mac.", "Razza", "Sesso", "Nascita", "Allevamento",
        "Peso KG", "Parti", "Lotto"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(period_heading(c.choice).toStdString());
    // Jobs pile up over the three cases, so the count is compared with the one before this print
    // and the newest job is taken.
    const size_t before = prints_.jobs().size();
    if (c.choice == PeriodChoice::Macellazioni) ctx_.login.tipo_utente = 1;
    print(c.choice, QDate(2000, 1, 1), QDate(2099, 12, 31));
    ASSERT_EQ(prints_.jobs().size(), before + 1);
    const auto pages = testsupport::pdf_words(prints_.jobs().back().path);
    ASSERT_FALSE(pages.empty());
    std::string faults;
    // Joined into one string so that a failure lists every fault of the print at once.
    for (const std::string& f : testsupport::layout_faults(pages, period_layout(c.choice).margins_mm)) faults += f + "\n";
    EXPECT_EQ(faults, "");
    // Long values whole.
    const QStringList whole = c.choice == PeriodChoice::Lavorazioni
                                  ? QStringList{longest_text(50), longest_text(30), "9999999", "9999999999"}
                              : c.choice == PeriodChoice::Lotti
                                  ? QStringList{longest_text(50), QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21),
                                                "999999.99", "9999999999"}
                                  : QStringList{longest_text(50), QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21),
                                                "MSMDASLSPSADLDPD", "9999"};
    for (const QString& w : whole) EXPECT_TRUE(testsupport::shows_whole(pages, w)) << w.toStdString();
    // The captions read as separate headings: each whole, two of them at least 2 mm apart
    // (a word space at their size is under 1 mm).
    // The heading line: the words level with the first caption, left to right.
    const auto& all = pages[0].words;
    // For "Lotto ingr." only the first word would be looked for, as the PDF gives single words.
    // The comparison is exact, letter case included, and the first match on the page fixes the
    // height of the heading line.
    const QString first_word = c.captions.front().split(' ').front();
    const auto anchor = std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.text == first_word; });
    ASSERT_NE(anchor, all.end());
    std::vector<testsupport::PdfWord> words;
    for (const auto& w : all)
      if (std::abs(w.box.top() - anchor->box.top()) < 1) words.push_back(w);
    // The order of words in a PDF need not be their order on the page, and both the joined line
    // and the gaps below need them from left to right.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
    QStringList line;
    for (const auto& w : words) line << w.text;
    EXPECT_EQ(line.join(' '), c.captions.join(' '));
    double previous_end = -1;
    size_t at = 0;
    for (const QString& caption : c.captions) {
      // A caption may span several words. In the lots' heading "Num. Mac." takes the words at 6
      // and 7: the gap before it is measured at 6, and the next caption's gap starts from the
      // right edge of 7.
      const qsizetype n = caption.split(' ').size();
      // The comparison of the whole line above does not stop the test, so a line with too few
      // words gets here and must not be read past its end.
      if (at + size_t(n) > words.size()) break;
      // The first caption has no left neighbour, which the starting value of -1 marks.
      if (previous_end >= 0) {
        EXPECT_GE(words[at].box.left() - previous_end, 2 * testsupport::kPointsPerMm) << caption.toStdString();
      }
      at += size_t(n);
      previous_end = words[at - 1].box.right();
    }
  }
}

TEST_F(PeriodPrintsTest, ServiceFailureShowsTheClientsTextAndWritesNothing) {
  sim_->fail_next(docvarn::Failure::SoapFault);
  // An empty path is how the export reports failure to its caller; the message has already been
  // shown by then.
  EXPECT_TRUE(export_file(PeriodChoice::Lavorazioni, QDate(2026, 3, 1), QDate(2026, 3, 16)).isEmpty());
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Error: "));
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::None);
  // Exports land in this folder under a .txt name, so even an empty or half-written file would
  // show up here.
  EXPECT_TRUE(QDir(tmp_.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

TEST_F(PeriodPrintsTest, ButtonsRespondOnlyWithBothDates) {
  // The handler runs while the dialog is open inside the call to processing::stampa below, so it
  // has to be registered first.
  modals_->expect("stampa", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Stampe");
    auto* file = named_child<QPushButton>(d, "bfile");
    auto* stampa = named_child<QPushButton>(d, "bstampa");
    EXPECT_FALSE(file->isEnabled());
    type_into(named_child<QLineEdit>(d, "cdal"), "01032026");
    // Only digits were typed; the box puts in the dashes.
    EXPECT_EQ(named_child<QLineEdit>(d, "cdal")->text(), "01-03-2026");
    EXPECT_FALSE(file->isEnabled());
    EXPECT_FALSE(stampa->isEnabled());
    type_into(named_child<QLineEdit>(d, "cal"), "16032026");
    EXPECT_TRUE(file->isEnabled());
    EXPECT_TRUE(stampa->isEnabled());
    file->click();
    // The export leaves the dialog open, so it is closed here to let the call below return.
    named_child<QPushButton>(d, "esci")->click();
  });
  processing::stampa(ctx_, PeriodChoice::Lavorazioni, prints_.fn());
  EXPECT_TRUE(modals_->unexpected().isEmpty());
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0].title, "Scarico Lavorazioni");
  EXPECT_TRUE(QFile::exists(tmp_.path() + "/lavor_36000.txt"));
}

// Both date boxes refuse a date that does not exist as every date box of the program
// does: the message, and the focus kept in the box until the date is mended; nothing is
// asked of the service meanwhile.
TEST_F(PeriodPrintsTest, DateBoxesRefuseADateThatDoesNotExist) {
  using testsupport::focus_name;
  using testsupport::type_keys;
  const ui::Prompt refused{"Data non valida!\nInserire giorno, mese e anno esistenti (gg-mm-aaaa).", ui::Icon::Stop,
                           "Attenzione"};
  modals_->expect("stampa", [&](QDialog& d) {
    // Keyboard focus is reliable only in an active window, and this test depends on where the
    // focus is, since type_keys names no box.
    testsupport::activate(d);
    ASSERT_TRUE(testsupport::window_active(&d));
    auto* file = named_child<QPushButton>(d, "bfile");
    auto* stampa = named_child<QPushButton>(d, "bstampa");
    named_child<QLineEdit>(d, "cdal")->setFocus(Qt::MouseFocusReason);
    // There is no day 32. The refusal comes with the typing itself, without leaving the box, and
    // the wrong text stays visible.
    type_keys(d, "32022026");
    EXPECT_EQ(prompts_->prompts(), std::vector<ui::Prompt>{refused});
    EXPECT_EQ(focus_name(d), "cdal");
    EXPECT_EQ(named_child<QLineEdit>(d, "cdal")->text(), "32-02-2026");
    // Typed into the same box without clearing it: the new digits replace the refused date, and a
    // valid date moves the focus on to the next box.
    type_keys(d, "01022026");
    EXPECT_EQ(focus_name(d), "cal");
    type_keys(d, "29022026");  // not a leap year
    // Prompts add up over the test, so two equal entries mean one message for each refused date.
    EXPECT_EQ(prompts_->prompts(), (std::vector<ui::Prompt>{refused, refused}));
    EXPECT_EQ(focus_name(d), "cal");
    EXPECT_FALSE(file->isEnabled());
    EXPECT_FALSE(stampa->isEnabled());
    type_keys(d, "28022026");
    // With both dates valid the focus goes on to the print button, which must be enabled by then
    // to take it.
    EXPECT_EQ(focus_name(d), "bstampa");
    EXPECT_TRUE(file->isEnabled());
    file->click();
    named_child<QPushButton>(d, "esci")->click();
  });
  processing::stampa(ctx_, PeriodChoice::Lotti, prints_.fn());
  EXPECT_TRUE(modals_->unexpected().isEmpty());
  // Two refusals and the message of the export.
  ASSERT_EQ(prompts_->prompts().size(), 3u);
  EXPECT_EQ(prompts_->prompts()[2].title, "Scarico Lotti");
  // The single call is the export's, with the mended dates, which shows that neither refused date
  // reached the service.
  ASSERT_EQ(sim_->calls().size(), 1u);
  EXPECT_EQ(sim_->calls()[0].arguments, (QStringList{"PG20001", "2", "01-02-2026", "28-02-2026"}));
}

}  // namespace
