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
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "../support/barcode_decode.h"
#include "../support/login_form.h"
#include "../support/qt_app.h"
#include "../support/simulated_run.h"
#include "../support/typing.h"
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

// QString lives in the global namespace, and GoogleTest finds a printer by looking there, so this
// stays outside the unnamed namespace below. Inside it, failed comparisons would no longer print
// the text this way.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace testsupport;

const QString kEarTag = QStringLiteral("IT054990000101");

// A check box ticked from the keyboard, as a person does with the space bar.
void tick(QCheckBox* box) {
  // An ASSERT in a helper leaves only the helper. The calling dialog handler carries on after a
  // failure here, though the test is still marked as failed.
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  box->setFocus(Qt::TabFocusReason);
  // Space toggles the box, so it has to start unticked; one that was already ticked would end up
  // cleared and fail the next check.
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
  // A butcher of the demo register enrolled in the circuit and still in it (not the
  // retailer platform); null when there is none.
  const docvarn::Butcher* enrolled_butcher() {
    for (const docvarn::Butcher& b : sim().butchers)
      if (b.isc_d820.isValid() && !b.dim_d820.isValid() && !b.dim_data.isValid() &&
          b.prov + b.codi != QLatin1String("8956786"))
        return &b;
    return nullptr;
  }
  // The program started on the data folder into `z8`, the demo controller logged in key by
  // key.
  void start_logged_in(ui::ScriptedModals& modals, std::unique_ptr<app::Z8>& z8) {
    app::Environment env;
    env.workdir = tmp_.path();
    env.scelta = "0";
    z8 = std::make_unique<app::Z8>(env);
    ASSERT_TRUE(z8->extensions().certifier);  // the emission subsystem registered itself
    modals.expect("utenti", [&](QDialog& login) {
      fill_and_continue(login, {1, kSlaughterhouse, kController, kControllerPassword}, Entry::Keys);
    });
    ASSERT_EQ(z8->start(), app::StartResult::EventWait);
    ASSERT_NE(z8->main_window(), nullptr);
  }

  // Declared before sim_, so it is destroyed after it: the folder outlasts the simulator.
  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
};

TEST_F(CertificationRoad, BothHalvesToOneButcherAsAPdf417Label) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  const QString data = tmp_.path();
  const docvarn::Butcher* butcher = enrolled_butcher();
  ASSERT_NE(butcher, nullptr);
  const QString code = butcher->prov + butcher->codi;
  const int number = sim().find_slaughterhouse(kSlaughterhouse)->last_doc_number + 1;

  std::unique_ptr<app::Z8> z8;
  ASSERT_NO_FATAL_FAILURE(start_logged_in(modals, z8));
  app::MainWindow* w = z8->main_window();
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

// A document whose left half goes to a butcher and whose rest goes as a lot to a cutting
// laboratory, typed key by key: the lot is made and its accompanying document printed, then
// the half's certificate is printed and certified as any part's. Opened again with
// "Stampa", the document offers the parts' certificates (printed already: the
// certification is offered again) or the lot's documents (the accompanying document again).
TEST_F(CertificationRoad, APartOfALotDocumentGetsItsCertificateAndItsLoadTitle) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  const QString data = tmp_.path();
  const docvarn::Butcher* butcher = enrolled_butcher();
  ASSERT_NE(butcher, nullptr);
  const QString code = butcher->prov + butcher->codi;
  const docvarn::Laboratory* lab = nullptr;
  for (const docvarn::Laboratory& l : sim().laboratories)
    if (l.prov + l.codi == kLaboratory) lab = &l;
  ASSERT_NE(lab, nullptr);
  const int number = sim().find_slaughterhouse(kSlaughterhouse)->last_doc_number + 1;
  const QString n = QString::number(number);

  std::unique_ptr<app::Z8> z8;
  ASSERT_NO_FATAL_FAILURE(start_logged_in(modals, z8));
  app::MainWindow* w = z8->main_window();
  prompts.clear();
  sim_->clear_calls();

  QStringList save_prompts, reprint_prompts;
  modals.expect("documenti_di_macellazione_ricerca", [&](QDialog& search) {
    named_child<QPushButton>(search, "Nuovo")->click();
    save_prompts = prompts.texts();
    prompts.clear();
    // The document just made, found and opened with "Stampa".
    named_child<QPushButton>(search, "Ricerca")->click();
    auto* elenco = named_child<QTableView>(search, "elenco");
    ASSERT_EQ(elenco->model()->rowCount(), 1);
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(elenco->model()->index(0, 0)).center());
    named_child<QPushButton>(search, "Stampa")->click();
    named_child<QPushButton>(search, "Esci")->click();
  });
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    activate(form);
    ASSERT_TRUE(testsupport::window_active(&form));
    ASSERT_EQ(focus_name(form), "cdoc_matr");
    type_keys(form, kEarTag);  // full: on to the slaughter date
    type_keys(form, "15032026");
    type_keys(form, "27");
    press(form, Qt::Key_Tab);
    press(form, Qt::Key_Down);  // A
    press(form, Qt::Key_Tab);
    for (int i = 0; i < 3; ++i) press(form, Qt::Key_Down);  // U
    press(form, Qt::Key_Tab);
    press(form, Qt::Key_Down), press(form, Qt::Key_Down);  // 2
    press(form, Qt::Key_Tab);
    ASSERT_EQ(focus_name(form), "cdoc_peso");
    type_keys(form, "320");
    // Page 2: the left half to the butcher.
    named_child<QTabWidget>(form, "frame")->setCurrentIndex(1);
    named_child<QLineEdit>(form, "cms_prov")->setFocus(Qt::MouseFocusReason);
    type_keys(form, code.toLower());
    EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), butcher->ragi);
    ASSERT_EQ(focus_name(form), "cms_peso");
    type_keys(form, "120");
    // Page 1: the rest to the laboratory.
    named_child<QTabWidget>(form, "frame")->setCurrentIndex(0);
    auto* laboratorio = named_child<QRadioButton>(form, "Option1");
    QTest::mouseClick(laboratorio, Qt::LeftButton, {}, QPoint(8, laboratorio->height() / 2));
    ASSERT_EQ(focus_name(form), "cint_prov");
    type_keys(form, kLaboratory.toLower());
    EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), lab->ragi);
    EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text().trimmed(), n + "VARN");
    prompts.queue(ui::Answer::Yes);  // the accompanying document
    prompts.queue(ui::Answer::Yes);  // "STAMPARE ORA IL CERTIFICATO?"
    prompts.queue(ui::Answer::Ok);   // the parts to print
    prompts.queue(ui::Answer::Yes);  // "Effettuare la certificazione ora?"
    QTest::mouseClick(named_child<QPushButton>(form, "Command4"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
  });
  modals.expect("docmca1", [&](QDialog& f) {
    EXPECT_EQ(named_child<QLabel>(f, "ms_label")->text().trimmed(), butcher->ragi);
    tick(named_child<QCheckBox>(f, "ms"));
    QTest::mouseClick(named_child<QPushButton>(f, "certifica"), Qt::LeftButton);
    EXPECT_FALSE(named_child<QCheckBox>(f, "ms")->isEnabled());
    QTest::mouseClick(named_child<QPushButton>(f, "esci"), Qt::LeftButton);
  });
  modals.expect("docmca3", [&](QDialog& f) {
    QTest::mouseClick(named_child<QRadioButton>(f, "tipo_certificazione_3"), Qt::LeftButton);
    QTest::mouseClick(named_child<QPushButton>(f, "ok"), Qt::LeftButton);
  });
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    activate(form);
    auto* stampa = named_child<QPushButton>(form, "Command2");
    ASSERT_TRUE(stampa->isVisible());
    EXPECT_FALSE(named_child<QPushButton>(form, "Command1")->isVisible());
    prompts.queue(ui::Answer::Yes);  // the parts' certificates
    prompts.queue(ui::Answer::Ok);   // all printed already
    prompts.queue(ui::Answer::No);   // not to certify again
    QTest::mouseClick(stampa, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    prompts.queue(ui::Answer::No);  // the lot's documents
    QTest::mouseClick(stampa, Qt::LeftButton);
    reprint_prompts = prompts.texts();
    QTest::mouseClick(named_child<QPushButton>(form, "Command8"), Qt::LeftButton);
  });
  report::PdfPrintRunner printer(data);
  w->action("Certificazione")->trigger();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();

  // The save: the lot's questions, then the half's certificate and certification.
  ASSERT_GE(save_prompts.size(), 4) << save_prompts.join("|").toStdString();
  EXPECT_TRUE(save_prompts[0].startsWith("Lotto: " + n + "VARN\ndi KG:        200\n")) << save_prompts[0].toStdString();
  EXPECT_EQ(save_prompts[1], "Salvataggio riuscito, dati registrati in banca dati centrale\n"
                             "Certificato registrato con numero: " + n + "\nSTAMPARE ORA IL CERTIFICATO?");
  EXPECT_EQ(save_prompts[2], "Parti da stampare: MS, ");
  EXPECT_EQ(save_prompts[3], "Effettuare la certificazione ora?");
  EXPECT_EQ(save_prompts.back(), "Stampa PDF Completata");
  // "Stampa" afterwards: the choice, the parts printed already, the certification offered;
  // then the choice again and the lot's accompanying document.
  const QString choice = "Documento N. " + n + " con parti destinate alle macellerie (MS) e lotto " + n +
                         "VARN.\nSì: stampare i certificati delle parti\nNo: stampare i documenti del lotto\n"
                         "Annulla: nessuna stampa";
  EXPECT_EQ(reprint_prompts,
            QStringList({choice, "Documento già stampato", "Effettuare la certificazione ora?", choice}));

  // Printed: the accompanying document, the certificate of MS alone, the label, the
  // accompanying document again.
  ASSERT_EQ(printer.printed().size(), 4u);
  const QString accompanying = pdf_text(printer.printed()[0].path);
  EXPECT_TRUE(accompanying.contains("DOCUMENTO DI ACCOMPAGNAMENTO"));
  EXPECT_TRUE(accompanying.contains(n + "VARN"));
  const QString certificate = pdf_text(printer.printed()[1].path);
  EXPECT_TRUE(certificate.contains("MS - MEZZENA SX")) << certificate.toStdString();
  EXPECT_TRUE(certificate.contains(butcher->ragi));
  EXPECT_EQ(certificate.count("CERTIFICATO DI CONFORMIT"), 1);
  EXPECT_EQ(printer.printed()[2].title, "Etichetta PDF417");
  const auto d = decode(rasterise_pdf(printer.printed()[2].path, 600), ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  const QString label = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  EXPECT_EQ(label.mid(589, 7), code);
  EXPECT_EQ(label.mid(610, 16), n.rightJustified(14, '0') + "MS");
  EXPECT_TRUE(pdf_text(printer.printed()[3].path).contains(n + "VARN"));

  // The service: the document with MS, the lot of the rest, MS's load title.
  const docvarn::Document* stored = sim().find_document("1", number);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->part("MS")->prov + stored->part("MS")->codi, code);
  EXPECT_EQ(stored->part("MS")->load_title, "PDF");
  ASSERT_NE(sim().find_lot(n + "VARN"), nullptr);
  EXPECT_EQ(sim().find_lot(n + "VARN")->peso, 200);
  int lots = 0;
  for (const auto& c : sim_->calls())
    if (c.operation == "Registra_lotti") {
      ++lots;
      EXPECT_EQ(c.arguments, QStringList({kLaboratory.left(2), kLaboratory.mid(2), n + "VARN", "1", n, "200", "2", "", ""}));
    }
  EXPECT_EQ(lots, 2);  // the save's, and the reprint's that found the lot made
  xbase::Table& docma = *z8->folder().table("docma");
  ASSERT_TRUE(docma.set_order("docma_n").ok());
  ASSERT_TRUE(docma.seek(store::docma_n("1", n).toStdString(), true));
  EXPECT_EQ(QString::fromStdString(docma.text("ms_chip")).trimmed(), "PDF");
}

}  // namespace
