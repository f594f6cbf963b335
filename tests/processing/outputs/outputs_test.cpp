// The outputs of one processing over a processing row of the slaughter form's work table
// (docma_web, layout C): the bytes of each card, the label text, the CSV record and its
// file, against golden files; the checks that refuse before anything is made.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "../../support/barcode_decode.h"
#include "../../support/longest_values.h"
#include "../../support/page_check.h"
#include "../../support/qt_app.h"
#include "../../support/widgets.h"
#include "platform/ui/prompt.h"
#include "common/helpers.h"
#include "documents/docma_web.h"
#include "emission/processing_outputs.h"
#include "golden.h"
#include "platform/clock.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "emission/layouts.h"
#include "documents/reports.h"
#include "platform/report/render.h"
#include "processing/documento_di_tracciabilita.h"
#include "processing/lavor_web.h"
#include "processing/outputs.h"

namespace emission {
namespace {

using common::s8;

// Each test builds one work-table row with row(), hands it with place_ to a check function
// (chip_check, pdf_check, csv_check and the like), and passes the result on to the matching
// production function where something must really be made. The temporary directory, printer and
// place belong to one test, so files written and printer settings changed in one test do not reach
// the next.
class ProcessingOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    ASSERT_TRUE(tmp_.isValid());
    // The date ends up in results: csv_check names its file after it, as in
    // varn_ch_brov_16-03-2026.txt. The clock is set for the whole process, hence the reset in
    // TearDown().
    platform::set_fixed_now({2026, 3, 16, 36000});
    place_.dir = tmp_.path().toStdString();
    // The chip card checks refuse when this program is not found, so it must point to an existing
    // file even in tests that only look at a card's input.
    place_.chip_writer = QStringLiteral(WRITCHIP_SIM);
    place_.printer = &printer_;
  }
  void TearDown() override { platform::reset_clock(); }

  // One processing row of layout C; `changes` overrides fields.
  report::Row row(const xbase::Assignments& changes = {}) {
    // Passing the values through a real table of the layout gives the tests a row with the table's
    // own fields, instead of a hand-made set that could drift from the structure.
    xbase::Table t = xbase::Table::in_memory("docma_web", documents::docma_web_structure(documents::Layout::C));
    // Numbers are typed already right-aligned, since some outputs keep the padding: doc_nume is
    // ten characters, seven blanks and 123, and comes out unchanged as the first CSV field. The
    // defaults describe a row that every check accepts, so a test changes only the field it is
    // about.
    xbase::Assignments a = {
        {"cons_r1", std::string("CONSORZIO VARN")},   {"cons_r2", std::string("CARNI BOVINE")},
        {"cons_r3", std::string("DELL'APPENNINO")},   {"cons_r4", std::string("CERTIFICATE")},
        {"ente_r1", std::string("ENTE DI CONTROLLO")}, {"ente_r2", std::string("AUT. MIN. 123")},
        {"lotto_n", std::string("    123VARN")},      {"doc_nume", std::string("       123")},
        {"doc_tipo", std::string("1")},               {"doc_matr", std::string("IT054990000204")},
        {"sog_razz", std::string("Incrocio: madre Chianina")}, {"sog_sess", std::string("M")},
        {"nas_data", xbase::Date{2024, 2, 10}},       {"mat_data", xbase::Date{2026, 3, 8}},
        {"pro_prov", std::string("PG")},              {"pro_codi", std::string("00007")},
        {"pro_ragi", std::string("AZIENDA AGRICOLA IL COLLE")}, {"pro_ragic", std::string("AZ. IL COLLE")},
        {"pro_indic", std::string("Loc. Colle 4 - Todi")}, {"nas_ragi", std::string("AZIENDA SAN MARCO")},
        {"mat_prov", std::string("39")},              {"mat_codi", std::string("00002")},
        {"mat_ragi", std::string("MACELLO VALLE DEL PRETO S.R.L.")}, {"mat_bcee", std::string("IT 0471 M")},
        {"mat_nume", std::string("000815")},          {"mat_indi", std::string("Via dei Mulini 12 - Preto")},
        {"lab_prov", std::string("PG")},              {"lab_codi", std::string("20001")},
        {"lab_bcee", std::string("IT 1234 L")},       {"des_part", std::string("NOCE DI VITELLO")},
        {"des_peso", 42.0},                           {"doc_tani", std::string("A")},
        {"doc_seur", std::string("U")},               {"doc_ingr", std::string("3")}};
    // Overrides go after the defaults, so a field can appear twice in the list; the tests rely on
    // the later value winning.
    for (const auto& c : changes) a.push_back(c);
    // EXPECT and not ASSERT: the fatal macros return without a value and do not compile in a
    // function that returns a Row.
    EXPECT_TRUE(t.append(a).ok());
    t.go_top();
    return report::row_of(t);
  }
  // Splits on CRLF and drops the last piece, which is empty when the file ends with a line end.
  // Text after the last CRLF would be dropped too. A file that cannot be opened gives an empty
  // list, so callers check the size before indexing.
  QStringList lines_of(const std::filesystem::path& f) {
    QFile file(QString::fromStdString(f.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out = QString::fromLatin1(file.readAll()).split("\r\n");
    out.removeLast();
    return out;
  }

  QTemporaryDir tmp_;
  // Built from tmp_.path(), so it must stay declared after tmp_; place_ in turn holds its address
  // and comes after it.
  report::PdfPrintRunner printer_{tmp_.path()};
  ProcessingPlace place_;
};

TEST_F(ProcessingOutputs, CardsOfALayoutCRow) {
  report::Row t = row();
  auto scale = chip_check(place_, t, 42, "BU00001");
  ASSERT_TRUE(scale.ok()) << scale.message();
  EXPECT_EQ(scale->dialog, "docmca2a");
  goldens::expect_golden(scale->input, "chip_layout_c_input.dat");
  // The search's method looks for the masculine breed words, the slaughter form's for the
  // stems: a crossbreed of a Chianina mother gives 0052 only on the slaughter form.
  auto search = chiplab_check(place_, t, "", 42, "PG20001", ProcessingForm::Search);
  ASSERT_TRUE(search.ok()) << search.message();
  // The breed code takes four columns: an unrecognised breed leaves 00 and two blanks, a
  // recognised one fills them, as 0052 does below.
  EXPECT_TRUE(search->input.contains("185 00  \r\n")) << search->input.toStdString();
  goldens::expect_golden(search->input, "chiplab_layout_c_input.dat");
  auto form = chiplab_check(place_, t, "", 42, "PG20001", ProcessingForm::SlaughterForm);
  ASSERT_TRUE(form.ok());
  EXPECT_TRUE(form->input.contains("185 0052\r\n")) << form->input.toStdString();
}

TEST_F(ProcessingOutputs, LabelTextOfALayoutCRow) {
  report::Row t = row();
  auto label = pdf_check(place_, t, "NOCE DI VITELLO", 42, "BU00001");
  ASSERT_TRUE(label.ok()) << label.message();
  // The label is one fixed-length text whose fields are found by position. Any field that grew or
  // shrank would move all those after it, so the length is settled before the offsets below are
  // read.
  ASSERT_EQ(label->text.size(), 636);
  // Six characters of Doc.N., the ten-character document number with its blanks, a slash and the
  // first ten characters of the cut make up the 27.
  EXPECT_EQ(label->text.mid(108, 27), QStringLiteral("Doc.N.       123/NOCE DI VI"));
  EXPECT_EQ(label->text.mid(589, 7), "BU00001");
  // The weight in grams on six digits: 42 kg is 42000, written 042000. Six digits hold at most
  // 999999, which agrees with the 999,999 kg limit in the refusal test.
  EXPECT_EQ(label->text.mid(604, 6), "042000");
  // The ten-character number followed by the first six characters of the cut, with blanks as
  // zeros: 123 becomes 0000000123 and "NOCE D" becomes NOCE0D.
  EXPECT_EQ(label->text.mid(610, 16), "0000000123NOCE0D");
  EXPECT_EQ(label->layout.name, "docmpdf1_l");
  goldens::expect_golden(label->text.toLatin1(), "pdf_layout_c_label.txt");
  EXPECT_TRUE(printer_.printed().empty()) << "the check prints nothing";
  EXPECT_FALSE(QFile::exists(tmp_.filePath("ITMAC03.BMP"))) << "nor does it write the bitmap";
}

TEST_F(ProcessingOutputs, ALabelPrintedForAProcessingNamesNoShopItIsNotGiven) {
  ui::ScriptedPrompter prompts;
  report::Row t = row();
  auto label = pdf_check(place_, t, "NOCE DI VITELLO", 42, "BU00001");
  ASSERT_TRUE(label.ok()) << label.message();
  ASSERT_TRUE(pdf_production(place_, *label).ok());
  ASSERT_EQ(printer_.printed().size(), 1u);
  EXPECT_EQ(printer_.printed()[0].way, report::PrintWay::Direct) << "no preview, no dialog";
  const QString text = testsupport::pdf_text(printer_.printed()[0].path);
  // The padding of the number seen in the label text is not on the page, where a single blank
  // precedes 123.
  EXPECT_TRUE(text.contains("Doc.N. 123")) << text.toStdString();
  EXPECT_FALSE(text.contains("Macelleria")) << text.toStdString();
}

TEST_F(ProcessingOutputs, ChecksRefuseBeforeAnythingIsMade) {
  // The same row goes through the chip card check and the label check, because their rules differ:
  // a castrated animal is refused only by the card, document type 6 only by the label.
  struct Case {
    const char* what;
    xbase::Assignments changes;
    double peso;
    bool no_writer;
    // Expected refusals, nullptr where that output must accept the row. The card's message is
    // matched by its start, since the missing-writer text goes on after the colon; the label's is
    // compared whole.
    const char* scale, *label;
  };
  const Case cases[] = {
      {"castrated", {{"sog_sess", std::string("C")}}, 42, false, "Sesso soggetto non valido", nullptr},
      {"no sex", {{"sog_sess", std::string(" ")}}, 42, false, "Sesso soggetto non valido", "Sesso soggetto non valido"},
      {"a ton", {}, 1000, false, "Peso di 1000,000 kg non ammesso: il massimo è 999,999 kg",
       "Peso di 1000,000 kg non ammesso: il massimo è 999,999 kg"},
      {"type 6", {{"doc_tipo", std::string("6")}}, 42, false, nullptr, "Tipo certificato errato"},
      {"no writer", {}, 42, true, "Programma di scrittura chip card non trovato: ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report::Row t = row(c.changes);
    // A copy, so that the missing writer of one case does not carry over to the others.
    ProcessingPlace place = place_;
    // Nothing creates this file in the temporary directory, so the path is well formed but leads
    // nowhere.
    if (c.no_writer) place.chip_writer = tmp_.filePath("writchip.exe");
    auto scale = chip_check(place, t, c.peso, "BU00001");
    if (c.scale) {
      ASSERT_FALSE(scale.ok());
      EXPECT_TRUE(QString::fromStdString(scale.message()).startsWith(QString::fromUtf8(c.scale)))
          << scale.message();
    } else {
      EXPECT_TRUE(scale.ok()) << scale.message();
    }
    auto label = pdf_check(place, t, "FESA", c.peso, "BU00001");
    if (c.label) {
      ASSERT_FALSE(label.ok());
      EXPECT_EQ(label.message(), c.label);
    } else {
      EXPECT_TRUE(label.ok()) << label.message();
    }
  }
  // A missing printer is already reported by the check, before production is called. The setting
  // stays on until the end of the test, so this part has to come last.
  printer_.set_no_printer(true);
  report::Row t = row();
  auto label = pdf_check(place_, t, "FESA", 42, "BU00001");
  ASSERT_FALSE(label.ok());
  EXPECT_TRUE(QString::fromStdString(label.message()).startsWith("Stampa non possibile: "));
}

TEST_F(ProcessingOutputs, TheCsvRecordItsLinesAndItsFile) {
  report::Row t = row({{"sog_razz", std::string("Razza: Chianina")}});
  auto two = csv_check(place_, t, "FESA", 25, CsvMethod::FileCsv);
  ASSERT_TRUE(two.ok()) << two.message();
  EXPECT_EQ(two->file.filename().string(), "varn_ch_brov_16-03-2026.txt");
  ASSERT_TRUE(csv_production(*two).ok());
  QStringList lines = lines_of(two->file);
  // An ordinary cut gives two identical lines, so the golden file holds just one of them.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], lines[1]);
  goldens::expect_golden(lines[0].toLatin1() + "\r\n", "csv_layout_c_record.txt");
  const QStringList f = lines[0].split(';');
  ASSERT_EQ(f.size(), 20);
  EXPECT_EQ(f[0], "       123");
  // The weight is right-aligned on six characters with two decimals and a point, unlike the comma
  // used in messages.
  EXPECT_EQ(f[5], " 25.00");
  // The SEUROP class and the fattening state joined in one field: doc_seur U and doc_ingr 3.
  EXPECT_EQ(f[13], "U3");

  // A whole animal gives four lines on the search, two on the slaughter form; every run
  // of the day appends to the same file.
  auto four = csv_check(place_, t, "ANIMALE INTERO (2 MEZZENE)", 25, CsvMethod::FileCsv);
  ASSERT_TRUE(four.ok());
  EXPECT_EQ(four->count, 4);
  ASSERT_TRUE(csv_production(*four).ok());
  // The two methods are given different wordings of the whole animal, with and without the half
  // carcasses in brackets.
  auto csv = csv_check(place_, t, "ANIMALE INTERO", 25, CsvMethod::Csv);
  ASSERT_TRUE(csv.ok());
  EXPECT_EQ(csv->count, 2);
  ASSERT_TRUE(csv_production(*csv).ok());
  // Two lines from the first run, four from the second and two from the third. The total also
  // shows that both methods pick the same file for the same row.
  EXPECT_EQ(lines_of(two->file).size(), 8);

  // The type-1 crossbreed's wording in field 16.
  report::Row cross = row();
  auto c = csv_check(place_, cross, "FESA", 25, CsvMethod::FileCsv);
  ASSERT_TRUE(c.ok());
  // The breed part of the name changes from ch to mtt for a crossbreed, so these lines would go to
  // another file than the ones above.
  EXPECT_EQ(c->file.filename().string(), "varn_mtt_brov_16-03-2026.txt");
  // Splitting all the lines at once is enough here: index 15 still lies in the first record, which
  // has 20 fields.
  EXPECT_TRUE(QString::fromLatin1(c->lines).split(';')[15] == "Tipo genetico: incrocio madre Chianina");
}

TEST_F(ProcessingOutputs, CsvFileNamesAndRefusals) {
  struct Name {
    const char* tipo, *razza, *code, *name;
  };
  // The name is built from document type, breed and slaughterhouse code. Types 1 and 6 give
  // different prefixes and type 2 none; a breed without an abbreviation, like Maremmana here,
  // leaves its place empty, hence the double underscore. Some codes have a short name, others such
  // as VR00123 appear as they are, and dots and slashes are dropped, so ../../x leaves x.
  const Name names[] = {
      {"2", "Razza: Chianina", "3900002", "_ch_brov_16-03-2026.txt"},
      {"1", "Razza: Maremmana", "4400002", "varn__gav_16-03-2026.txt"},
      {"6", "Razza: Romagnola", "VR00123", "GUNTERA_rom_VR00123_16-03-2026.txt"},
      {"1", "Razza: Marchigiana", "../../x", "varn_mar_x_16-03-2026.txt"},
  };
  for (const Name& n : names)
    EXPECT_EQ(csv_file_name(n.tipo, n.razza, n.code, QDate(2026, 3, 16)), n.name) << n.code;

  struct Refusal {
    xbase::Assignments changes;
    const char* message;
  };
  // Each case spoils a single field of the accepted row, so the message can only come from that
  // field.
  const Refusal refusals[] = {
      {{{"mat_bcee", std::string("")}}, "Bollo CEE Mattatoio non inserito"},
      {{{"doc_tani", std::string("")}}, "Inserire tipo animale"},
      {{{"doc_seur", std::string("")}}, "Inserire classificazione SEUROP"},
      {{{"doc_ingr", std::string("")}}, "Inserire stato di ingrassamento"},
      {{{"sog_sess", std::string("X")}}, "Sesso soggetto non valido"},
      {{{"sog_razz", std::string("")}}, "Razza soggetto non valida"},
  };
  for (const Refusal& r : refusals) {
    report::Row t = row(r.changes);
    auto c = csv_check(place_, t, "FESA", 25, CsvMethod::FileCsv);
    ASSERT_FALSE(c.ok()) << r.message;
    EXPECT_EQ(c.message(), r.message);
  }
  // entryList() is also empty for a directory that does not exist, so the check holds whether or
  // not a refused run has created tmpdir.
  EXPECT_TRUE(QDir(tmp_.filePath("tmpdir")).entryList(QDir::Files).isEmpty()) << "a refused run writes nothing";

  // A semicolon in a value would shift every later field.
  report::Row t = row({{"pro_ragi", std::string("ROSSI; BIANCHI")}});
  auto c = csv_check(place_, t, "FESA", 25, CsvMethod::FileCsv);
  ASSERT_TRUE(c.ok());
  // Only the first record is split; with the following ones included the count would exceed 20.
  const QStringList f = QString::fromLatin1(c->lines.left(c->lines.indexOf("\r\n"))).split(';');
  ASSERT_EQ(f.size(), 20);
  // The semicolon becomes a comma, so the value stays readable and the field count stays at 20.
  EXPECT_EQ(f[17], "ROSSI, BIANCHI");
}

TEST_F(ProcessingOutputs, SectioningLabelsCheckTheRowBeforeTheForm) {
  struct Case {
    xbase::Assignments changes;
    const char* message;  // nullptr: passes
  };
  const Case cases[] = {
      {{}, nullptr},
      {{{"sog_sess", std::string("C")}}, "Sesso soggetto non valido!"},
      {{{"sog_sess", std::string("Z")}}, "Sesso soggetto non valido"},
      {{{"doc_tipo", std::string("4")}}, "Tipo certificato errato"},
      {{{"sog_razz", std::string("Razza: Limousine")}}, "Razza soggetto non valida"},
  };
  for (const Case& c : cases) {
    report::Row t = row(c.changes);
    // check_row() is called on its own, so no form has to be scripted. The messages are compared
    // whole: the one for a castrated animal ends with an exclamation mark, the one for an unknown
    // sex does not.
    Ean128Logic logic(place_, t, "FESA", 42, [] { return true; });
    const auto st = logic.check_row();
    if (c.message) {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.message(), c.message);
    } else {
      EXPECT_TRUE(st.ok()) << st.message();
    }
  }
}

// The slaughter form's page 3 marks a processing between check() and produce(): the
// sectioning-label form is answered in check() and nothing is printed or written before
// produce().
TEST_F(ProcessingOutputs, SectioningLabelsOfPageThreeAnsweredBeforeAndPrintedAfterTheMark) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  // This object carries the form's answers from check() to produce(), as the call itself is const.
  // Both steps must therefore go through the same object.
  auto outputs = processing::program_outputs(place_.dir, place_.chip_writer, &printer_);
  const processing::OutputCall call{processing::OutputKind::Ean128, row(), "NOCE DI VITELLO", 42, {}};
  // Written by produce() together with the print, so its absence after check() shows that nothing
  // was made early.
  const QString bitmap = tmp_.filePath("CONAD1A.BMP");

  // The answer must be queued before check(), which opens the form and returns only once it is
  // closed.
  modals.expect("ean128", [](QDialog& form) { form.findChild<QPushButton*>("esci")->click(); });
  const auto left = outputs->check(call);
  ASSERT_FALSE(left.ok());
  EXPECT_EQ(left.message(), "") << "a form the user left needs no word, as in the processing search";
  EXPECT_FALSE(outputs->produce(call).ok()) << "nothing answered, nothing to print";

  modals.expect("ean128", [](QDialog& form) {
    QTest::keyClicks(form.findChild<QLineEdit*>("sez_bcee"), "IT 9 L");
    form.findChild<QPushButton*>("emissione")->click();
  });
  ASSERT_TRUE(outputs->check(call).ok());
  // No scripted answer is left over, which proves that the form was opened inside check().
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(printer_.printed().empty());
  EXPECT_FALSE(QFile::exists(bitmap));
  EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("|").toStdString();

  ASSERT_TRUE(outputs->produce(call).ok());
  ASSERT_EQ(printer_.printed().size(), 1u);
  // These labels go through a preview and the print dialog, while the PDF417 label is printed
  // directly.
  EXPECT_EQ(printer_.printed()[0].way, report::PrintWay::PreviewThenDialog);
  EXPECT_TRUE(QFile::exists(bitmap));
  EXPECT_TRUE(prompts.texts().isEmpty()) << "page 3 says what the production came to";

  // A print that fails after the mark comes back as an error for page 3 to say.
  modals.expect("ean128", [](QDialog& form) {
    QTest::keyClicks(form.findChild<QLineEdit*>("sez_bcee"), "IT 9 L");
    form.findChild<QPushButton*>("emissione")->click();
  });
  ASSERT_TRUE(outputs->check(call).ok());
  // Set after check() has passed, so the failure falls on the print made by produce().
  printer_.fail_next();
  EXPECT_FALSE(outputs->produce(call).ok());
  EXPECT_TRUE(prompts.texts().isEmpty());
}

// The labels of a processing over its widest row: every field of the search's work table
// at its width, the typed stamp at 27 characters. The PDF417 label and the sectioning
// labels in one and four copies: no word on another or in the margins, every symbol
// decoded from the page at 300 and 600 dpi.
TEST_F(ProcessingOutputs, LabelsOfAProcessingAreLegibleAndDecodeAtTheirWidest) {
  using testsupport::longest_text;
  // longest_row() fills fields for width alone, so those that the checks interpret are replaced
  // with valid values: type, sex, breed and dates. The numbers take the largest signed 32-bit
  // value, ten digits, and the breed text comes to 50 characters, 29 of wording and 21 of filler.
  auto widest = [](processing::WebVariant v) {
    report::Row r = testsupport::longest_row(processing::lavor_web_structure(v));
    r.set("doc_tipo", QStringLiteral("1"));
    r.set("doc_nume", QStringLiteral("2147483647"));
    r.set("lotto_n", QStringLiteral("2147483647"));
    r.set("sog_sess", QStringLiteral("F"));
    r.set("sog_razz", QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21));
    r.set("nas_data", QDate(2024, 3, 5));
    r.set("mat_data", QDate(2026, 3, 8));
    r.set("doc_matr", QStringLiteral("IT054990009999"));
    return r;
  };
  // Hyphen, point, slash, blank, letters and digits together, so the symbol is tried with mixed
  // characters as well as at full length.
  const QString stamp27 = QStringLiteral("IT-LAB.SEZ/NORD A1B2C3D4E5F");
  // Joins the faults into one text, so that comparing it with an empty string prints them all when
  // the test fails.
  auto faults = [](const QString& pdf, const QMarginsF& margins) {
    std::string out;
    for (const auto& f : testsupport::layout_faults(pdf, margins)) out += f + "\n";
    return out;
  };

  // PDF417: 999 kg, the most a processing's weight box takes.
  auto label = pdf_check(place_, widest(processing::WebVariant::Pdf417), longest_text(20), 999, "BU99999");
  ASSERT_TRUE(label.ok()) << label.message();
  ASSERT_TRUE(pdf_production(place_, *label).ok());
  ASSERT_EQ(printer_.printed().size(), 1u);
  EXPECT_EQ(faults(printer_.printed()[0].path, label->layout.margins_mm), "");
  for (int dpi : {300, 600}) {
    const auto found = testsupport::decode_pdf(printer_.printed()[0].path, dpi, ZXing::BarcodeFormat::PDF417);
    // The outer list has one entry per page, the inner one the symbols found on that page: one
    // page with one symbol.
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].size(), 1u) << dpi;
    // The length is passed explicitly so that the whole payload is compared, even past a zero
    // byte.
    EXPECT_EQ(QString::fromLatin1(found[0][0].bytes.data(), int(found[0][0].bytes.size())), label->text);
  }

  // Sectioning labels through the form, as the laboratory types them.
  ui::ScriptedModals modals;
  auto outputs = processing::program_outputs(place_.dir, place_.chip_writer, &printer_);
  const processing::OutputCall call{processing::OutputKind::Ean128, widest(processing::WebVariant::Ean128),
                                    longest_text(20), 999, {}};
  for (int copies : {1, 4}) {
    SCOPED_TRACE(copies);
    // Capturing by reference is fine because the handler runs inside check(), within the same turn
    // of the loop.
    modals.expect("ean128", [&](QDialog& form) {
      QLineEdit* stamp = form.findChild<QLineEdit*>("sez_bcee");
      stamp->setFocus();
      QTest::keyClicks(stamp, stamp27);
      form.findChild<QCheckBox*>("ai11")->click();
      form.findChild<QRadioButton*>(copies == 4 ? "copie_4" : "copie_1")->click();
      form.findChild<QPushButton*>("emissione")->click();
    });
    ASSERT_TRUE(outputs->check(call).ok());
    // The printer keeps all the prints of the test, starting with the PDF417 label, so only the
    // increase is checked.
    const size_t before = printer_.printed().size();
    ASSERT_TRUE(outputs->produce(call).ok());
    ASSERT_EQ(printer_.printed().size(), before + 1);
    const QString pdf = printer_.printed().back().path;
    EXPECT_EQ(faults(pdf, docm_ean128_layout(copies, {}).margins_mm), "");
    // In the first symbol 3102099900 is the weight with two decimals, 999.00 kg, and 10 introduces
    // the lot. The byte 1d closes a variable-length field; its literal is split after it because a
    // hex escape would swallow the digits that follow. In the third, 11260308 is mat_data, 8 March
    // 2026, present because ai11 is ticked; being of fixed length it needs no separator before
    // 7031.
    const std::vector<std::string> lines = {
        "01000000000000273102099900102147483647",
        "902MCGE24\x1d" "7030380" + call.row.text("mat_bcee").trimmed().toStdString(),
        "11260308" "7031380" + stamp27.toStdString(), "426380"};
    for (int dpi : {300, 600}) {
      SCOPED_TRACE(dpi);
      const auto found = testsupport::decode_pdf(pdf, dpi, ZXing::BarcodeFormat::Code128);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(testsupport::unlike(found[0], lines, copies), "");
    }
  }
}

// The processing search's prints over the widest row of its work table: the certificate,
// the accompanying document and the traceability document of a declassed processing.
TEST_F(ProcessingOutputs, PrintsOfAProcessingAreLegibleAtTheirWidest) {
  // No field is replaced here, unlike in the label test: the layouts are rendered directly,
  // without the checks that refuse an invalid sex or breed.
  const report::Row row = testsupport::longest_row(processing::lavor_web_structure(processing::WebVariant::Stampa));
  const QStringList header = {row.text("cons_r1"), row.text("cons_r2"), row.text("cons_r3"),
                              row.text("cons_r4"), row.text("ente_r1"), row.text("ente_r2")};
  const std::vector<std::pair<const char*, report::Layout>> layouts = {
      {"varn", documents::varn_layout(header)},
      {"documento_di_accompagnamento", documents::accompagnamento_layout(header)},
      {"documento_di_tracciabilita", processing::documento_di_tracciabilita_layout()}};
  for (const auto& [name, layout] : layouts) {
    SCOPED_TRACE(name);
    const QString pdf = tmp_.filePath(QString::fromLatin1(name) + ".pdf");
    ASSERT_TRUE(report::to_pdf(layout, {row}, pdf).ok());
    const auto pages = testsupport::pdf_words(pdf);
    // Even with every field at its full width each document must stay on a single page.
    ASSERT_EQ(pages.size(), 1u);
    for (const auto& f : testsupport::layout_faults(pages, layout.margins_mm)) ADD_FAILURE() << f;
    // The fault search looks at words that are on the page, so a value cut short could pass it;
    // here each value must be found entire, the heading lines included.
    for (const char* f : {"cons_r1", "cons_r4", "ente_r2", "doc_matr", "sog_razz", "pro_indic", "mat_ragi",
                          "mat_bcee", "des_ragi", "lab_ragi", "lab_bcee", "lab_resp"})
      EXPECT_TRUE(testsupport::shows_whole(pages, row.text(f).trimmed())) << f;
  }
}

}  // namespace
}  // namespace emission
