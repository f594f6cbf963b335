// Processings typed as a controller, a laboratory and an operator type them, in the
// program itself against the simulated service: page 1 of a new document, its lot gone on
// to page 3, and the entry form of the processing search. Every box is clicked into and
// typed key by key; the focus moves on by itself where a box is full; the lists and the
// boxes are read as the screen shows them, the service's rows as it stored them.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "../support/answers.h"
#include "../support/login_form.h"
#include "../support/page_check.h"
#include "../support/simulated_run.h"
#include "../support/typing.h"
#include "../support/widgets.h"
#include "road_fixture.h"
#include "app/main_window.h"
#include "app/z8.h"
#include "docvarn-sim/state.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"

namespace {

using namespace testsupport;

// A click on a control, where a person clicks it.
void click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A click on the round or square of an option or a check box.
void click_mark(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  QStyleOptionButton o;
  o.initFrom(b);
  const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
  const QRect mark = b->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &o, b);
  QTest::mouseClick(b, Qt::LeftButton, {}, mark.center());
}

template <class W = QWidget>
W* child(QObject& parent, const char* name) {
  return named_child<W>(parent, name);
}

// Clicks into `box` and types `keys`; the focus goes on as the boxes move it.
void click_and_type(QWidget& window, QWidget* box, const QString& keys) {
  ASSERT_NO_FATAL_FAILURE(click(box));
  type_keys(window, keys);
}

// The text of every line of `view`'s column `column`, trimmed.
QStringList column(QTableView* view, int column) {
  QStringList out;
  if (!view) return out;
  for (int r = 0; r < view->model()->rowCount(); ++r)
    out << view->model()->index(r, column).data().toString().trimmed();
  return out;
}

// Page 1 of a new document of 300 kg for the animal `ear_tag` whose carcass goes whole to
// the holder `code`, held as "Laboratorio" (Option1) or "Intermediario" (Option2), then
// "Salva".
void type_page1(QDialog& form, const QString& ear_tag, const char* holder, const QString& code) {
  activate(form);
  ASSERT_TRUE(testsupport::window_active(&form));
  ASSERT_NO_FATAL_FAILURE(click_and_type(form, child(form, "cdoc_matr"), ear_tag));
  // The full ear tag moved on to the slaughter date, the full date to the number.
  type_keys(form, "15032026");
  type_keys(form, "27");
  press(form, Qt::Key_Tab);
  for (int combo = 0; combo < 3; ++combo) {  // category, SEUROP class, fat class: the first entry
    press(form, Qt::Key_Down);
    press(form, Qt::Key_Tab);
  }
  type_keys(form, "300");
  press(form, Qt::Key_Tab);
  ASSERT_NO_FATAL_FAILURE(click_mark(child<QRadioButton>(form, holder)));
  ASSERT_NO_FATAL_FAILURE(click_and_type(form, child(form, "cint_prov"), code));
  ASSERT_NO_FATAL_FAILURE(click(child(form, "Command4")));
}

// The page "Dettagli Commerciali", chosen on its tab.
QWidget* open_page3(QDialog& form) {
  auto* frame = child<QTabWidget>(form, "frame");
  if (!frame) return nullptr;
  QTabBar* bar = frame->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(frame->currentIndex(), 2);
  return child(form, "Page3");
}

// One processing typed into the entry boxes of `page` (page 3 or the entry form): the
// weight, the cut typed into its box, the destination option, the code, `button`.
void type_processing(QWidget& page, const QString& peso, const QString& cut, int option, const QString& code,
                     const char* button = "aggiungi") {
  QWidget& window = *page.window();
  auto* weight = child<QLineEdit>(page, "cp_peso");
  ASSERT_NE(weight, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(weight));
  press(window, Qt::Key_End);
  for (qsizetype i = weight->text().size(); i > 0; --i) press(window, Qt::Key_Backspace);
  type_keys(window, peso);
  auto* parte = child<QComboBox>(page, "cp_parte");
  ASSERT_NE(parte, nullptr);
  ASSERT_NO_FATAL_FAILURE(click_and_type(window, parte->lineEdit(), cut));
  ASSERT_NO_FATAL_FAILURE(
      click_mark(child<QRadioButton>(page, QStringLiteral("option%1").arg(option).toLatin1().constData())));
  if (!code.isEmpty()) {
    ASSERT_NO_FATAL_FAILURE(click_and_type(window, child(page, "cp_prov"), code));
  }

  ASSERT_NO_FATAL_FAILURE(click(child(page, button)));
}

class TypedRoad : public processing::testing::TwoFolderRoad {
 protected:
  std::unique_ptr<app::Z8> controller() {
    return start(slaughterhouse_.path(), {1, kSlaughterhouse, kController, kControllerPassword}, modals_);
  }
  // A new document through "Certificazione" and "Nuovo", numbered `number` by the service,
  // its page 1 typed for the next demo animal, then `page3` on the form the save left open.
  void new_document(app::Z8& z8, int number, const char* holder, const QString& code,
                    const std::function<void(QDialog&)>& page3) {
    static const char* const animals[] = {"IT054990000101", "IT054990000102", "IT054990000104",
                                          "IT054990000105"};
    ASSERT_LT(animal_, std::size(animals));
    const QString ear_tag = QString::fromLatin1(animals[animal_++]);
    {
      std::lock_guard lock(sim_->state().mutex);
      sim_->state().forced_next_number = number;
    }
    modals_.expect("documenti_di_macellazione_ricerca", [](QDialog& search) { click(child(search, "Nuovo")); });
    modals_.expect("documenti_di_macellazione", [&](QDialog& form) {
      ASSERT_NO_FATAL_FAILURE(type_page1(form, ear_tag, holder, code));
      if (page3) page3(form);
    });
    z8.main_window()->action("Certificazione")->trigger();
    EXPECT_EQ(modals_.pending(), 0);
    EXPECT_TRUE(modals_.unexpected().isEmpty()) << modals_.unexpected().join(",").toStdString();
  }
  std::vector<docvarn::Processing> held(const QString& lot) {
    std::lock_guard lock(sim_->state().mutex);
    std::vector<docvarn::Processing> out;
    for (const auto* p : sim_->state().processings_of(lot)) out.push_back(*p);
    return out;
  }
  // The holder kind of every Registra_lavorazioni call, in order.
  QStringList kinds_sent() const {
    QStringList k;
    for (const auto& c : sim_->calls())
      if (c.operation == "Registra_lavorazioni") k << c.arguments.value(3);
    return k;
  }

  QTemporaryDir& operator_ = holder_;
  TextAnswers answers_;
  ui::ScriptedModals modals_;
  size_t animal_ = 0;
};

const char* const kTooLong = "supera i 10 caratteri: inserire un numero di lotto più corto";

// A proposal that does not fit the 10 characters of a lot name is shown whole and refused
// as it stands, never cut into another processing's name: at once for document 1234567,
// at the tenth processing of document 123456.
TEST_F(TypedRoad, PageThreeRefusesAProposalThatDoesNotFitInsteadOfCuttingIt) {
  answers_.answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No}};
  report::PdfPrintRunner printer(slaughterhouse_.path());
  auto z8 = controller();
  ASSERT_NE(z8->main_window(), nullptr);
  struct Case {
    int number;
    int accepted;  // processings whose proposal fits
  };
  for (const Case c : {Case{1234567, 0}, Case{123456, 9}}) {
    SCOPED_TRACE(c.number);
    const QString doc = QString::number(c.number);
    QString own;
    new_document(*z8, c.number, "Option1", kLaboratory, [&](QDialog& form) {
      QWidget* page = open_page3(form);
      ASSERT_NE(page, nullptr);
      auto* lot = child<QLineEdit>(*page, "clotto_out");
      for (int n = 1; n <= c.accepted; ++n) {
        ASSERT_EQ(lot->text(), doc + ".1." + QString::number(n));
        ASSERT_NO_FATAL_FAILURE(type_processing(*page, "10", "PERA", 3, "VR10001"));
      }
      const QString proposal = doc + ".1." + QString::number(c.accepted + 1);
      EXPECT_EQ(lot->text(), proposal) << "shown whole";
      answers_.clear();
      ASSERT_NO_FATAL_FAILURE(type_processing(*page, "10", "PERA", 3, "VR10001"));
      ASSERT_EQ(answers_.prompts.size(), 1u) << answers_.texts.join("|").toStdString();
      EXPECT_EQ(answers_.prompts[0], ui::Prompt("Il lotto in uscita " + proposal + " " + QString::fromUtf8(kTooLong),
                                                ui::Icon::Stop, "Dettagli Sezionamento"));
      auto* list = child<QTableView>(*page, "list1");
      EXPECT_EQ(list->model()->rowCount(), c.accepted) << "nothing added";
      // The controller shortens the name from its end and types its own ending.
      ASSERT_NO_FATAL_FAILURE(click(lot));
      press(form, Qt::Key_End);
      for (int k = 0; k < 4; ++k) press(form, Qt::Key_Backspace);
      type_keys(form, "/X");
      own = proposal.left(proposal.size() - 4) + "/X";
      EXPECT_EQ(lot->text(), own);
      answers_.clear();
      ASSERT_NO_FATAL_FAILURE(click(child(*page, "aggiungi")));
      EXPECT_TRUE(answers_.prompts.empty()) << answers_.texts.join("|").toStdString();
      ASSERT_EQ(list->model()->rowCount(), c.accepted + 1);
      EXPECT_EQ(column(list, 0).last(), own);
      ASSERT_NO_FATAL_FAILURE(click(child(*page, "conferma")));
    });
    // Every processing reached the service under a name of its own, as typed or proposed.
    const auto stored = held(doc + "VARN");
    ASSERT_EQ(static_cast<int>(stored.size()), c.accepted + 1) << answers_.texts.join("|").toStdString();
    QStringList names;
    for (const auto& p : stored) names << p.lotto_out.trimmed();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(",").toStdString();
    for (const QString& n : names) EXPECT_LE(n.size(), 10) << n.toStdString();
    EXPECT_EQ(names.last(), own);
  }
}

}  // namespace

namespace {

// A lot held by an intermediary: page 3 asks for the laboratory that makes the processings
// and records the intermediary as the holder; the service hears holder kind 3. While the
// print question is asked the list shows the processings the service took, which are the
// ones printed; the save's work table goes when they were sent.
TEST_F(TypedRoad, PageThreeForALotHeldByAnIntermediary) {
  answers_.answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No}};
  report::PdfPrintRunner printer(slaughterhouse_.path());
  auto z8 = controller();
  ASSERT_NE(z8->main_window(), nullptr);
  QStringList listed_at_question;
  bool work_table_after = true;
  new_document(*z8, 612, "Option2", kOperator, [&](QDialog& form) {
    QWidget* page = open_page3(form);
    ASSERT_NE(page, nullptr);
    auto* lab_prov = child<QLineEdit>(*page, "clab_prov");
    EXPECT_TRUE(lab_prov->isEnabled());
    EXPECT_EQ(lab_prov->text() + child<QLineEdit>(*page, "clab_codi")->text(), "");
    EXPECT_TRUE(child(*page, "zoom_lab")->isVisible());
    EXPECT_EQ(child<QLineEdit>(*page, "cres_peso")->text(), "300");
    // Declassed goods are named "DECLASSATA" here, whatever is typed on the name.
    ASSERT_NO_FATAL_FAILURE(click_mark(child<QCheckBox>(*page, "check_decla")));
    auto* name = child<QLineEdit>(*page, "cp_ragi");
    ASSERT_NO_FATAL_FAILURE(click_and_type(form, name, "X"));
    EXPECT_EQ(name->text(), "DECLASSATA");
    ASSERT_NO_FATAL_FAILURE(click_mark(child<QCheckBox>(*page, "check_decla")));
    // The laboratory's code, then the weight takes the keys.
    ASSERT_NO_FATAL_FAILURE(click_and_type(form, lab_prov, "PG20001"));
    EXPECT_EQ(focus_name(form), "cp_peso");
    EXPECT_FALSE(child<QLineEdit>(*page, "clab_ragi")->text().isEmpty());
    ASSERT_NO_FATAL_FAILURE(type_processing(*page, "10", "TAGLI MISTI", 3, "VR10001"));
    ASSERT_NO_FATAL_FAILURE(type_processing(*page, "20", "PERA", 3, "AR10003"));
    ASSERT_NO_FATAL_FAILURE(type_processing(*page, "30", "PERA", 3, "VR10001"));
    ASSERT_EQ(column(child<QTableView>(*page, "list1"), 1), (QStringList{"10", "20", "30"}))
        << answers_.texts.join("|").toStdString();
    {
      std::lock_guard lock(sim_->state().mutex);
      sim_->state().refuse_processing_rows = {2};
    }
    answers_.clear();
    answers_.on_ask = [&](const ui::Prompt& p) {
      if (p.text == "STAMPARE ORA I DOCUMENTI?") listed_at_question = column(child<QTableView>(*page, "list1"), 1);
    };
    sim_->clear_calls();
    ASSERT_NO_FATAL_FAILURE(click(child(*page, "conferma")));
    answers_.on_ask = {};
    EXPECT_FALSE(form.isVisible());
    work_table_after = xbase::Table::exists(slaughterhouse_.path().toStdString(), "docma_web");
  });
  EXPECT_EQ(answers_.texts, (QStringList{"Si sono verificati problemi con alcune lavorazioni!",
                                           "STAMPARE ORA I DOCUMENTI?"}));
  EXPECT_EQ(listed_at_question, (QStringList{"10", "30"}));
  EXPECT_FALSE(work_table_after);
  ASSERT_EQ(printer.printed().size(), 2u);
  const auto stored = held("612VARN");
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& p : stored) {
    EXPECT_EQ(p.int_prov + p.int_codi, kOperator);
    EXPECT_EQ(p.lab_prov + p.lab_codi, kLaboratory);
    EXPECT_EQ(p.stampa, "1");
  }
  EXPECT_EQ(stored[1].peso_cer, 30);
  EXPECT_EQ(kinds_sent(), (QStringList{"3", "3", "3"})) << "the sending and both marks";
}

// Asked to add processings after the save, the controller finds page 3 in front with the
// cursor in the weight: the keys typed next go there.
TEST_F(TypedRoad, ProcessingsAskedForOpenPageThreeAtTheWeight) {
  answers_.answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No}};
  report::PdfPrintRunner printer(slaughterhouse_.path());
  auto z8 = controller();
  ASSERT_NE(z8->main_window(), nullptr);
  new_document(*z8, 615, "Option1", kLaboratory, [&](QDialog& form) {
    EXPECT_TRUE(answers_.texts.contains("Aggiungere lavorazioni al lotto?")) << answers_.texts.join("|").toStdString();
    auto* frame = child<QTabWidget>(form, "frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->currentIndex(), 2);
    EXPECT_EQ(focus_name(form), "cp_peso");
    type_keys(form, "40");
    EXPECT_EQ(child<QLineEdit>(form, "cp_peso")->text(), "40");
    form.reject();
  });
}

// The accompanying document of a processing typed on page 3 of a new document names the
// farm the animal comes from, as the lot's own accompanying document does: the processing
// rows of a new document are copies of the save's lot row, which holds no farm name.
TEST_F(TypedRoad, PageThreeAccompanyingDocumentNamesTheFarm) {
  answers_.answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No}};
  report::PdfPrintRunner printer(slaughterhouse_.path());
  auto z8 = controller();
  ASSERT_NE(z8->main_window(), nullptr);
  new_document(*z8, 614, "Option1", kLaboratory, [&](QDialog& form) {
    QWidget* page = open_page3(form);
    ASSERT_NE(page, nullptr);
    // To another cutting laboratory: the processing travels with an accompanying document.
    ASSERT_NO_FATAL_FAILURE(type_processing(*page, "40", "PERA", 2, "AR20002"));
    ASSERT_EQ(column(child<QTableView>(*page, "list1"), 1), QStringList{"40"}) << answers_.texts.join("|").toStdString();
    ASSERT_NO_FATAL_FAILURE(click(child(*page, "conferma")));
  });
  ASSERT_EQ(printer.printed().size(), 1u) << answers_.texts.join("|").toStdString();
  EXPECT_EQ(printer.printed()[0].title, "Documento di accompagnamento");
  const auto pages = pdf_words(printer.printed()[0].path);
  ASSERT_FALSE(pages.empty());
  // Animal IT054990000101 is kept by AR60001 AZIENDA AGRICOLA MARTINI, Loc. Sassoreale 4.
  EXPECT_TRUE(shows_whole(pages, "AZIENDA AGRICOLA MARTINI")) << all_words(pages).join(" ").toStdString();
  EXPECT_TRUE(shows_whole(pages, "Loc. Sassoreale 4")) << all_words(pages).join(" ").toStdString();
  EXPECT_TRUE(shows_whole(pages, "Razza: Chianina"));
}

// An operator (role 3) enters the processings of a lot it holds in the entry form: the
// laboratory is typed, the operator is the holder, the service hears holder kind 3; the
// form's proposal for document 1234567 is shown whole and refused until shortened.
TEST_F(TypedRoad, TheEntryFormOfAnOperator) {
  answers_.answers = {{"STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?", ui::Answer::No},
                      {"Aggiungere lavorazioni al lotto?", ui::Answer::No}};
  {
    auto z8 = controller();
    ASSERT_NE(z8->main_window(), nullptr);
    new_document(*z8, 1234567, "Option2", kOperator, {});
  }
  {
    std::lock_guard lock(sim_->state().mutex);
    ASSERT_NE(sim_->state().find_lot("1234567VARN"), nullptr) << answers_.texts.join("|").toStdString();
  }
  answers_.clear();
  auto z8 = start(operator_.path(), {3, {}, kOperator, kOperatorPassword}, modals_);
  ASSERT_NE(z8->main_window(), nullptr);
  modals_.expect("lavorazioni_ricerca", [&](QDialog& search) {
    activate(search);
    ASSERT_TRUE(testsupport::window_active(&search));
    ASSERT_NO_FATAL_FAILURE(click_and_type(search, child(search, "cfind_doc"), "1234567"));
    ASSERT_NO_FATAL_FAILURE(click(child(search, "ricerca")));
    auto* elenco = child<QTableView>(search, "elenco");
    ASSERT_EQ(elenco->model()->rowCount(), 1);
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(elenco->model()->index(0, 0)).center());
    ASSERT_NO_FATAL_FAILURE(click(child(search, "nuova")));
    EXPECT_EQ(column(child<QTableView>(search, "list1"), 1), QStringList{"40"});
    EXPECT_EQ(column(elenco, 6), QStringList{"260"});
    ASSERT_NO_FATAL_FAILURE(click(child(search, "esci")));
  });
  modals_.expect("lavorazioni", [&](QDialog& form) {
    activate(form);
    ASSERT_TRUE(testsupport::window_active(&form));
    auto* lab_prov = child<QLineEdit>(form, "clab_prov");
    EXPECT_EQ(lab_prov->text() + child<QLineEdit>(form, "clab_codi")->text(), "");
    EXPECT_TRUE(child(form, "zoom_lab")->isVisible());
    auto* lot = child<QLineEdit>(form, "clotto_out");
    EXPECT_EQ(lot->text(), "1234567.1.1") << "shown whole";
    // Declassed goods take the text the operator types.
    ASSERT_NO_FATAL_FAILURE(click_mark(child<QCheckBox>(form, "check_decla")));
    auto* name = child<QLineEdit>(form, "cp_ragi");
    ASSERT_NO_FATAL_FAILURE(click_and_type(form, name, "SCARTO"));
    EXPECT_EQ(name->text(), "SCARTO");
    ASSERT_NO_FATAL_FAILURE(click_mark(child<QCheckBox>(form, "check_decla")));
    EXPECT_EQ(name->text(), "");

    ASSERT_NO_FATAL_FAILURE(click_and_type(form, lab_prov, "PG20001"));
    EXPECT_EQ(focus_name(form), "cp_peso");
    answers_.clear();
    ASSERT_NO_FATAL_FAILURE(type_processing(form, "40", "TAGLI MISTI", 3, "VR10001"));
    ASSERT_EQ(answers_.prompts.size(), 1u) << answers_.texts.join("|").toStdString();
    EXPECT_EQ(answers_.prompts[0].text, "Il lotto in uscita 1234567.1.1 " + QString::fromUtf8(kTooLong));
    EXPECT_EQ(child<QTableView>(form, "list1")->model()->rowCount(), 0);
    ASSERT_NO_FATAL_FAILURE(click(lot));
    press(form, Qt::Key_End);
    press(form, Qt::Key_Backspace);
    press(form, Qt::Key_Backspace);
    EXPECT_EQ(lot->text(), "1234567.1");
    answers_.clear();
    ASSERT_NO_FATAL_FAILURE(click(child(form, "aggiungi")));
    EXPECT_TRUE(answers_.prompts.empty()) << answers_.texts.join("|").toStdString();
    EXPECT_EQ(column(child<QTableView>(form, "list1"), 0), QStringList{"1234567.1"});
    sim_->clear_calls();
    ASSERT_NO_FATAL_FAILURE(click(child(form, "conferma")));
  });
  z8->main_window()->action("Certificazione", "Ricerca Certificati")->trigger();
  EXPECT_EQ(modals_.pending(), 0);
  EXPECT_TRUE(modals_.unexpected().isEmpty()) << modals_.unexpected().join(",").toStdString();
  EXPECT_TRUE(answers_.texts.contains("Lavorazioni registrate con successo!")) << answers_.texts.join("|").toStdString();
  const auto stored = held("1234567VARN");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].lotto_out.trimmed(), "1234567.1");
  EXPECT_EQ(stored[0].int_prov + stored[0].int_codi, kOperator);
  EXPECT_EQ(stored[0].lab_prov + stored[0].lab_codi, kLaboratory);
  EXPECT_EQ(stored[0].taglio, "TAGLI MISTI");
  EXPECT_EQ(kinds_sent().value(0), "3");
}

}  // namespace
