// The output programs of a document's parts against the simulated service: what they
// print (read back from the PDF, symbols decoded), write and store, and the Registra
// calls they make; a print that did not happen stores nothing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../support/barcode_decode.h"
#include "emission/cutting_document.h"
#include "emission/docmberkel_bo.h"
#include "emission/docmca2.h"
#include "emission/docmca3_logic.h"
#include "emission/docmpdf1.h"
#include "emission/pdf417_label.h"
#include "emission/processing_outputs.h"
#include "emission/sezion_conad.h"
#include "emission_fixture.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"

namespace emission {
namespace {

using testing::EmissionFixture;
using testsupport::named_child;

// Adds to the fixture a print runner that leaves its pages as PDF files in the test's folder,
// scripted dialogs, and one shop whose equipment code "03" proposes the PDF417 label.
class OutputsTest : public EmissionFixture {
 protected:
  void SetUp() override {
    EmissionFixture::SetUp();
    // Needs the temporary folder of the base fixture, so the base SetUp runs first and TearDown
    // releases things in the opposite order.
    printer_ = std::make_unique<report::PdfPrintRunner>(tmp_.path());
    modals_ = std::make_unique<ui::ScriptedModals>();
    add_shop("BU00001", "MACELLERIA UNO", "03");
  }
  void TearDown() override {
    modals_.reset();
    printer_.reset();
    EmissionFixture::TearDown();
  }
  // Two halves of 200 kg for one shop, yields 0 and 60: 160 + 120 kg.
  void two_halves(int nume = 150) {
    // A yield of 0 counts as 80 percent: 200 x 0.80 = 160 and 200 x 0.60 = 120. The outputs that
    // carry the reduced weight write the sum, 280 kg, in thousandths as 280000.
    add_document(nume, {{"MS", {"BU00001", 200, 0, ""}}, {"MD", {"BU00001", 200, 60, ""}}});
  }
  // The card-number dialog `dialog` answered with `number` typed key by key and "OK".
  void answer_card(const QString& dialog, const QString& number) {
    // The number is captured by value because the handler runs later, when the program opens the
    // dialog, and by then the caller's temporary string is gone.
    modals_->expect(dialog, [number](QDialog& d) {
      QLineEdit* box = named_child<QLineEdit>(d, "cchip");
      box->setFocus();
      QTest::keyClicks(box, number);
      QTest::mouseClick(named_child<QPushButton>(d, "ok"), Qt::LeftButton);
    });
  }
  // The message dialog's texts (the form `messaggio` runs through the modal seam).
  QStringList messages() const { return msg_texts_; }
  // The handler belongs to the present modals_ object, so a test that replaces that object must
  // call this again. Rejecting the dialog lets the program continue.
  void record_messages() {
    modals_->on("messaggio", [this](QDialog& d) {
      if (auto* l = d.findChild<QLabel*>("testo")) msg_texts_ << l->text();
      d.reject();
    });
  }

  // The value at `address` of the card the writer was last given (its copy of input.dat).
  QByteArray card_value(int address) const {
    // Each line of the card is an address padded to four characters followed by the value, as in
    // "479 280000". The blank in the padding keeps one address from matching a longer one that
    // starts with the same digits. A missing file or line gives a bracketed text, so a failed
    // comparison shows which of the two it was.
    QFile card(tmp_.filePath("writchip-card.dat"));
    if (!card.open(QIODevice::ReadOnly)) return "(no card)";
    const QByteArray prefix = QByteArray::number(address).leftJustified(4, ' ');
    for (QByteArray line : card.readAll().split('\n')) {
      // Splitting at LF leaves the CR of a CR LF line end on the line. It is dropped so that
      // values compare without it, while trailing blanks, which belong to the value, are kept.
      line.chop(line.endsWith('\r') ? 1 : 0);
      if (line.startsWith(prefix)) return line.mid(4);
    }
    return "(no line)";
  }

  std::unique_ptr<report::PdfPrintRunner> printer_;
  std::unique_ptr<ui::ScriptedModals> modals_;
  QStringList msg_texts_;
};

// Follows one label for two halves from the print to the service: the symbol is decoded from the
// page, then the local titles, the Registra calls and the service's own titles are compared.
TEST_F(OutputsTest, Pdf417LabelPrintsTheLabelTextAndOnlyThenStoresPdf) {
  two_halves();
  e_.sectioning = {false, {}};
  // Straight to the default printer: no preview or dialog is shown, so there is nothing a
  // person could close (a cancel waiting for one is not taken).
  printer_->cancel_next();
  ASSERT_EQ(docmpdf1(e_, "MSMD"), 1);
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::Direct);
  const QImage page = testsupport::rasterise_pdf(printer_->printed()[0].path, 600);
  ASSERT_FALSE(page.isNull());
  const auto d = testsupport::decode(page, ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  // The fields are read at fixed positions below, so the test stops here if the text does not have
  // its full length.
  ASSERT_EQ(d.bytes.size(), 636u);
  // Latin-1 gives one character for each byte, so positions in the string are byte positions in
  // the symbol.
  const QString text = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  // The document number is padded with blanks here, to ten characters, but with zeros to twelve in
  // the field at 610. Both are followed by the group "MSMD".
  EXPECT_EQ(text.mid(108, 27), QStringLiteral("Doc.N.       150/MSMD").leftJustified(27));
  EXPECT_EQ(text.mid(589, 7), "BU00001");
  // The reduced weights of the two halves, 160 + 120 = 280 kg, in thousandths of a kilo.
  EXPECT_EQ(text.mid(604, 6), "280000");
  EXPECT_EQ(text.mid(610, 16), "000000000150MSMD");
  EXPECT_TRUE(QFile::exists(tmp_.filePath("ITMAC03.BMP")));
  EXPECT_TRUE(testsupport::pdf_text(printer_->printed()[0].path).contains("MACELLERIA UNO"));
  EXPECT_EQ(title("MS"), "PDF");
  EXPECT_EQ(title("MD"), "PDF");
  // The label is printed once for the group, but each of its parts is registered by a call of its
  // own.
  EXPECT_EQ(registra_calls(), QStringList({"MS=PDF", "MD=PDF"}));
  EXPECT_EQ(service_titles(), QStringList({"MS=PDF", "MD=PDF"}));
  // back() on an empty list is undefined, so the test has to stop here if nothing was prompted.
  ASSERT_FALSE(prompts_->prompts().empty());
  EXPECT_EQ(prompts_->prompts().back(),
            ui::Prompt("Stampa PDF Completata", ui::Icon::Information, "Emissione certificazione"));
}

// Tries two ways for a print not to happen: the next print fails, and then no printer exists. Both
// must answer 0, leave the titles empty and make no Registra call.
TEST_F(OutputsTest, APrintThatDidNotHappenStoresAndRegistersNothing) {
  two_halves();
  printer_->fail_next();
  EXPECT_EQ(docmpdf1(e_, "MSMD"), 0);
  // Exactly one prompt, the reason for the failure, so no message of completion followed it.
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompts_->prompts()[0].text.startsWith("Stampa non eseguita: "));
  printer_->set_no_printer(true);
  EXPECT_EQ(docmpdf1(e_, "MSMD"), 0);
  EXPECT_EQ(title("MS"), "");
  EXPECT_EQ(title("MD"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
  // Covers the prompts of both attempts, since the list was not cleared between them.
  for (const auto& p : prompts_->prompts()) EXPECT_FALSE(p.text.contains("Completata"));
}

// The sex is read from the animal's row, so the row is changed after the document was added. The
// label must be refused with a message while there is still nothing printed or registered.
TEST_F(OutputsTest, Pdf417LabelRefusesASexItDoesNotKnowBeforeAnyPrint) {
  two_halves();
  record_messages();
  ASSERT_TRUE(animal_->replace("sog_sess", std::string("X")).ok());
  EXPECT_EQ(docmpdf1(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Sesso soggetto non valido"}));
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_TRUE(registra_calls().isEmpty());
}

// Runs the program three times on one file. Each run takes a lot number, even the cancelled one,
// so the file ends up with lots 01 and 03.
TEST_F(OutputsTest, BackOfficeFileCountsLotsAsksWithNoAsDefaultAndStoresBerkel) {
  add_shop("BU00002", "MACELLERIA DUE", "10");
  add_document(151, {{"MS", {"BU00002", 123, 0, ""}}});
  record_messages();
  ASSERT_EQ(docmberkel_bo(e_, "MS"), 1);
  const QString file = tmp_.filePath("tmpdir/BERKEL_BU00002.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray first = f.readAll();
  // Closed so that the same QFile can be opened again at the end, when the file has grown.
  f.close();
  EXPECT_TRUE(first.startsWith("|01|,"));
  EXPECT_TRUE(first.endsWith("\r\n"));
  EXPECT_EQ(title("MS"), "BERKEL");
  EXPECT_EQ(registra_calls(), QStringList({"MS=BERKEL"}));
  EXPECT_EQ(messages(), QStringList({"Scrittura file Completata sul file: tmpdir/BERKEL_BU00002.txt"}));

  // Again: the file exists. Cancel writes nothing and stores nothing; the counter moved.
  ASSERT_TRUE(ctx_.tables.docma->replace("ms_chip", std::string()).ok());
  // Answers the question about the existing file that the next run asks. Later no answer is
  // queued, and the prompt's default, No, applies.
  prompts_->queue(ui::Answer::Cancel);
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 0);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("Il file per il punto vendita esiste già.\nCancella il file ?", ui::Icon::Question,
                       {}, ui::Buttons::YesNoCancel, ui::Answer::No));
  // The title was emptied before the cancelled run, so an empty title here means that this run
  // stored none.
  EXPECT_EQ(title("MS"), "");
  // The default answer (No) appends the third lot to the file.
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 1);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The text ends with a line end, so splitting two records at LF gives three pieces, the last of
  // them empty.
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_EQ(lines.size(), 3);  // two records and the empty text after the last line end
  EXPECT_TRUE(lines[1].startsWith("|03|,"));
}

// A "|" is blanked only in the back-office file, whose fields stand between "|"; CR and LF
// are blanked in every record that is one line: the back-office record, the retailer CSV
// record and the text a PDF417 symbol carries (which a scanner sends on as typed keys).
TEST_F(OutputsTest, OnlyTheBackOfficeFileBlanksABarAndNoLineEndSplitsARecord) {
  // One animal whose texts hold a bar, a CR LF and a lone LF is sent through three outputs, and
  // each result is read back to see which characters were turned into blanks.
  add_shop("BU00002", "MACELLERIA DUE", "10");
  add_document(158, {{"MS", {"BU00002", 100, 0, ""}}});
  ASSERT_TRUE(animal_->replace({{"pro_ragi", std::string("AZ | COLLE\r\nSUD")},
                                {"pro_indic", std::string("VIA|NUOVA\n3")}}).ok());
  record_messages();

  // The label, read back from the symbol on the printed page.
  ASSERT_EQ(docmpdf1(e_, "MS"), 1);
  ASSERT_EQ(printer_->printed().size(), 1u);
  const auto d = testsupport::decode(testsupport::rasterise_pdf(printer_->printed()[0].path, 600),
                                     ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  const QString label = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  ASSERT_EQ(label.size(), 636);
  // CR and LF each become one blank, so "COLLE", CR LF, "SUD" shows two blanks between the words
  // and the length of the text does not change.
  EXPECT_EQ(label.mid(335, 50), QStringLiteral("Allevato da :AZ | COLLE  SUD").leftJustified(50));
  // The address is indented by 13 blanks, the length of "Allevato da :", so it stands under the
  // farm's name.
  EXPECT_EQ(label.mid(385, 50), (QString(13, u' ') + QStringLiteral("VIA|NUOVA 3")).leftJustified(50));
  EXPECT_FALSE(label.contains(u'\r') || label.contains(u'\n'));

  // The back-office file: one record on one line, 15 fields between 30 bars.
  ASSERT_TRUE(ctx_.tables.docma->replace("ms_chip", std::string()).ok());
  ASSERT_EQ(docmberkel_bo(e_, "MS"), 1);
  QFile f(tmp_.filePath("tmpdir/BERKEL_BU00002.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray record = f.readAll();
  // The stored texts hold two LF and one CR of their own. A count of one each shows that only the
  // line end of the record is left.
  EXPECT_EQ(record.count('\n'), 1);
  EXPECT_EQ(record.count('\r'), 1);
  EXPECT_TRUE(record.endsWith("|\r\n"));
  // Each of the 15 fields stands between its own pair of bars, which makes 30. The bars in the
  // farm's name and address would raise the count if they were kept.
  EXPECT_EQ(record.count('|'), 30);
  // With a pair of bars round each field, splitting puts field n at index 2n - 1, so field 9 is at
  // 17. The 27 stored characters are centred in 35 with 4 blanks on each side. value() gives an
  // empty text for a missing index, so a short record fails the comparison instead of crashing.
  const QList<QByteArray> between = record.split('|');
  // Field 9, the farm's address as stored (27 characters) centred in 35.
  EXPECT_EQ(between.value(2 * 9 - 1), "    " + QByteArray("VIA NUOVA 3").leftJustified(27, ' ') + "    ");

  // The retailer CSV record of the same animal: "|" kept, the line ends only at its end.
  report::Row row;
  // The CSV functions take a row of report fields and not the tables, so the same animal is
  // written out here, with the same bar and line ends in its texts.
  for (const auto& [field, value] :
       {std::pair{"doc_nume", "       158"}, {"doc_tipo", "1"}, {"mat_nume", "77"},
        {"doc_matr", "IT0011223344"}, {"mat_bcee", "IT 1234 CE"}, {"mat_prov", "AB"},
        {"mat_codi", "12345"}, {"doc_tani", "A"}, {"doc_seur", "U"}, {"doc_ingr", "3"},
        {"sog_sess", "M"}, {"sog_razz", "Razza: Chianina"}, {"pro_prov", "ZV"}, {"pro_codi", "00022"},
        {"pro_ragi", "AZ | COLLE\r\nSUD"}, {"pro_cap", "06059"}, {"pro_indic", "VIA|NUOVA\n3"}})
    row.set(QString::fromLatin1(field), QString::fromLatin1(value));
  // The two dates are set apart from the list because the row takes them as dates, while the
  // values in the list are text.
  row.set("mat_data", QDate(2026, 12, 19));
  row.set("nas_data", QDate(2024, 3, 5));
  ProcessingPlace place;
  place.dir = tmp_.path().toStdString();
  auto csv = csv_check(place, row, "FESA", 25, CsvMethod::FileCsv);
  // The result may be dereferenced only when it is ok, so a refused record ends the test here with
  // its message.
  ASSERT_TRUE(csv.ok()) << csv.message();
  ASSERT_TRUE(csv_production(*csv).ok());
  QFile file(QString::fromStdString(csv->file.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray lines = file.readAll();
  // Line ends kept from the two texts would raise these counts to 4 LF and 3 CR.
  EXPECT_EQ(lines.count('\n'), 2);
  EXPECT_EQ(lines.count('\r'), 2);
  // Only the first line, up to its CR LF, is split into fields. It must have 20 of them before
  // fields 17 and 19 can be read.
  const QList<QByteArray> fields = lines.left(lines.indexOf("\r\n")).split(';');
  ASSERT_EQ(fields.size(), 20);
  EXPECT_EQ(fields[17], "AZ | COLLE  SUD");
  // The address is padded to 27 characters, whereas the farm's name in field 17 ends with its last
  // letter.
  EXPECT_EQ(fields[19], QByteArray("VIA|NUOVA 3").leftJustified(27, ' '));
}

// The breed is emptied in the animal's row. The program must say so and answer 0 before it creates
// the shop's file or registers a title.
TEST_F(OutputsTest, BackOfficeFileSaysWhyItWritesNothingForAnEmptyBreed) {
  add_shop("BU00002", "MACELLERIA DUE", "10");
  add_document(152, {{"MS", {"BU00002", 123, 0, ""}}});
  record_messages();
  ASSERT_TRUE(animal_->replace("sog_razz", std::string()).ok());
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Razza soggetto non valida"}));
  EXPECT_FALSE(QFile::exists(tmp_.filePath("tmpdir/BERKEL_BU00002.txt")));
  EXPECT_TRUE(registra_calls().isEmpty());
}

// Opens the sectioning dialog twice for the same group. Leaving it marks nothing; the second time
// an empty stamp is refused, a typed one is taken, and the titles follow the print.
TEST_F(OutputsTest, SectioningLabelsStoreConadOnlyAfterTheLabelsPrinted) {
  add_shop("BU00003", "CONAD UNO", "13");
  add_document(153, {{"AS", {"BU00003", 100, 0, ""}}, {"LS", {"BU00003", 80, 0, ""}},
                     {"PS", {"BU00003", 90, 0, ""}}});
  // First time the controller leaves with "Esci": nothing is marked.
  modals_->expect("sezion_conad", [](QDialog& d) {
    // No yield is given, so the dialog proposes 80 percent of each weight: 100 gives 80.00 and 80
    // gives 64.00. A part outside the group, such as MS, shows 0.00.
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_as")->text(), "80.00");
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_ls")->text(), "64.00");
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_ms")->text(), "0.00");
    EXPECT_EQ(named_child<QComboBox>(d, "gtid")->currentText(), "CHIANINA M VARN");
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  // The program answers 1 although the controller left without printing. The result alone does not
  // tell whether labels exist, so the calls and titles are checked as well.
  EXPECT_EQ(docm_conad(e_, "ASLSPS"), 1);
  EXPECT_TRUE(registra_calls().isEmpty());
  EXPECT_EQ(title("AS"), "");
  // Then an empty stamp is refused, "0" typed, the label printed.
  modals_->expect("sezion_conad", [](QDialog& d) {
    // The first click comes with the stamp still empty and brings the Stop prompt checked below.
    // The dialog stays open, so the same handler can type "0" and click again.
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    QLineEdit* bollo = named_child<QLineEdit>(d, "sez_bcee");
    bollo->setFocus();
    QTest::keyClick(bollo, Qt::Key_0);
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
  });
  EXPECT_EQ(docm_conad(e_, "ASLSPS"), 1);
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::PreviewThenDialog);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("Inserire il Bollo CEE del Laboratorio di Sezionamento\nSe non si è abilitati inserire '0'",
                       ui::Icon::Stop, "Attenzione"));
  // The parts are registered one by one in the order AS, LS, PS, after the single print of the
  // group.
  EXPECT_EQ(registra_calls(), QStringList({"AS=CONAD", "LS=CONAD", "PS=CONAD"}));
  EXPECT_EQ(title("PS"), "CONAD");
  for (const char* bmp : {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"})
    EXPECT_TRUE(QFile::exists(tmp_.filePath(bmp))) << bmp;
  const QString text = testsupport::pdf_text(printer_->printed()[0].path);
  // In GS1 notation 3102 is a net weight in kilos with two decimals and 10 is the lot. The weights
  // 80 + 64 + 72 make 216.00, written 021600, and the lot is document number 153 padded with zeros
  // to ten digits.
  EXPECT_TRUE(text.contains("(3102)021600(10)0000000153")) << text.toStdString();
  // Identifier 7031 carries a processor's approval number after a three-digit country code: 380
  // for Italy, then the "0" typed as the stamp.
  EXPECT_TRUE(text.contains("(7031)3800")) << text.toStdString();
  const QImage page = testsupport::rasterise_pdf(printer_->printed()[0].path, 300);
  const auto d = testsupport::decode(page, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(d.ok);
  // "]C1" is the identifier of a Code 128 symbol that follows the GS1 rules. A plain Code 128
  // symbol with the same digits would not give it.
  EXPECT_EQ(d.symbology_id, "]C1");
}

// Two refusals in one opening of the dialog: first the stamp, then, with a good stamp, the article
// that was not chosen. Nothing is printed or stored.
TEST_F(OutputsTest, SectioningLabelsRefuseATypedStampWithBracketsAndAMissingArticle) {
  add_shop("BU00003", "CONAD UNO", "13");
  add_document(157, {{"MD", {"BU00003", 100, 0, ""}}}, "2");
  ASSERT_TRUE(animal_->replace("sog_razz", std::string("Razza: Maremmana")).ok());
  record_messages();
  modals_->expect("sezion_conad", [](QDialog& d) {
    EXPECT_EQ(named_child<QComboBox>(d, "gtid")->currentIndex(), -1);  // type "2": no Maremmana
    QLineEdit* bollo = named_child<QLineEdit>(d, "sez_bcee");
    bollo->setFocus();
    // Round brackets mark the application identifiers in the label's text, as in "(10)", so a
    // stamp that contains them is not accepted.
    QTest::keyClicks(bollo, "IT(01)9");
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    // What the refusal names as accepted is accepted: blank, "-", "." and "/".
    bollo->selectAll();
    QTest::keyClick(bollo, Qt::Key_Backspace);
    QTest::keyClicks(bollo, "IT 9-1.2/A");
    // This stamp passes, so the click gets as far as the missing article. That is why a single
    // stamp message and a single article prompt are expected below.
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());  // the form stays open for another try
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  // As when leaving with "esci" after no error, the answer is 1 even though no label was printed.
  EXPECT_EQ(docm_conad(e_, "MD"), 1);
  EXPECT_EQ(messages(), QStringList({"Bollo CEE del Laboratorio di Sezionamento non valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al massimo 27 caratteri)"}));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0], ui::Prompt("Inserire l'articolo", ui::Icon::Question));
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_EQ(title("MD"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
}

// The first dialog is left without a number, which brings a message and a second dialog. The
// number given there ends up in the prompt, in both titles and in the Registra calls.
TEST_F(OutputsTest, ScaleCardAsksTheNumberUntilOneIsGivenAndStoresItAfterTheWriter) {
  two_halves();
  // The simulated writer program takes the place of the real one, so no card device is needed.
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  modals_->expect("docmca2a", [](QDialog& d) {
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  modals_->expect("docmca2a", [](QDialog& d) {
    QLineEdit* box = named_child<QLineEdit>(d, "cchip");
    box->setFocus();
    QTest::keyClicks(box, "ab12cd34x");
    // The nine typed characters are turned into capitals and the ninth is not taken, because the
    // box holds eight.
    EXPECT_EQ(box->text(), "AB12CD34");
    QTest::mouseClick(named_child<QPushButton>(d, "ok"), Qt::LeftButton);
  });
  ASSERT_EQ(docmca2a(e_, "MSMD"), 1);
  // Both queued dialogs were used, so the program did ask a second time.
  EXPECT_EQ(modals_->pending(), 0);
  EXPECT_EQ(messages(), QStringList({"Inserire il Numero della chip card", "Scrittura chip card Completata "}));
  EXPECT_EQ(prompts_->prompts()[0], ui::Prompt("Inserire chip card N. AB12CD34"));
  QFile card(tmp_.filePath("input.dat"));
  ASSERT_TRUE(card.open(QIODevice::ReadOnly));
  // Address 479 holds the reduced weight of the group, 280 kg in thousandths.
  EXPECT_TRUE(card.readAll().contains("479 280000\r\n"));
  EXPECT_EQ(title("MS"), "AB12CD34");
  EXPECT_EQ(registra_calls(), QStringList({"MS=AB12CD34", "MD=AB12CD34"}));
}

// The card number is given and the writer is started, but it reports a failure. The number must
// then not be stored as a title, since no card carries the data.
TEST_F(OutputsTest, ACardTheWriterRefusesStoresNothing) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  QFile mode(tmp_.filePath("writchip-sim.mode"));
  ASSERT_TRUE(mode.open(QIODevice::WriteOnly));
  // The simulated writer takes its behaviour from this file, so it has to be written and closed
  // before the program runs.
  mode.write("0001\n");
  mode.close();
  answer_card("docmca2b", "LAB1");
  EXPECT_EQ(docmca2b(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Errore in fase di scrittura chip card"}));
  EXPECT_EQ(title("MS"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
}

// The document names no laboratory. The card is written all the same, with blanks in that field,
// and its number becomes the title of both halves.
TEST_F(OutputsTest, LaboratoryCardOfADocumentWithoutLaboratoryCarriesBlanksAndStoresTheNumber) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  modals_->expect("docmca2b", [](QDialog& d) {
    QLineEdit* box = named_child<QLineEdit>(d, "cchip");
    box->setFocus();
    QTest::keyClicks(box, "L7");
    // Return in the number box confirms the dialog just as a click on "ok" does.
    QTest::keyClick(box, Qt::Key_Return);
  });
  ASSERT_EQ(docmca2b(e_, "MSMD"), 1);
  QFile card(tmp_.filePath("writchip-card.dat"));  // what the writer was given
  ASSERT_TRUE(card.open(QIODevice::ReadOnly));
  const QByteArray bytes = card.readAll();
  // The field at 416 runs up to the next address, 423, so it holds seven blanks. The eighth blank
  // after "416" belongs to the four-character address.
  EXPECT_TRUE(bytes.contains("\r\n416        \r\n423 280000\r\n")) << bytes.toStdString();
  EXPECT_EQ(title("MS"), "L7");
  EXPECT_EQ(registra_calls(), QStringList({"MS=L7", "MD=L7"}));
}

// The weight is known before the card: the controller is neither asked for a card number
// nor told to put a card in for a group the card cannot carry.
TEST_F(OutputsTest, AGroupOfAThousandKilosIsRefusedBeforeAnyCard) {
  // With a yield of 100 the weights are not reduced: 600 + 400 = 1000 kg, just above the largest
  // weight a card takes, 999,999 kg.
  add_document(156, {{"MS", {"BU00001", 600, 100, ""}}, {"MD", {"BU00001", 400, 100, ""}}});
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  // The scale card and the laboratory card must behave alike here, so both programs run through
  // the same checks.
  for (const auto& [dialog, program] : {std::pair{"docmca2a", &docmca2a}, std::pair{"docmca2b", &docmca2b}}) {
    SCOPED_TRACE(dialog);
    modals_.reset();  // a fresh seam for each program, installed after the last one went
    modals_ = std::make_unique<ui::ScriptedModals>();
    // The message handler went with the old modals_ object and has to be set again on the new one,
    // and the texts of the first program are cleared.
    record_messages();
    msg_texts_.clear();
    prompts_->clear();
    answer_card(dialog, "C1");  // waits unused: no card is asked for
    EXPECT_EQ(program(e_, "MSMD"), 0);
    // The answer prepared for the card number is still waiting, which shows that the dialog did
    // not open.
    EXPECT_EQ(modals_->pending(), 1);
    EXPECT_FALSE(modals_->runs().contains(dialog));
    EXPECT_TRUE(prompts_->prompts().empty()) << prompts_->texts().join("|").toStdString();
    EXPECT_EQ(messages(), QStringList({"Peso di 1000,000 kg non ammesso: il massimo è 999,999 kg"}));
    // The file for the writer does not exist either, so the refusal comes before any card data is
    // written.
    EXPECT_FALSE(QFile::exists(tmp_.filePath("input.dat")));
    EXPECT_EQ(title("MS"), "");
    EXPECT_TRUE(registra_calls().isEmpty());
  }
}

// The cutting document is ticked in two runs of the emission logic. It follows the label that
// succeeded and is left out when the output before it answers 0.
TEST_F(OutputsTest, TheCuttingDocumentFollowsALabelThatPrintedButNotACardThatFailed) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  {
    Docmca3Logic logic(e_, "MSMD", "BU", "00001", default_outputs());
    ASSERT_TRUE(logic.open());
    // open() proposes the option from the shop's equipment code, so the first run needs no
    // set_option.
    EXPECT_EQ(logic.tipo_emi(), 3);  // the shop's system "03"
    logic.set_documento_sez(true);
    logic.ok();
    EXPECT_EQ(logic.err(), 1);
  }
  // Two prints, and their order matters: the label comes first and the cutting document after it.
  ASSERT_EQ(printer_->printed().size(), 2u);
  EXPECT_EQ(printer_->printed()[0].title, "Etichetta PDF417");
  EXPECT_EQ(printer_->printed()[1].title, "Documento di sezionamento");

  QFile mode(tmp_.filePath("writchip-sim.mode"));
  ASSERT_TRUE(mode.open(QIODevice::WriteOnly));
  // Makes the simulated writer crash instead of reporting an error. The message to the controller
  // is the same as for a refused card.
  mode.write("crash\n");
  mode.close();
  record_messages();
  answer_card("docmca2a", "C9");
  // Both halves carry "PDF" from the first run, so open() asks once for each of them and needs two
  // answers.
  prompts_->queue(ui::Answer::Yes);  // "Nuova Emissione?" for MS
  prompts_->queue(ui::Answer::Yes);  // and for MD
  Docmca3Logic logic(e_, "MSMD", "BU", "00001", default_outputs());
  ASSERT_TRUE(logic.open());
  // Set after open(), which would otherwise leave the shop's proposed option 3 in force. Option 1
  // is the scale card.
  logic.set_option(1);
  logic.set_documento_sez(true);
  logic.ok();
  EXPECT_EQ(logic.err(), 0);
  EXPECT_EQ(messages(), QStringList({"Errore in fase di scrittura chip card"}));
  // Still the two prints of the first run, so no cutting document followed the failed card.
  EXPECT_EQ(printer_->printed().size(), 2u);
  // The failed emission leaves the earlier title as it was and does not empty it.
  EXPECT_EQ(title("MS"), "PDF");
}

// The document shows the stored weights, 200 + 150 = 350.00 kg, without applying the yield of 60
// that the second half has. It is only a print: no Registra call is made.
TEST_F(OutputsTest, CuttingDocumentTakesTheAnimalFarmAndSlaughterhouseFromTheRun) {
  add_document(154, {{"MS", {"BU00001", 200, 0, ""}}, {"MD", {"BU00001", 150, 60, ""}}});
  ASSERT_EQ(documento_di_sezionamento(e_, "MSMD"), 1);
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::PreviewThenDialog);
  const QString text = testsupport::pdf_text(printer_->printed()[0].path);
  for (const char* expected : {"DOCUMENTO DI SEZIONAMENTO", "154", "MSMD", "IT0011223344",
                               "Razza: Chianina", "Maschio", "350.00 kg", "ALLEVAMENTO PIANA",
                               "MATTATOIO DI VALLE", "MACELLERIA UNO"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
  EXPECT_TRUE(registra_calls().isEmpty());
}

// The first run stops at a recipient that is not in the register. The second has a known recipient
// but an unknown slaughterhouse province, so it gets as far as the next refusal.
TEST_F(OutputsTest, CuttingDocumentStopsOnWhatItCannotFind) {
  record_messages();
  add_document(155, {{"MS", {"BU09999", 200, 0, ""}}});
  EXPECT_EQ(documento_di_sezionamento(e_, "MS"), 0);
  ASSERT_TRUE(ctx_.tables.docma->replace({{"ms_prov", std::string("BU")}, {"ms_codi", std::string("00001")},
                                          {"mat_prov", std::string("ZZ")}}).ok());
  EXPECT_EQ(documento_di_sezionamento(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Punto vendita non trovato", "Mattatoio ZZ.12345 non trovato"}));
  EXPECT_TRUE(printer_->printed().empty());
}


// The cards of a document's parts take the slaughterhouse's short name and address line
// from the login (dove_ragic, dove_indic), its stamp (dove_bcee) with the cutting wording,
// and the emission form's "Bollo CEE".
TEST_F(OutputsTest, CardsOfAGroupTakeTheSlaughterhouseFromTheLogin) {
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  // If the two names were equal, the checks below could not show which of them the card took, so
  // the test stops when they are.
  ASSERT_NE(ctx_.login.dove_ragi, ctx_.login.dove_ragic);  // the run tells the two apart
  // Each case names a program, its dialog, the sectioning data and the card fields to compare by
  // address. With the cutting wording, the fields at 356 and 383 carry the two stamps in place of
  // the slaughterhouse's name and address.
  struct Case {
    const char* what;
    int (*program)(Emission&, const QString&);
    const char* dialog;
    Sectioning sectioning;
    std::vector<std::pair<int, QByteArray>> fields;
  } cases[] = {
      {"scale card", &docmca2a, "docmca2a", {false, {}},
       {{356, QByteArray("Mac.Da :MATT. VALLE").leftJustified(27, ' ')},
        {383, QByteArray("VIA DEL MACELLO 1").leftJustified(27, ' ')},
        {768, "IT 1234 CE"}}},
      {"scale card, cutting wording", &docmca2a, "docmca2a", {true, QStringLiteral("IT 55 L")},
       {{356, QByteArray("Mac. in ITALIA IT 1234 CE").leftJustified(27, ' ')},
        {383, QByteArray("Sez. in ITALIA IT 55 L").leftJustified(27, ' ')}}},
      {"laboratory card", &docmca2b, "docmca2b", {false, {}},
       {{280, QByteArray("MATT. VALLE").leftJustified(27, ' ')},
        {307, QByteArray("VIA DEL MACELLO 1").leftJustified(27, ' ')},
        {334, "IT 1234 CE"}}},
  };
  int nume = 170;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    add_document(nume++, {{"MS", {"BU00001", 200, 0, ""}}});
    e_.sectioning = c.sectioning;
    answer_card(c.dialog, "C1");
    ASSERT_EQ(c.program(e_, "MS"), 1);
    // Only the listed addresses are compared. The address is printed with a failure because
    // several fields share this line.
    for (const auto& [address, value] : c.fields) EXPECT_EQ(card_value(address), value) << address;
  }
}

// The refusals of the cutting document and of the two cards: each says why, and nothing is
// printed, written, stored or registered.
TEST_F(OutputsTest, CuttingDocumentAndCardsRefuseWhatTheyCannotCarry) {
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  // The message differs by case, but the other results must not: an answer of 0, no print, no card
  // given to the writer, an empty title and no Registra call.
  struct Case {
    const char* what;
    int (*program)(Emission&, const QString&);
    const char* dialog;  // the card-number dialog the program asks first, or null
    const char* tipo;
    const char* sex;
    bool no_animal;
    const char* message;
  } cases[] = {
      {"cutting, no animal", &documento_di_sezionamento, nullptr, "1", "M", true,
       "Soggetto non presente in archivio animali"},
      {"cutting, type 5", &documento_di_sezionamento, nullptr, "5", "M", false, "Tipo certificato errato"},
      {"cutting, sex X", &documento_di_sezionamento, nullptr, "1", "X", false, "Sesso soggetto non valido"},
      {"scale card, type 6", &docmca2a, "docmca2a", "6", "M", false, "Tipo certificato errato"},
      {"scale card, sex X", &docmca2a, "docmca2a", "1", "X", false, "Sesso soggetto non valido"},
      {"laboratory card, type 6", &docmca2b, "docmca2b", "6", "M", false, "Tipo certificato errato"},
  };
  int nume = 180;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modals_.reset();
    modals_ = std::make_unique<ui::ScriptedModals>();
    msg_texts_.clear();
    record_messages();
    add_document(nume++, {{"MS", {"BU00001", 200, 0, ""}}}, QString::fromLatin1(c.tipo));
    ASSERT_TRUE(animal_->replace("sog_sess", std::string(c.sex)).ok());
    // A null table stands for a document whose animal is not on file. It is set again for each
    // case, so the null of the first one does not carry over.
    e_.anima_dati = c.no_animal ? nullptr : &*animal_;
    // A card left by an earlier case would spoil the check that the writer was given nothing, so
    // it is removed first.
    QFile::remove(tmp_.filePath("writchip-card.dat"));
    if (c.dialog) answer_card(c.dialog, "C1");
    EXPECT_EQ(c.program(e_, "MS"), 0);
    // For the cards the dialog was used: type and sex are refused after the number is asked,
    // unlike the weight of a group, which is refused before it.
    EXPECT_EQ(modals_->pending(), 0);
    QStringList want;
    // The cards also get as far as the prompt to insert the card, so that text is expected. The
    // cutting document asks nothing.
    if (c.dialog) want << QStringLiteral("Inserire chip card N. C1");
    EXPECT_EQ(prompts_->texts(), want);
    prompts_->clear();
    EXPECT_EQ(messages(), QStringList({QString::fromUtf8(c.message)}));
    EXPECT_TRUE(printer_->printed().empty());
    EXPECT_FALSE(QFile::exists(tmp_.filePath("writchip-card.dat")));
    EXPECT_EQ(title("MS"), "");
    EXPECT_TRUE(registra_calls().isEmpty());
  }
  e_.anima_dati = &*animal_;
}

// Types "3" and "4" print the first header line by the recipient's exclusive flag; the other
// types never do.
TEST_F(OutputsTest, CuttingDocumentHeaderFollowsTheRecipientsExclusiveFlag) {
  add_shop("BU00005", "MACELLERIA ESCLUSIVA", "03", "S");
  add_shop("BU00006", "MACELLERIA COMUNE", "03", "N");
  // The flag "S" counts only with types "3" and "4": the same shop with type "1" does not print
  // the line. The last column is a text that has to appear in any case.
  struct Case {
    const char* tipo;
    const char* shop;
    bool pedrun;
    const char* second_line;
  } cases[] = {
      {"3", "BU00005", true, "CONSORZIO DI TUTELA"},
      {"4", "BU00005", true, "CONSORZIO DI TUTELA"},
      {"3", "BU00006", false, "CONSORZIO DI TUTELA"},
      {"4", "BU00006", false, "CONSORZIO DI TUTELA"},
      {"1", "BU00005", false, "ARMENTI GENUINI"},
  };
  int nume = 190;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.tipo << " shop " << c.shop);
    add_document(nume++, {{"MS", {QString::fromLatin1(c.shop), 200, 0, ""}}}, QString::fromLatin1(c.tipo));
    // The runner keeps the prints of the earlier cases, so the count is compared with its value
    // before this run and the newest print is read with back().
    const size_t before = printer_->printed().size();
    ASSERT_EQ(documento_di_sezionamento(e_, "MS"), 1);
    ASSERT_EQ(printer_->printed().size(), before + 1);
    // Words as a reader sees them, runs of blanks as one.
    const QString text = testsupport::pdf_text(printer_->printed().back().path).simplified();
    EXPECT_EQ(text.contains("PEDRUN"), c.pedrun) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.second_line))) << text.toStdString();
    if (c.pedrun) {
      // Checked only when both texts are expected, since indexOf gives -1 for a missing one and
      // the comparison would then mean nothing.
      EXPECT_LT(text.indexOf("PEDRUN"), text.indexOf(QString::fromLatin1(c.second_line)));
    }
  }
}

// The back-office file for a shop the register does not hold is refused before the lot
// counter moves; Yes to the question about an existing file empties it first.
TEST_F(OutputsTest, BackOfficeFileRefusesAnUnknownShopAndYesEmptiesTheFile) {
  record_messages();
  add_document(159, {{"MS", {"BU09999", 123, 0, ""}}});
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Punto vendita non trovato"}));
  EXPECT_FALSE(QFile::exists(tmp_.filePath("tmpdir/BERKEL_BU09999.txt")));
  // The table with the lot counter has not been created yet, so the refused run cannot have taken
  // a lot number.
  EXPECT_FALSE(xbase::Table::exists(dir_, "AVERY_BERKEL"));
  EXPECT_EQ(title("MS"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
  EXPECT_TRUE(prompts_->prompts().empty());

  add_shop("BU00002", "MACELLERIA DUE", "10");
  add_document(160, {{"MS", {"BU00002", 123, 0, ""}}});
  // This run creates the file with lot 01, so that the next one finds it and has to ask.
  ASSERT_EQ(docmberkel_bo(e_, "MS"), 1);
  ASSERT_TRUE(ctx_.tables.docma->replace("ms_chip", std::string()).ok());
  msg_texts_.clear();
  // Calls and messages of the first run are dropped, so the lists compared at the end hold only
  // what the second run did.
  sim_->clear_calls();
  prompts_->queue(ui::Answer::Yes);
  ASSERT_EQ(docmberkel_bo(e_, "MS"), 1);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0].text, "Il file per il punto vendita esiste già.\nCancella il file ?");
  QFile f(tmp_.filePath("tmpdir/BERKEL_BU00002.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes.count('\n'), 1) << bytes.toStdString();  // only the new record
  // Emptying the file does not set the counter back: the only record left has lot 02.
  EXPECT_TRUE(bytes.startsWith("|02|,")) << bytes.toStdString();
  EXPECT_EQ(title("MS"), "BERKEL");
  EXPECT_EQ(registra_calls(), QStringList({"MS=BERKEL"}));
  EXPECT_EQ(messages(), QStringList({"Scrittura file Completata sul file: tmpdir/BERKEL_BU00002.txt"}));
}

}  // namespace
}  // namespace emission
