// The processing search and the entry form of processings at the keyboard, as a person
// uses them: keys typed one at a time into whatever has the focus, clicks where a person
// clicks, Tab only where a person presses it. After each choice, button and message the
// cursor is where the next keys belong.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "../support/qt_app.h"
#include "../support/typing.h"
#include "../support/widgets.h"
#include "common/form_parts.h"
#include "common/helpers.h"
#include "documents/context.h"
#include "documents/form_state.h"
#include "fixture.h"
#include "page3_host.h"
#include "platform/ui/modal.h"
#include "processing/entry_logic.h"
#include "processing/lavorazioni_form.h"
#include "processing/lavorazioni_ricerca_form.h"
#include "processing/outputs.h"
#include "processing/page3.h"
#include "processing/search_logic.h"

namespace processing::testing {
namespace {

using testsupport::focus_name;
using testsupport::named_child;
using testsupport::press;
using testsupport::type_keys;

// A click as a person makes it: on a radio button's or check box's mark, into a box at its
// right end (where the cursor goes after what it holds), in the middle of anything else.
void click(QWidget& window, const char* name) {
  auto* w = named_child<QWidget>(window, name);
  if (!w) return;
  QPoint at = w->rect().center();
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) at = QPoint(8, w->height() / 2);
  if (qobject_cast<QLineEdit*>(w)) at = QPoint(w->width() - 4, w->height() / 2);
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// A click on row `row` of a list.
void click_row(QTableView* view, int row) {
  ASSERT_NE(view, nullptr);
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

QString text_of(QWidget& window, const char* name) {
  if (auto* e = named_child<QLineEdit>(window, name, false)) return e->text();
  if (auto* c = named_child<QComboBox>(window, name, false)) return c->currentText();
  ADD_FAILURE() << "no box " << name;
  return {};
}

class Keyboard : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    ensure_qt_app();
    as_laboratory();
  }
  void as_operator() {
    work_.tipo_utente = 3;
    work_.chi_pro = "RM";
    work_.chi_codi = "30001";
    work_.chi_nome = "OPERATORE ROMA";
  }
  // Page 3 over `host` in a window of its own that has the focus, after the form told it
  // what it shows (and `then`, what the form does next).
  struct ShownPage3 {
    std::unique_ptr<documents::Page3> page;  // outlives the window that holds its widget
    QDialog window;
    bool active = false;
  };
  std::unique_ptr<ShownPage3> show_page3(Page3TestHost& host, std::unique_ptr<OutputRunner> outputs = nullptr,
                                         const std::function<void(documents::Page3&)>& then = {}) {
    auto shown = std::make_unique<ShownPage3>();
    shown->page = make_page3(host, printer_.get(), std::move(outputs));
    auto* layout = new QVBoxLayout(&shown->window);
    layout->addWidget(shown->page->widget());
    shown->page->form_changed();
    if (then) then(*shown->page);
    testsupport::activate(shown->window);
    shown->active = testsupport::window_active(&shown->window);
    return shown;
  }
  int calls_of(const QString& operation) const {
    int n = 0;
    for (const auto& c : sim_->calls()) n += c.operation == operation;
    return n;
  }
};

TEST_F(Keyboard, EntryFormOpensOnTheFirstBoxThatNeedsTyping) {
  struct Case {
    const char* who;
    bool operator_;
    const char* lot;
    const char* first;
  } cases[] = {
      // The laboratory's own code is filled in: the weight is the first thing to type.
      {"laboratory", false, "54VARN", "cp_peso"},
      // An operator types the laboratory that makes the processings.
      {"operator", true, "55VARN", "clab_prov"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    if (c.operator_) as_operator();
    ShownEntryForm shown(work_, c.lot);
    LavorazioniForm& form = *shown.form;
    EXPECT_EQ(focus_name(form), c.first);
    if (c.operator_) {
      type_keys(form, "pg20001");  // the full code goes on to the weight
      EXPECT_EQ(named_child<QLineEdit>(form, "clab_ragi")->text(), "LABORATORIO SEZIONAMENTO CONTI");
      EXPECT_EQ(focus_name(form), "cp_peso");
    }
    type_keys(form, "60");
    EXPECT_EQ(text_of(form, "cp_peso"), "60");
  }
}

// Weight, cut, destination kind and code, "Aggiungi", and again: the keys always land
// where they belong, also in a weight box clicked into while it shows its zero.
TEST_F(Keyboard, EachChoiceAndEachAggiungiPutTheCursorWhereTypingGoesOn) {
  {
    ShownEntryForm shown(work_, "54VARN");
    LavorazioniForm& form = *shown.form;
    EntryLogic& e = *shown.entry;
    // Where the laboratory's name is read whole.
    auto* lab = named_child<QLineEdit>(form, "clab_ragi");
    EXPECT_GE(lab->width(), lab->fontMetrics().horizontalAdvance(lab->text()));

    click(form, "cp_peso");  // the cursor after its zero
    type_keys(form, "60");
    EXPECT_EQ(text_of(form, "cp_peso"), "60");
    press(form, Qt::Key_Tab);  // the outgoing lot's proposal stays
    press(form, Qt::Key_Tab);
    press(form, Qt::Key_Tab);
    ASSERT_EQ(focus_name(form), "cp_parte");
    type_keys(form, "PERA");
    click(form, "option3");  // "Macelleria"
    ASSERT_EQ(focus_name(form), "cp_prov");
    type_keys(form, "ar10003");
    EXPECT_EQ(text_of(form, "cp_prov") + text_of(form, "cp_codi"), "AR10003");
    click(form, "aggiungi");
    ASSERT_EQ(e.list().size(), 1u) << prompt_texts().join("|").toStdString();
    // The next processing starts at its weight, which shows 0 again.
    EXPECT_EQ(focus_name(form), "cp_peso");
    type_keys(form, "30");
    EXPECT_EQ(text_of(form, "cp_peso"), "30");

    // Refusals send the cursor to what they are about.
    struct Refusal {
      const char* what;
      std::function<void()> before;  // what the person did first
      const char* message;
      const char* box;
    };
    const Refusal refusals[] = {
        {"no destination kind", [] {}, "Destinazione non trovata o non inserita", "option1"},
        {"a code no shop has",
         [&] {
           click(form, "option3");
           type_keys(form, "ar99999");
         },
         "Destinazione non trovata o non inserita", "cp_prov"},
        {"no cut",
         [&] {
           click(form, "option3");
           type_keys(form, "ar10003");
         },
         "Inserire taglio", "cp_parte"},
        {"more than the residual",
         [&] {
           click(form, "cp_parte");
           type_keys(form, "PERA");
           click(form, "cp_peso");
           press(form, Qt::Key_Backspace);  // the 30 typed before
           press(form, Qt::Key_Backspace);
           type_keys(form, "150");  // of the 140.5 kg left
         },
         "Il peso inserito supera quello residuo", "cp_peso"},
    };
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.what);
      r.before();
      prompts_->clear();
      click(form, "aggiungi");
      EXPECT_EQ(prompt_texts(), QStringList{r.message});
      EXPECT_EQ(focus_name(form), r.box);
    }
    EXPECT_EQ(e.list().size(), 1u);

    // Declassed goods: the declassing text is typed at once.
    click(form, "check_decla");
    EXPECT_EQ(focus_name(form), "cp_ragi");
    type_keys(form, "MENSA");
    EXPECT_EQ(text_of(form, "cp_ragi"), "MENSA");
  }
}

// A refused code is typed again over what the boxes hold, in both its boxes: full, they
// would take none of the keys.
TEST_F(Keyboard, ARefusedCodeIsTypedAgainOverItself) {
  as_operator();
  ShownEntryForm shown(work_, "55VARN");
  LavorazioniForm& form = *shown.form;
  type_keys(form, "pg20001");  // the laboratory, then on to the weight
  ASSERT_EQ(focus_name(form), "cp_peso");
  type_keys(form, "20");
  click(form, "cp_parte");
  type_keys(form, "PERA");
  struct Case {
    const char* option;
    const char* refused;  // typed first
    const char* message;
    const char* corrected;  // typed after the message
  } cases[] = {
      {"option3", "ar99999", "Destinazione non trovata o non inserita", "ar10003"},  // no such shop
      {"option1", "rm30001", "Impossibile creare un lotto a se stessi", "an30009"},  // the lot's holder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    click(form, c.option);
    ASSERT_EQ(focus_name(form), "cp_prov");
    type_keys(form, c.refused);
    prompts_->clear();
    click(form, "aggiungi");
    ASSERT_EQ(prompt_texts(), QStringList{c.message});
    ASSERT_EQ(focus_name(form), "cp_prov");
    type_keys(form, c.corrected);
    EXPECT_EQ(text_of(form, "cp_prov") + text_of(form, "cp_codi"), QString(c.corrected).toUpper());
  }
  prompts_->clear();
  click(form, "aggiungi");
  EXPECT_EQ(prompt_texts(), QStringList{});
  ASSERT_EQ(shown.entry->list().size(), 1u);
  EXPECT_EQ(shown.entry->list()[0].destinatario.trimmed(), "CARNI VITALE S.R.L.");
}

// A search of every lot held that finds none is asked again as it was: the tick it runs on
// stays.
TEST_F(Keyboard, ASearchOfEveryLotThatFindsNoneCanBeAskedAgain) {
  work_.chi_pro = "RM";  // the laboratory without lots
  work_.chi_codi = "20007";
  SearchLogic s(work_);
  LavorazioniRicercaForm form(s);
  testsupport::activate(form);
  ASSERT_TRUE(testsupport::window_active(&form));
  click(form, "check_tutti");
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    prompts_->clear();
    click(form, "ricerca");
    EXPECT_EQ(prompt_texts(), QStringList{"Dato non trovato"});
    EXPECT_TRUE(named_child<QCheckBox>(form, "check_tutti")->isChecked());
  }
  s.esci();
}

TEST_F(Keyboard, PageThreeOpensTheChosenKindsCode) {
  // Page 3 of a new document whose lot of 120 kg for PG20001 was just made.
  Page3TestHost host;
  host.wire(*this);
  ASSERT_NO_FATAL_FAILURE(host.lot_just_made(*this, 120));
  auto shown = show_page3(host, nullptr, [](documents::Page3& p) { p.start_processings(); });
  ASSERT_TRUE(shown->active);
  QDialog& window = shown->window;
  click(window, "cp_peso");
  type_keys(window, "40");
  EXPECT_EQ(text_of(window, "cp_peso"), "40");
  click(window, "option3");
  ASSERT_EQ(focus_name(window), "cp_prov");
  type_keys(window, "vr10001");
  EXPECT_EQ(text_of(window, "cp_prov") + text_of(window, "cp_codi"), "VR10001");
  click(window, "option7");  // "ALTRO": the destination is a name typed
  ASSERT_EQ(focus_name(window), "cp_ragi");
  type_keys(window, "FIERA");
  EXPECT_EQ(text_of(window, "cp_ragi"), "FIERA");
}

// On page 3 of a stored document the processing chosen in the list stays chosen after a
// button refused it: the next button acts on it without a new click.
TEST_F(Keyboard, PageThreeKeepsTheChosenProcessingFromOneButtonToTheNext) {
  // Every output refused before anything is marked, as for an animal the labels cannot name.
  struct Refusing : OutputRunner {
    platform::Status check(const OutputCall&) override { return platform::fail("Sesso soggetto non valido"); }
    platform::Status produce(const OutputCall&) override { return {}; }
  };
  Page3TestHost host;
  host.wire(*this);
  ASSERT_NO_FATAL_FAILURE(host.stored_53(*this, 2));
  auto shown = show_page3(host, std::make_unique<Refusing>());
  ASSERT_TRUE(shown->active);
  QDialog& window = shown->window;
  auto* list = named_child<QTableView>(window, "list1");
  ASSERT_EQ(list->model()->rowCount(), 3);
  click_row(list, 0);
  for (const char* button : {"ean128", "pdf417", "ean128"}) {
    SCOPED_TRACE(button);
    prompts_->clear();
    click(window, button);
    EXPECT_EQ(prompt_texts(), QStringList{"Sesso soggetto non valido"});
    EXPECT_EQ(common::first_selected_row(list), 0);
  }
}

// "AGG. LAVORAZIONE" opens the entry of a stored lot with the cursor in its first box.
TEST_F(Keyboard, AggLavorazionePutsTheCursorInTheWeight) {
  Page3TestHost host;
  host.wire(*this);
  ASSERT_NO_FATAL_FAILURE(host.stored_53(*this, 2));
  auto shown = show_page3(host);
  ASSERT_TRUE(shown->active);
  QDialog& window = shown->window;
  click(window, "agg_lavorazione");
  ASSERT_TRUE(prompt_texts().isEmpty()) << prompt_texts().join("|").toStdString();
  EXPECT_EQ(focus_name(window), "cp_peso");
  type_keys(window, "12");
  EXPECT_EQ(text_of(window, "cp_peso"), "12");
}

TEST_F(Keyboard, LeavingASearchBoxClearsTheTickTypedOrNot) {
  SearchLogic s(work_);
  LavorazioniRicercaForm form(s);
  testsupport::activate(form);
  ASSERT_TRUE(testsupport::window_active(&form));
  auto* tick = named_child<QCheckBox>(form, "check_tutti");
  for (const char* box : {"cfind_doc", "cfind_matr"}) {
    SCOPED_TRACE(box);
    click(form, "check_tutti");
    ASSERT_TRUE(tick->isChecked());
    click(form, box);
    press(form, Qt::Key_Tab);  // nothing typed
    EXPECT_FALSE(tick->isChecked());
  }
  // With no search value the cursor is back in the first box.
  prompts_->clear();
  click(form, "ricerca");
  EXPECT_EQ(prompt_texts(), QStringList{"Scegliere un parametro di ricerca."});
  EXPECT_EQ(focus_name(form), "cfind_doc");
  type_keys(form, "53");
  EXPECT_EQ(text_of(form, "cfind_doc"), "53");
  s.esci();
}

TEST_F(Keyboard, TheLotShownAsCurrentIsTheOneTaken) {
  SearchLogic s(work_);
  LavorazioniRicercaForm form(s);
  testsupport::activate(form);
  ASSERT_TRUE(testsupport::window_active(&form));
  click(form, "cfind_doc");
  type_keys(form, "53");
  press(form, Qt::Key_Return);  // "Ricerca"
  ASSERT_EQ(form.elenco()->model()->rowCount(), 1) << prompt_texts().join("|").toStdString();
  // Tab into the list: its first lot is current, selected and taken.
  sim_->clear_calls();
  for (int tabs = 0; tabs < 10 && focus_name(form) != "elenco"; ++tabs) press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "elenco");
  EXPECT_EQ(common::first_selected_row(form.elenco()), 0);
  EXPECT_EQ(calls_of("Ritorna_lavorazioni"), 1);
  EXPECT_EQ(form.list1()->model()->rowCount(), 3);
  // Tab leaves the list for the next one, as it leaves a box.
  press(form, Qt::Key_Tab);
  EXPECT_EQ(focus_name(form), "list1");
  // "Nuova Lavorazione" opens the entry form for it.
  ui::ScriptedModals modals;
  modals.expect("lavorazioni", ui::ScriptedModals::reject());
  prompts_->clear();
  click(form, "nuova");
  EXPECT_EQ(modals.runs(), QStringList{"lavorazioni"});
  EXPECT_TRUE(prompt_texts().isEmpty()) << prompt_texts().join("|").toStdString();
  // A click on the lot already current asks for its processings again.
  sim_->clear_calls();
  click_row(form.elenco(), 0);
  EXPECT_EQ(calls_of("Ritorna_lavorazioni"), 1);
  click_row(form.elenco(), 0);
  EXPECT_EQ(calls_of("Ritorna_lavorazioni"), 2);
  s.esci();
}

TEST_F(Keyboard, AProcessingStaysChosenFromOneButtonToTheNext) {
  SearchLogic s(work_);
  std::vector<std::pair<QString, uint32_t>> pressed;
  LavorazioniRicercaForm form(s, [&](const QString& name, uint32_t row) { pressed.emplace_back(name, row); });
  ui::ScriptedModals modals;
  modals.expect("lavorazioni_ricerca", [&](QDialog& d) {
    testsupport::activate(d);
    click(d, "cfind_doc");
    type_keys(d, "53");
    press(d, Qt::Key_Return);
    click_row(form.elenco(), 0);
    ASSERT_EQ(form.list1()->model()->rowCount(), 3);
    click_row(form.list1(), 1);
    click(d, "stampa");
    click(d, "pdf417");
    // Enter on a button reached with Tab presses it, as Space does.
    press(d, Qt::Key_Tab);
    press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "chip_macelleria");
    press(d, Qt::Key_Return);
    d.reject();
  });
  ui::run_modal(form);
  EXPECT_EQ(pressed, (std::vector<std::pair<QString, uint32_t>>{
                         {"stampa", 2}, {"pdf417", 2}, {"chip_macelleria", 2}}));
  s.esci();
}

}  // namespace
}  // namespace processing::testing
