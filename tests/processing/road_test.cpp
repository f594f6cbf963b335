// The whole road of a processing, across two data folders and two logins against one
// simulated service: a slaughterhouse controller saves a document whose carcass goes to
// the demo laboratory as a lot; the laboratory logs in from its own folder, finds the
// lot, enters two processings, sends them, prints the first and emits a PDF417 label for
// the second. Boxes are typed key by key; every box and form goes through the seams.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "../support/answers.h"
#include "../support/barcode_decode.h"
#include "../support/login_form.h"
#include "../support/simulated_run.h"
#include "../support/widgets.h"
#include "road_fixture.h"
#include "app/main_window.h"
#include "app/z8.h"
#include "docvarn-sim/state.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"

namespace {

using namespace testsupport;

// Answers the questions of the road by their text and records every box: no accompanying
// document, and no processings on page 3 unless the road goes there.
struct RoadPrompter : TextAnswers {
  RoadPrompter() {
    answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No},
               {"Aggiungere lavorazioni al lotto?", ui::Answer::No}};
  }
};

void click_row(QTableView* view, int row) {
  ASSERT_NE(view, nullptr);
  // A row outside the model would give an empty rectangle and a click at a meaningless place. The
  // ASSERT ends this helper alone, not the test that called it.
  ASSERT_GT(view->model()->rowCount(), row);
  const QRect r = view->visualRect(view->model()->index(row, 0));
  // Item views receive the mouse on their viewport, and visualRect gives its coordinates.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void click(QObject& parent, const char* name) {
  auto* b = named_child<QPushButton>(parent, name);
  ASSERT_NE(b, nullptr);
  b->click();
}

// One processing typed into the entry form: weight, the cut picked from its list, a shop.
void type_processing(QDialog& form, const QString& peso, const QString& cut, const QString& shop) {
  type_into(named_child<QLineEdit>(form, "cp_peso"), peso);
  auto* parte = named_child<QComboBox>(form, "cp_parte");
  ASSERT_NE(parte, nullptr);
  // An exact match, because the names of cuts can share a beginning. findText gives -1 for a
  // missing entry, which the next line reports with the name of the cut.
  const int entry = parte->findText(cut, Qt::MatchExactly);
  ASSERT_GE(entry, 0) << cut.toStdString();
  parte->setCurrentIndex(entry);  // as a click on the entry of the list
  named_child<QRadioButton>(form, "option3")->click();
  // The code is split after the province: "VR10001" goes in as "VR" and "10001".
  type_into(named_child<QLineEdit>(form, "cp_prov"), shop.left(2));
  type_into(named_child<QLineEdit>(form, "cp_codi"), shop.mid(2));
  // Typing alone does not finish the entry. The box is left on purpose, as a user would do before
  // pressing the button.
  leave(named_child<QLineEdit>(form, "cp_codi"));
  click(form, "aggiungi");
}

// Page 1 of a new document of 300 kg whose whole carcass goes to PG20001, then "Salva".
void type_lot_document(QDialog& form) {
  type_into(named_child<QLineEdit>(form, "cdoc_matr"), "IT054990000101");
  type_into(named_child<QLineEdit>(form, "cmat_data"), "15-03-2026");
  type_into(named_child<QLineEdit>(form, "cmat_nume"), "27");
  for (const auto& [box, first] : {std::pair{"cdoc_tani", "A"}, {"cdoc_seur", "U"}, {"cdoc_ingr", "2"}}) {
    auto* c = named_child<QComboBox>(form, box);
    // The lists are searched by the first letter of the entry, so the test does not depend on the
    // wording after it. The loop runs to the end, so the last match would stay selected.
    for (int i = 0; i < c->count(); ++i)
      if (c->itemText(i).startsWith(QLatin1String(first))) c->setCurrentIndex(i);
  }
  type_into(named_child<QLineEdit>(form, "cdoc_peso"), "300");
  named_child<QRadioButton>(form, "Option1")->click();
  type_into(named_child<QLineEdit>(form, "cint_prov"), "PG");
  type_into(named_child<QLineEdit>(form, "cint_codi"), "20001");
  leave(named_child<QLineEdit>(form, "cint_codi"));
  click(form, "Command4");
}

class ProcessingRoad : public processing::testing::TwoFolderRoad {
 protected:
  // The number the service gives the demo slaughterhouse's next document.
  int next_number() {
    // The simulator's state is shared with the code that answers requests, so it is read under its
    // mutex. The lock ends with the function, before the program sends anything.
    std::lock_guard lock(sim_->state().mutex);
    return sim_->state().find_slaughterhouse(kSlaughterhouse)->last_doc_number + 1;
  }

  QTemporaryDir& laboratory_ = holder_;
};

TEST_F(ProcessingRoad, FromTheSlaughterhouseToTheLaboratoryAndOut) {
  RoadPrompter prompts;
  ui::ScriptedModals modals;
  const int number = next_number();
  const QString lot = QString::number(number) + "VARN";

  // ---- The controller: a document of 300 kg whose whole carcass goes to PG20001.
  {
    auto z8 = start(slaughterhouse_.path(), {1, kSlaughterhouse, kController, kControllerPassword}, modals);
    ASSERT_NE(z8->main_window(), nullptr);
    modals.expect("documenti_di_macellazione_ricerca", [](QDialog& search) { click(search, "Nuovo"); });
    modals.expect("documenti_di_macellazione", [](QDialog& form) { type_lot_document(form); });
    z8->main_window()->action("Certificazione")->trigger();
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  }
  {
    std::lock_guard lock(sim_->state().mutex);
    const docvarn::Lot* l = sim_->state().find_lot(lot);
    ASSERT_NE(l, nullptr) << prompts.texts.join("|").toStdString();
    EXPECT_EQ(l->holder, kLaboratory);
    EXPECT_EQ(l->res_peso, 300);
  }

  // ---- The laboratory, from its own folder: find the lot, two processings, a print, a label.
  prompts.texts.clear();
  report::PdfPrintRunner printer(laboratory_.path());
  QStringList listed_after_send;
  {
    auto z8 = start(laboratory_.path(), {2, {}, kLaboratory, kLaboratoryPassword}, modals);
    ASSERT_NE(z8->main_window(), nullptr);
    modals.expect("lavorazioni_ricerca", [&](QDialog& search) {
      EXPECT_EQ(search.windowTitle(), "Gestione Documenti di Macellazione");
      type_into(named_child<QLineEdit>(search, "cfind_doc"), QString::number(number));
      click(search, "ricerca");
      auto* elenco = named_child<QTableView>(search, "elenco");
      ASSERT_EQ(elenco->model()->rowCount(), 1);
      EXPECT_EQ(elenco->model()->index(0, 0).data().toString().trimmed(), QString::number(number));
      EXPECT_EQ(elenco->model()->index(0, 6).data().toString().trimmed(), "300");
      click_row(elenco, 0);
      EXPECT_TRUE(prompts.texts.contains("Lotto non lavorato!"));
      click(search, "nuova");
      // The lot's residual shown follows what the service accepted, on the row still chosen.
      EXPECT_EQ(elenco->model()->index(0, 6).data().toString().trimmed(), "100");
      auto* list1 = named_child<QTableView>(search, "list1");
      ASSERT_EQ(list1->model()->rowCount(), 2);
      for (int r = 0; r < 2; ++r) listed_after_send << list1->model()->index(r, 3).data().toString();
      click_row(list1, 0);
      click(search, "stampa");
      click_row(list1, 1);
      click(search, "pdf417");
      click(search, "esci");
    });
    modals.expect("lavorazioni", [&](QDialog& form) {
      EXPECT_EQ(form.windowTitle(), "Dettagli Sezionamento");
      EXPECT_EQ(named_child<QLineEdit>(form, "clotto_out")->text(), QString::number(number) + ".1.1");
      type_processing(form, "120", "PERA", "VR10001");
      EXPECT_EQ(named_child<QLineEdit>(form, "cres_peso")->text(), "180");
      type_into(named_child<QLineEdit>(form, "clotto_out"), QString::number(number) + ".1.2");
      type_processing(form, "80", "FESA (pos)", "AR10003");
      EXPECT_EQ(named_child<QLineEdit>(form, "cres_peso")->text(), "100");
      click(form, "conferma");
    });
    QAction* ricerca = z8->main_window()->action("Certificazione", "Ricerca Certificati");
    ASSERT_NE(ricerca, nullptr);
    ricerca->trigger();
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  }
  EXPECT_TRUE(prompts.texts.contains("Lavorazioni registrate con successo!")) << prompts.texts.join("|").toStdString();
  EXPECT_EQ(listed_after_send.size(), 2);

  // The service holds both, the residual they leave, the print of the first and the
  // label of the second.
  {
    std::lock_guard lock(sim_->state().mutex);
    const auto held = sim_->state().processings_of(lot);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]->peso_cer, 120);
    EXPECT_EQ(held[0]->stampa, "1");
    EXPECT_EQ(held[0]->chip, "");
    EXPECT_EQ(held[1]->stampa, "");
    EXPECT_EQ(held[1]->chip, "PDF");
    EXPECT_EQ(held[1]->lab_prov + held[1]->lab_codi, kLaboratory);
    EXPECT_EQ(held[1]->taglio, "FESA (pos)");
    EXPECT_EQ(sim_->state().find_lot(lot)->res_peso, 100);
  }
  ASSERT_EQ(printer.printed().size(), 2u);
  EXPECT_EQ(printer.printed()[0].title, "Certificato");
  EXPECT_TRUE(pdf_text(printer.printed()[0].path).contains(lot));
  // The label went straight to the default printer, with no preview to close.
  EXPECT_EQ(printer.printed()[1].title, "Etichetta PDF417");
  EXPECT_EQ(printer.printed()[1].way, report::PrintWay::Direct);
  EXPECT_FALSE(prompts.texts.join("|").contains("Stampa annullata")) << prompts.texts.join("|").toStdString();
  const QImage bitmap(laboratory_.filePath("ITMAC03.BMP"));
  ASSERT_FALSE(bitmap.isNull());
  const Decoded d = decode(bitmap.scaled(bitmap.size() * 4), ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  const QString label = QString::fromLatin1(d.bytes.data(), static_cast<int>(d.bytes.size()));
  EXPECT_TRUE(label.contains(QStringLiteral("Doc.N.%1/FESA (pos)").arg(QString::number(number).rightJustified(10))))
      << label.left(200).toStdString();
  EXPECT_EQ(label.mid(589, 7), "AR10003");
  EXPECT_EQ(label.mid(604, 6), "080000");  // 80 kg in grams
  // The laboratory's folder keeps no work table of the search.
  EXPECT_FALSE(xbase::Table::exists(laboratory_.path().toStdString(), "lotti_r"));
  EXPECT_FALSE(xbase::Table::exists(laboratory_.path().toStdString(), "temp_lavor"));
}

TEST_F(ProcessingRoad, TheControllerEntersProcessingsOnPageThree) {
  RoadPrompter prompts;
  prompts.answers["Aggiungere lavorazioni al lotto?"] = ui::Answer::Yes;
  ui::ScriptedModals modals;
  report::PdfPrintRunner printer(slaughterhouse_.path());
  const int number = next_number();
  const QString lot = QString::number(number) + "VARN";
  auto z8 = start(slaughterhouse_.path(), {1, kSlaughterhouse, kController, kControllerPassword}, modals);
  ASSERT_NE(z8->main_window(), nullptr);
  modals.expect("documenti_di_macellazione_ricerca", [](QDialog& search) { click(search, "Nuovo"); });
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    type_lot_document(form);
    ASSERT_TRUE(form.isVisible()) << prompts.texts.join("|").toStdString();
    auto* page = named_child<QWidget>(form, "Page3");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(named_child<QLineEdit>(*page, "clotto_out")->text(), QString::number(number) + ".1.1");
    EXPECT_EQ(named_child<QLineEdit>(*page, "cres_peso")->text(), "300");
    // A carcass-level cut to a shop, then declassed goods.
    type_processing(*static_cast<QDialog*>(&form), "100", "PANCIA (ant)", "VR10001");
    EXPECT_EQ(named_child<QLineEdit>(*page, "cres_peso")->text(), "200");
    EXPECT_EQ(named_child<QLineEdit>(*page, "clotto_out")->text(), QString::number(number) + ".1.2");
    type_into(named_child<QLineEdit>(*page, "cp_peso"), "20");
    named_child<QCheckBox>(*page, "check_decla")->click();
    click(*page, "aggiungi");
    auto* list1 = named_child<QTableView>(*page, "list1");
    ASSERT_EQ(list1->model()->rowCount(), 2);
    EXPECT_EQ(list1->model()->index(1, 3).data().toString(), "DECLASSATA");
    click(*page, "conferma");
    EXPECT_FALSE(form.isVisible());
  });
  z8->main_window()->action("Certificazione")->trigger();
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  EXPECT_TRUE(prompts.texts.contains("Lavorazioni registrate con successo!")) << prompts.texts.join("|").toStdString();
  EXPECT_TRUE(prompts.texts.contains("Stampa non necessaria!"));
  std::lock_guard lock(sim_->state().mutex);
  const auto held = sim_->state().processings_of(lot);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0]->lab_prov + held[0]->lab_codi, kLaboratory);
  EXPECT_EQ(held[0]->taglio, "PANCIA (ant)");
  EXPECT_EQ(held[0]->stampa, "1");
  EXPECT_EQ(held[1]->decla, 1);
  EXPECT_EQ(sim_->state().find_lot(lot)->res_peso, 180);
  ASSERT_EQ(printer.printed().size(), 1u);
  EXPECT_EQ(printer.printed()[0].title, "Certificato");
}

}  // namespace
