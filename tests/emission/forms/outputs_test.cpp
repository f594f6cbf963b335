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
#include "emission/sezion_conad.h"
#include "emission_fixture.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"

namespace emission {
namespace {

using testing::EmissionFixture;
using testsupport::named_child;

class OutputsTest : public EmissionFixture {
 protected:
  void SetUp() override {
    EmissionFixture::SetUp();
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
    add_document(nume, {{"MS", {"BU00001", 200, 0, ""}}, {"MD", {"BU00001", 200, 60, ""}}});
  }
  // The card-number dialog `dialog` answered with `number` typed key by key and "OK".
  void answer_card(const QString& dialog, const QString& number) {
    modals_->expect(dialog, [number](QDialog& d) {
      QLineEdit* box = named_child<QLineEdit>(d, "cchip");
      box->setFocus();
      QTest::keyClicks(box, number);
      QTest::mouseClick(named_child<QPushButton>(d, "ok"), Qt::LeftButton);
    });
  }
  // The message dialog's texts (the form `messaggio` runs through the modal seam).
  QStringList messages() const { return msg_texts_; }
  void record_messages() {
    modals_->on("messaggio", [this](QDialog& d) {
      if (auto* l = d.findChild<QLabel*>("testo")) msg_texts_ << l->text();
      d.reject();
    });
  }

  std::unique_ptr<report::PdfPrintRunner> printer_;
  std::unique_ptr<ui::ScriptedModals> modals_;
  QStringList msg_texts_;
};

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
  ASSERT_EQ(d.bytes.size(), 636u);
  const QString text = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  EXPECT_EQ(text.mid(108, 27), QStringLiteral("Doc.N.       150/MSMD").leftJustified(27));
  EXPECT_EQ(text.mid(589, 7), "BU00001");
  EXPECT_EQ(text.mid(604, 6), "280000");
  EXPECT_EQ(text.mid(610, 16), "000000000150MSMD");
  EXPECT_TRUE(QFile::exists(tmp_.filePath("ITMAC03.BMP")));
  EXPECT_TRUE(testsupport::pdf_text(printer_->printed()[0].path).contains("MACELLERIA UNO"));
  EXPECT_EQ(title("MS"), "PDF");
  EXPECT_EQ(title("MD"), "PDF");
  EXPECT_EQ(registra_calls(), QStringList({"MS=PDF", "MD=PDF"}));
  EXPECT_EQ(service_titles(), QStringList({"MS=PDF", "MD=PDF"}));
  ASSERT_FALSE(prompts_->prompts().empty());
  EXPECT_EQ(prompts_->prompts().back(),
            ui::Prompt("Stampa PDF Completata", ui::Icon::Information, "Emissione certificazione"));
}

TEST_F(OutputsTest, APrintThatDidNotHappenStoresAndRegistersNothing) {
  two_halves();
  printer_->fail_next();
  EXPECT_EQ(docmpdf1(e_, "MSMD"), 0);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompts_->prompts()[0].text.startsWith("Stampa non eseguita: "));
  printer_->set_no_printer(true);
  EXPECT_EQ(docmpdf1(e_, "MSMD"), 0);
  EXPECT_EQ(title("MS"), "");
  EXPECT_EQ(title("MD"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
  for (const auto& p : prompts_->prompts()) EXPECT_FALSE(p.text.contains("Completata"));
}

TEST_F(OutputsTest, Pdf417LabelRefusesASexItDoesNotKnowBeforeAnyPrint) {
  two_halves();
  record_messages();
  ASSERT_TRUE(animal_->replace("sog_sess", std::string("X")).ok());
  EXPECT_EQ(docmpdf1(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Sesso soggetto non valido"}));
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_TRUE(registra_calls().isEmpty());
}

TEST_F(OutputsTest, BackOfficeFileCountsLotsAsksWithNoAsDefaultAndStoresBerkel) {
  add_shop("BU00002", "MACELLERIA DUE", "10");
  add_document(151, {{"MS", {"BU00002", 123, 0, ""}}});
  record_messages();
  ASSERT_EQ(docmberkel_bo(e_, "MS"), 1);
  const QString file = tmp_.filePath("tmpdir/BERKEL_BU00002.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray first = f.readAll();
  f.close();
  EXPECT_TRUE(first.startsWith("|01|,"));
  EXPECT_TRUE(first.endsWith("\r\n"));
  EXPECT_EQ(title("MS"), "BERKEL");
  EXPECT_EQ(registra_calls(), QStringList({"MS=BERKEL"}));
  EXPECT_EQ(messages(), QStringList({"Scrittura file Completata sul file: tmpdir/BERKEL_BU00002.txt"}));

  // Again: the file exists. Cancel writes nothing and stores nothing; the counter moved.
  ASSERT_TRUE(ctx_.tables.docma->replace("ms_chip", std::string()).ok());
  prompts_->queue(ui::Answer::Cancel);
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 0);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0],
            ui::Prompt("Il file per il punto vendita esiste già.\nCancella il file ?", ui::Icon::Question,
                       {}, ui::Buttons::YesNoCancel, ui::Answer::No));
  EXPECT_EQ(title("MS"), "");
  // The default answer (No) appends the third lot to the file.
  EXPECT_EQ(docmberkel_bo(e_, "MS"), 1);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_EQ(lines.size(), 3);  // two records and the empty text after the last line end
  EXPECT_TRUE(lines[1].startsWith("|03|,"));
}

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

TEST_F(OutputsTest, SectioningLabelsStoreConadOnlyAfterTheLabelsPrinted) {
  add_shop("BU00003", "CONAD UNO", "13");
  add_document(153, {{"AS", {"BU00003", 100, 0, ""}}, {"LS", {"BU00003", 80, 0, ""}},
                     {"PS", {"BU00003", 90, 0, ""}}});
  // First time the controller leaves with "Esci": nothing is marked.
  modals_->expect("sezion_conad", [](QDialog& d) {
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_as")->text(), "80.00");
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_ls")->text(), "64.00");
    EXPECT_EQ(named_child<QLineEdit>(d, "peso_ms")->text(), "0.00");
    EXPECT_EQ(named_child<QComboBox>(d, "gtid")->currentText(), "CHIANINA M VARN");
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  EXPECT_EQ(docm_conad(e_, "ASLSPS"), 1);
  EXPECT_TRUE(registra_calls().isEmpty());
  EXPECT_EQ(title("AS"), "");
  // Then an empty stamp is refused, "0" typed, the label printed.
  modals_->expect("sezion_conad", [](QDialog& d) {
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
  EXPECT_EQ(registra_calls(), QStringList({"AS=CONAD", "LS=CONAD", "PS=CONAD"}));
  EXPECT_EQ(title("PS"), "CONAD");
  for (const char* bmp : {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"})
    EXPECT_TRUE(QFile::exists(tmp_.filePath(bmp))) << bmp;
  const QString text = testsupport::pdf_text(printer_->printed()[0].path);
  EXPECT_TRUE(text.contains("(3102)021600(10)0000000153")) << text.toStdString();
  EXPECT_TRUE(text.contains("(7031)3800")) << text.toStdString();
  const QImage page = testsupport::rasterise_pdf(printer_->printed()[0].path, 300);
  const auto d = testsupport::decode(page, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.symbology_id, "]C1");
}

TEST_F(OutputsTest, SectioningLabelsRefuseATypedStampWithBracketsAndAMissingArticle) {
  add_shop("BU00003", "CONAD UNO", "13");
  add_document(157, {{"MD", {"BU00003", 100, 0, ""}}}, "2");
  ASSERT_TRUE(animal_->replace("sog_razz", std::string("Razza: Maremmana")).ok());
  record_messages();
  modals_->expect("sezion_conad", [](QDialog& d) {
    EXPECT_EQ(named_child<QComboBox>(d, "gtid")->currentIndex(), -1);  // type "2": no Maremmana
    QLineEdit* bollo = named_child<QLineEdit>(d, "sez_bcee");
    bollo->setFocus();
    QTest::keyClicks(bollo, "IT(01)9");
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    bollo->clear();
    QTest::keyClicks(bollo, "IT 9");
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());  // the form stays open for another try
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  EXPECT_EQ(docm_conad(e_, "MD"), 1);
  EXPECT_EQ(messages(), QStringList({"Bollo CEE del Laboratorio di Sezionamento non valido: solo lettere e cifre"}));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0], ui::Prompt("Inserire l'articolo", ui::Icon::Question));
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_EQ(title("MD"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
}

TEST_F(OutputsTest, ScaleCardAsksTheNumberUntilOneIsGivenAndStoresItAfterTheWriter) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  modals_->expect("docmca2a", [](QDialog& d) {
    QTest::mouseClick(named_child<QPushButton>(d, "esci"), Qt::LeftButton);
  });
  modals_->expect("docmca2a", [](QDialog& d) {
    QLineEdit* box = named_child<QLineEdit>(d, "cchip");
    box->setFocus();
    QTest::keyClicks(box, "ab12cd34x");
    EXPECT_EQ(box->text(), "AB12CD34");
    QTest::mouseClick(named_child<QPushButton>(d, "ok"), Qt::LeftButton);
  });
  ASSERT_EQ(docmca2a(e_, "MSMD"), 1);
  EXPECT_EQ(modals_->pending(), 0);
  EXPECT_EQ(messages(), QStringList({"Inserire il Numero della chip card", "Scrittura chip card Completata "}));
  EXPECT_EQ(prompts_->prompts()[0], ui::Prompt("Inserire chip card N. AB12CD34"));
  QFile card(tmp_.filePath("input.dat"));
  ASSERT_TRUE(card.open(QIODevice::ReadOnly));
  EXPECT_TRUE(card.readAll().contains("479 280000\r\n"));
  EXPECT_EQ(title("MS"), "AB12CD34");
  EXPECT_EQ(registra_calls(), QStringList({"MS=AB12CD34", "MD=AB12CD34"}));
}

TEST_F(OutputsTest, ACardTheWriterRefusesStoresNothing) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  QFile mode(tmp_.filePath("writchip-sim.mode"));
  ASSERT_TRUE(mode.open(QIODevice::WriteOnly));
  mode.write("0001\n");
  mode.close();
  answer_card("docmca2b", "LAB1");
  EXPECT_EQ(docmca2b(e_, "MS"), 0);
  EXPECT_EQ(messages(), QStringList({"Errore in fase di scrittura chip card"}));
  EXPECT_EQ(title("MS"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
}

TEST_F(OutputsTest, LaboratoryCardOfADocumentWithoutLaboratoryCarriesBlanksAndStoresTheNumber) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  modals_->expect("docmca2b", [](QDialog& d) {
    QLineEdit* box = named_child<QLineEdit>(d, "cchip");
    box->setFocus();
    QTest::keyClicks(box, "L7");
    QTest::keyClick(box, Qt::Key_Return);
  });
  ASSERT_EQ(docmca2b(e_, "MSMD"), 1);
  QFile card(tmp_.filePath("writchip-card.dat"));  // what the writer was given
  ASSERT_TRUE(card.open(QIODevice::ReadOnly));
  const QByteArray bytes = card.readAll();
  EXPECT_TRUE(bytes.contains("\r\n416        \r\n423 280000\r\n")) << bytes.toStdString();
  EXPECT_EQ(title("MS"), "L7");
  EXPECT_EQ(registra_calls(), QStringList({"MS=L7", "MD=L7"}));
}

TEST_F(OutputsTest, AGroupOfAThousandKilosIsRefusedBeforeAnyCard) {
  add_document(156, {{"MS", {"BU00001", 600, 100, ""}}, {"MD", {"BU00001", 400, 100, ""}}});
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  record_messages();
  answer_card("docmca2a", "C1");
  EXPECT_EQ(docmca2a(e_, "MSMD"), 0);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("Peso di 1000,000 kg non ammesso")) << messages()[0].toStdString();
  EXPECT_FALSE(QFile::exists(tmp_.filePath("input.dat")));
  EXPECT_EQ(title("MS"), "");
  EXPECT_TRUE(registra_calls().isEmpty());
}

TEST_F(OutputsTest, TheCuttingDocumentFollowsALabelThatPrintedButNotACardThatFailed) {
  two_halves();
  e_.chip_writer = QStringLiteral(WRITCHIP_SIM);
  {
    Docmca3Logic logic(e_, "MSMD", "BU", "00001", default_outputs());
    ASSERT_TRUE(logic.open());
    EXPECT_EQ(logic.tipo_emi(), 3);  // the shop's system "03"
    logic.set_documento_sez(true);
    logic.ok();
    EXPECT_EQ(logic.err(), 1);
  }
  ASSERT_EQ(printer_->printed().size(), 2u);
  EXPECT_EQ(printer_->printed()[0].title, "Etichetta PDF417");
  EXPECT_EQ(printer_->printed()[1].title, "Documento di sezionamento");

  QFile mode(tmp_.filePath("writchip-sim.mode"));
  ASSERT_TRUE(mode.open(QIODevice::WriteOnly));
  mode.write("crash\n");
  mode.close();
  record_messages();
  answer_card("docmca2a", "C9");
  prompts_->queue(ui::Answer::Yes);  // "Nuova Emissione?" for MS
  prompts_->queue(ui::Answer::Yes);  // and for MD
  Docmca3Logic logic(e_, "MSMD", "BU", "00001", default_outputs());
  ASSERT_TRUE(logic.open());
  logic.set_option(1);
  logic.set_documento_sez(true);
  logic.ok();
  EXPECT_EQ(logic.err(), 0);
  EXPECT_EQ(messages(), QStringList({"Errore in fase di scrittura chip card"}));
  EXPECT_EQ(printer_->printed().size(), 2u);
  EXPECT_EQ(title("MS"), "PDF");
}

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

}  // namespace
}  // namespace emission
