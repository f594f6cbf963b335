// The printed outputs of a document's parts at their widest: every field the page prints
// filled to its width (the registers' names and addresses, the login's slaughterhouse,
// the longest group of parts), rendered to PDF and read back as a reader sees it: no word
// on another, none in the margins, every long value whole, every symbol decoded from the
// page rasterised at a printer's resolution.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../../support/barcode_decode.h"
#include "../../support/longest_values.h"
#include "../../support/page_check.h"
#include "emission/cutting_document.h"
#include "emission/docmpdf1.h"
#include "emission/layouts.h"
#include "emission/sezion_conad.h"
#include "emission_fixture.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"

namespace emission {
namespace {

using testing::EmissionFixture;
using testsupport::layout_faults;
using testsupport::longest_text;
using testsupport::named_child;
using testsupport::pdf_words;
using testsupport::shows_whole;

std::string t(const QString& s) { return s.toStdString(); }

// The faults of a PDF, one line each, for a failure message.
std::string listed(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += f + "\n";
  return out;
}

// A 27-character EC stamp, the longest the stamp boxes and AI 7030/7031 take, with no two
// digits side by side (the widest GS1-128 it can make).
const QString kStamp27 = QStringLiteral("IT-LAB.SEZ/NORD A1B2C3D4E5F");

class PrintedPages : public EmissionFixture {
 protected:
  void SetUp() override {
    EmissionFixture::SetUp();
    printer_ = std::make_unique<report::PdfPrintRunner>(tmp_.path());
    modals_ = std::make_unique<ui::ScriptedModals>();
    modals_->on("messaggio", [this](QDialog& d) {
      if (auto* l = d.findChild<QLabel*>("testo")) said_ << l->text();
      d.reject();
    });
    // The animal as the service answers it, every text at its width.
    animal_.emplace(xbase::Table::in_memory(
        "anima_dati", {{"sog_note", 'C', 120, 0}, {"sog_razz", 'C', 50, 0}, {"sog_sess", 'C', 1, 0},
                       {"nas_data", 'D', 8, 0},   {"nas_ragi", 'C', 50, 0}, {"pro_ragi", 'C', 50, 0},
                       {"pro_ragic", 'C', 15, 0}, {"pro_indic", 'C', 27, 0}, {"mtt_razz", 'C', 2, 0},
                       {"sog_lgn", 'C', 1, 0}}));
    ASSERT_TRUE(animal_
                    ->append({{"sog_note", std::string("OK")},
                              {"sog_razz", t(QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21))},
                              {"sog_sess", std::string("F")},
                              {"nas_data", xbase::Date{2024, 3, 5}},
                              {"nas_ragi", t(longest_text(50))},
                              {"pro_ragi", t(longest_text(50))},
                              {"pro_ragic", t(longest_text(15))},
                              {"pro_indic", t(longest_text(27))},
                              {"mtt_razz", std::string("MC")},
                              {"sog_lgn", std::string("S")}})
                    .ok());
    e_.anima_dati = &*animal_;
    ctx_.login.dove_ragi = longest_text(50);
    ctx_.login.dove_indic = longest_text(27);
    ctx_.login.dove_ragic = longest_text(15);
    ctx_.login.dove_bcee = kStamp27;
    add_lab("LB00001", longest_text(50), longest_text(10));
  }
  void TearDown() override {
    modals_.reset();
    printer_.reset();
    EmissionFixture::TearDown();
  }
  // A document of type `tipo` whose eight parts go to one shop named at its width, each
  // part of `peso` kg (the largest a part takes), cut by the laboratory LB00001.
  // Each call makes a document and a shop of their own (number and code counted down).
  void widest_document(const QString& tipo, const QString& mac_escl = {}, int peso = 999) {
    const QString shop = QStringLiteral("BU%1").arg(99999 - made_, 5, 10, QLatin1Char('0'));
    add_shop(shop, longest_text(50), "13", mac_escl);
    std::map<QString, testing::PartGiven> parts;
    for (const char* code : {"MS", "MD", "AS", "LS", "PS", "AD", "LD", "PD"})
      parts[QString::fromLatin1(code)] = {shop, peso, 0, ""};
    add_document(2099999999 - made_, parts, tipo);
    ++made_;
    ASSERT_TRUE(ctx_.tables.docma
                    ->replace({{"lab_prov", std::string("LB")},
                               {"lab_codi", std::string("00001")},
                               {"mat_nume", std::string("9999999999")}})
                    .ok());
  }
  int made_ = 0;
  QStringList said_;  // the message dialog's texts
  const QString kAllParts = QStringLiteral("MSMDASLSPSADLDPD");
  std::unique_ptr<report::PdfPrintRunner> printer_;
  std::unique_ptr<ui::ScriptedModals> modals_;
};

TEST_F(PrintedPages, CuttingDocumentOfEveryTypeIsLegibleAtItsWidest) {
  struct Case {
    const char* tipo;
    const char* mac_escl;
  };
  const Case cases[] = {{"1", ""}, {"2", ""}, {"3", "S"}, {"3", ""}, {"4", "S"}, {"6", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.tipo + " mac_escl " + c.mac_escl);
    widest_document(QString::fromLatin1(c.tipo), QString::fromLatin1(c.mac_escl));
    const size_t before = printer_->printed().size();
    ASSERT_EQ(documento_di_sezionamento(e_, kAllParts), 1);
    ASSERT_EQ(printer_->printed().size(), before + 1);
    const auto pages = pdf_words(printer_->printed().back().path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(listed(layout_faults(pages, sezionamento_layout().margins_mm)), "");
    for (const QString& whole :
         {longest_text(50), longest_text(27), QStringLiteral("7992.00 kg"),
          QString::number(2099999999 - made_ + 1),
          kStamp27, longest_text(10), kAllParts, QStringLiteral("IT0011223344"),
          QStringLiteral("Tipo Genetico: Marchigiano x ") + longest_text(21)})
      EXPECT_TRUE(shows_whole(pages, whole)) << whole.toStdString();
  }
}

TEST_F(PrintedPages, Pdf417LabelIsLegibleAndDecodesAtItsWidest) {
  widest_document("1", {}, 156);  // 8 parts of 156 kg at the yield 80: 998.4 kg, the most a label takes
  e_.sectioning = {false, {}};
  ASSERT_EQ(docmpdf1(e_, kAllParts), 1) << said_.join(" | ").toStdString();
  ASSERT_EQ(printer_->printed().size(), 1u);
  const QString pdf = printer_->printed()[0].path;
  EXPECT_EQ(listed(layout_faults(pdf, docmpdf1_layout(QSizeF()).margins_mm)), "");
  const auto pages = pdf_words(pdf);
  EXPECT_TRUE(shows_whole(pages, longest_text(50)));
  for (int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    const auto symbols = testsupport::decode_pdf(pdf, dpi, ZXing::BarcodeFormat::PDF417);
    ASSERT_EQ(symbols.size(), 1u);
    ASSERT_EQ(symbols[0].size(), 1u);
    EXPECT_EQ(symbols[0][0].bytes.size(), 636u);
  }
}

// The form typed as a controller types it: the 27-character stamp key by key, the slaughter
// date element ticked, one or four copies.
TEST_F(PrintedPages, SectioningLabelsDecodeInEveryCopyWithTheLongestStamps) {
  for (int copies : {1, 4}) {
    SCOPED_TRACE(copies);
    widest_document("1");
    modals_->expect("sezion_conad", [copies](QDialog& d) {
      QLineEdit* bollo = named_child<QLineEdit>(d, "sez_bcee");
      bollo->setFocus();
      QTest::keyClicks(bollo, kStamp27);
      named_child<QCheckBox>(d, "ai11")->click();
      named_child<QRadioButton>(d, copies == 4 ? "copie_4" : "copie_1")->click();
      QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
    });
    const size_t before = printer_->printed().size();
    ASSERT_EQ(docm_conad(e_, kAllParts), 1);
    ASSERT_EQ(printer_->printed().size(), before + 1) << said_.join(" | ").toStdString();
    const QString pdf = printer_->printed().back().path;
    EXPECT_EQ(listed(layout_faults(pdf, docm_ean128_layout(copies, {}).margins_mm)), "");
    const auto pages = pdf_words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Each copy names the control body (a copy drawn over another would show it fewer times).
    EXPECT_EQ(testsupport::all_words(pages).count(QStringLiteral("7T-MRO")), copies);
    // The printable lines under the bars, whole.
    for (const QString& under : {QStringLiteral("(90)2MCGE34(7030)380") + kStamp27,
                                 QStringLiteral("(11)261219(7031)380") + kStamp27})
      EXPECT_TRUE(shows_whole(pages, under)) << under.toStdString();
    // What each line carries, as a reader gives it back (GS after the variable AI 90).
    const std::vector<std::string> lines = {
        "01000000000000273102639360" "10" + t(QString::number(2099999999 - made_ + 1)),
        "902MCGE34\x1d" "7030380" + t(kStamp27),
        "11261219" "7031380" + t(kStamp27),
        "426380"};
    for (int dpi : {300, 600}) {
      SCOPED_TRACE(dpi);
      const auto found = testsupport::decode_pdf(pdf, dpi, ZXing::BarcodeFormat::Code128);
      ASSERT_EQ(found.size(), 1u);
      for (const auto& d : found[0]) EXPECT_EQ(d.symbology_id, "]C1");
      EXPECT_EQ(testsupport::unlike(found[0], lines, copies), "");
    }
  }
}

}  // namespace
}  // namespace emission
