// The controller's road on to the load titles: log in, save a slaughter document whose two
// half carcasses go to one butcher, print the certificate, agree to certify now, tick both
// halves in "Certificazione", choose "PDF Italiana Macchi" and print the label. The label
// is read back from its PDF, and both the local copy and the service hold "PDF".

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "../support/barcode_decode.h"
#include "../support/login_form.h"
#include "../support/qt_app.h"
#include "../support/simulated_run.h"
#include "../support/widgets.h"
#include "app/main_window.h"
#include "app/z8.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "store/data_folder.h"
#include "store/keys.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace testsupport;

const QString kEarTag = QStringLiteral("IT054990000101");

// A check box ticked from the keyboard, as a person does with the space bar.
void tick(QCheckBox* box) {
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
}

class CertificationRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
    write_ini(tmp_.path(), sim_->wsdl_url());
  }
  void TearDown() override { testsupport::end_simulated_run(*sim_); }
  docvarn::State& sim() { return sim_->state(); }

  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
};

TEST_F(CertificationRoad, BothHalvesToOneButcherAsAPdf417Label) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  const QString data = tmp_.path();
  const docvarn::Butcher* butcher = nullptr;
  for (const docvarn::Butcher& b : sim().butchers)
    if (b.isc_d820.isValid() && !b.dim_d820.isValid() && !b.dim_data.isValid() &&
        b.prov + b.codi != QLatin1String("8956786")) {
      butcher = &b;
      break;
    }
  ASSERT_NE(butcher, nullptr);
  const QString code = butcher->prov + butcher->codi;
  const int number = sim().find_slaughterhouse(kSlaughterhouse)->last_doc_number + 1;

  app::Environment env;
  env.workdir = data;
  env.scelta = "0";
  auto z8 = std::make_unique<app::Z8>(env);
  ASSERT_TRUE(z8->extensions().certifier);  // the emission subsystem registered itself
  modals.expect("utenti", [&](QDialog& login) {
    fill_and_continue(login, {1, kSlaughterhouse, kController, kControllerPassword}, Entry::Keys);
  });
  ASSERT_EQ(z8->start(), app::StartResult::EventWait);
  app::MainWindow* w = z8->main_window();
  ASSERT_NE(w, nullptr);
  prompts.clear();

  modals.expect("documenti_di_macellazione_ricerca", [&](QDialog& search) {
    named_child<QPushButton>(search, "Nuovo")->click();
    if (auto* esci = named_child<QPushButton>(search, "Esci")) esci->click();
  });
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    type_into(named_child<QLineEdit>(form, "cdoc_matr"), kEarTag);
    type_into(named_child<QLineEdit>(form, "cmat_data"), "15-03-2026");
    type_into(named_child<QLineEdit>(form, "cmat_nume"), "27");
    choose(named_child<QComboBox>(form, "cdoc_tani"), "A");
    choose(named_child<QComboBox>(form, "cdoc_seur"), "U");
    choose(named_child<QComboBox>(form, "cdoc_ingr"), "2");
    type_into(named_child<QLineEdit>(form, "cdoc_peso"), "320");
    named_child<QTabWidget>(form, "frame")->setCurrentIndex(1);
    for (const char* part : {"ms", "md"}) {
      const QString c = QStringLiteral("c") + part;
      type_into(named_child<QLineEdit>(form, (c + "_prov").toLatin1()), butcher->prov);
      type_into(named_child<QLineEdit>(form, (c + "_codi").toLatin1()), butcher->codi);
      type_into(named_child<QLineEdit>(form, (c + "_peso").toLatin1()), "150");
      type_into(named_child<QLineEdit>(form, (c + "_resa").toLatin1()), "0");
    }
    prompts.queue(ui::Answer::Yes);  // "STAMPARE ORA IL CERTIFICATO?"
    prompts.queue(ui::Answer::Ok);   // the parts to print
    prompts.queue(ui::Answer::Yes);  // "Effettuare la certificazione ora?"
    named_child<QPushButton>(form, "Command4")->click();
  });
  // The certification: both halves ticked, one emission for the butcher, the label.
  modals.expect("docmca1", [&](QDialog& f) {
    EXPECT_EQ(f.windowTitle(), "Certificazione");
    EXPECT_EQ(named_child<QLabel>(f, "ms_label")->text().trimmed(), butcher->ragi);
    for (const char* quarter : {"as", "ls", "ps", "ad", "ld", "pd"})
      EXPECT_FALSE(named_child<QCheckBox>(f, quarter)->isEnabled()) << quarter;
    tick(named_child<QCheckBox>(f, "ms"));
    tick(named_child<QCheckBox>(f, "md"));
    QTest::mouseClick(named_child<QPushButton>(f, "certifica"), Qt::LeftButton);
    // Both halves carry their title now.
    EXPECT_FALSE(named_child<QCheckBox>(f, "ms")->isEnabled());
    EXPECT_FALSE(named_child<QCheckBox>(f, "md")->isEnabled());
    QTest::mouseClick(named_child<QPushButton>(f, "esci"), Qt::LeftButton);
  });
  modals.expect("docmca3", [&](QDialog& f) {
    EXPECT_EQ(named_child<QLabel>(f, "emissione_per")->text(),
              "Documento N. " + QString::number(number).rightJustified(10) + " MSMD Destinatario :" +
                  butcher->ragi);
    auto* pdf = named_child<QRadioButton>(f, "tipo_certificazione_3");
    QTest::mouseClick(pdf, Qt::LeftButton);
    EXPECT_TRUE(named_child<QCheckBox>(f, "sezionamento")->isEnabled());
    QTest::mouseClick(named_child<QPushButton>(f, "ok"), Qt::LeftButton);
  });
  report::PdfPrintRunner printer(data);
  w->action("Certificazione")->trigger();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();

  // The certificate first, then the label; the label's symbol read back from its PDF.
  ASSERT_EQ(printer.printed().size(), 2u);
  EXPECT_EQ(printer.printed()[0].way, report::PrintWay::PreviewToDefault);
  EXPECT_EQ(printer.printed()[1].title, "Etichetta PDF417");
  // The label went straight to the default printer: no preview was shown for it.
  EXPECT_EQ(printer.printed()[1].way, report::PrintWay::Direct);
  const QImage page = rasterise_pdf(printer.printed()[1].path, 600);
  const auto d = decode(page, ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.bytes.size(), 636u);
  const QString label = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  EXPECT_EQ(label.mid(135, 27).trimmed(), "Bovino : " + kEarTag);
  EXPECT_EQ(label.mid(589, 7), code);
  EXPECT_EQ(label.mid(596, 8), "15032026");
  EXPECT_EQ(label.mid(604, 6), "240000");  // 2 x 150 kg at 80 %
  EXPECT_EQ(label.mid(610, 16), QString::number(number).rightJustified(12, '0') + "MSMD");
  EXPECT_EQ(prompts.prompts().back(),
            ui::Prompt("Stampa PDF Completata", ui::Icon::Information, "Emissione certificazione"));

  xbase::Table& docma = *z8->folder().table("docma");
  ASSERT_TRUE(docma.set_order("docma_n").ok());
  ASSERT_TRUE(docma.seek(store::docma_n("1", QString::number(number)).toStdString(), true));
  EXPECT_EQ(QString::fromStdString(docma.text("ms_chip")).trimmed(), "PDF");
  EXPECT_EQ(QString::fromStdString(docma.text("md_chip")).trimmed(), "PDF");
  const docvarn::Document* stored = sim().find_document("1", number);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->part("MS")->load_title, "PDF");
  EXPECT_EQ(stored->part("MD")->load_title, "PDF");
  QStringList registered;
  for (const auto& t : sim().load_titles)
    if (t.doc_nume == number) registered << t.part + "=" + t.title;
  EXPECT_EQ(registered, (QStringList{"MS=PDF", "MD=PDF"}));
}

}  // namespace
