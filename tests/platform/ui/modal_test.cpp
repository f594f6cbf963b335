/*
 * Runs forms and message boxes as modal dialogs, with a ScriptedModals object in the place of the
 * user. A test queues a handler under a dialog's object name and starts the dialog through
 * ui::run_modal or a prompter. The handler works on the open dialog, and the test reads the
 * outcome once that call returns, so handlers have to be registered before the dialog starts. The
 * later tests cover what surrounds a dialog: Italian button texts, accessible names taken from
 * captions, and which button Enter presses.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "platform/ui/message_box_prompter.h"
#include "platform/ui/modal.h"
#include "../../support/qt_app.h"

namespace {

class ModalTest : public ::testing::Test {
 protected:
  // Qt cannot construct a widget before a QApplication exists, so each test body relies on this
  // having run.
  void SetUp() override { ensure_qt_app(); }
};

struct BoxCase {
  ui::Prompt prompt;
  QMessageBox::Icon icon;
  QString title;
  QMessageBox::StandardButtons buttons;
};

TEST_F(ModalTest, MessageBoxShowsTextIconTitleAndButtons) {
  const std::vector<BoxCase> cases = {
      {{"Dato non trovato", ui::Icon::None, "", ui::Buttons::Ok}, QMessageBox::NoIcon, "Zelvora",
       QMessageBox::Ok},
      {{"Inserire al matricola!", ui::Icon::Stop, "Attenzione", ui::Buttons::Ok}, QMessageBox::Critical,
       "Attenzione", QMessageBox::Ok},
      {{"Selezionare una riga", ui::Icon::Exclamation, "Ricerca", ui::Buttons::Ok}, QMessageBox::Warning,
       "Ricerca", QMessageBox::Ok},
      {{"Scarico effettuato", ui::Icon::Information, "Scarico archivi", ui::Buttons::Ok},
       QMessageBox::Information, "Scarico archivi", QMessageBox::Ok},
      {{"Scaricarli ora?", ui::Icon::Question, "Scarico archivi", ui::Buttons::YesNo}, QMessageBox::Question,
       "Scarico archivi", QMessageBox::Yes | QMessageBox::No},
  };
  for (const BoxCase& c : cases) {
    // Made anew for each case, so a handler left over from one box cannot answer the next.
    ui::ScriptedModals modals;
    ui::MessageBoxPrompter prompter;
    // Shows that the handler ran. Without it the checks inside could be skipped unnoticed, since a
    // question closed without a button also answers No.
    bool seen = false;
    modals.expect("message_box", [&](QDialog& d) {
      // The cast is unchecked: it relies on the name "message_box" belonging to a QMessageBox.
      auto& box = static_cast<QMessageBox&>(d);
      seen = true;
      EXPECT_EQ(box.text(), c.prompt.text);
      EXPECT_EQ(box.icon(), c.icon) << c.prompt.text.toStdString();
      EXPECT_EQ(box.windowTitle(), c.title);
      EXPECT_EQ(box.standardButtons(), c.buttons);
      // The click closes the box and lets ask() return. A question is answered No here; the Yes
      // path is covered by the next test.
      box.button(c.prompt.buttons == ui::Buttons::YesNo ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    const ui::Answer a = prompter.ask(c.prompt);
    EXPECT_TRUE(seen);
    EXPECT_EQ(a, c.prompt.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok);
  }
}

TEST_F(ModalTest, BoxClosedWithoutButtonAnswersItsEscapeButton) {
  ui::ScriptedModals modals;
  ui::MessageBoxPrompter prompter;
  // The handler returns without a click, so the box ends with no button chosen. Of Yes and No, Qt
  // takes No as the escape button, and that becomes the answer.
  modals.expect("message_box", [](QDialog&) {});
  EXPECT_EQ(prompter.ask({"Scaricarli ora?", ui::Icon::Question, "", ui::Buttons::YesNo}), ui::Answer::No);
  modals.expect("message_box", [](QDialog& d) {
    static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(prompter.ask({"Scaricarli ora?", ui::Icon::Question, "", ui::Buttons::YesNo}), ui::Answer::Yes);
}

// A form whose button opens a nested form through the seam and takes its value.
class Outer : public QDialog {
 public:
  Outer() {
    setObjectName("outer");
    auto* l = new QVBoxLayout(this);
    value = new QLineEdit(this);
    value->setObjectName("value");
    open = new QPushButton("Apri", this);
    open->setObjectName("open");
    l->addWidget(value);
    l->addWidget(open);
    // run_modal blocks inside this slot, so a click() on the button returns only after the inner
    // form has closed and its value has been taken over. The inner form lives on the stack until
    // the slot ends, which keeps its edit readable after the run. A rejected run leaves the value
    // as it was.
    connect(open, &QPushButton::clicked, this, [this] {
      QDialog inner(this);
      inner.setObjectName("inner");
      auto* edit = new QLineEdit(&inner);
      edit->setObjectName("edit");
      if (ui::run_modal(inner) == QDialog::Accepted) value->setText(edit->text());
    });
  }
  QLineEdit* value;
  QPushButton* open;
};

// Handlers queued under one name are used up in order: the first "inner" run types a text and
// accepts, the second is rejected. Both are queued before the outer form starts, because its
// handler opens them from within its own run.
TEST_F(ModalTest, ScriptedHandlersDriveNestedForms) {
  ui::ScriptedModals modals;
  Outer outer;
  modals.expect("outer", [](QDialog& d) {
    d.findChild<QPushButton*>("open")->click();
    EXPECT_EQ(d.findChild<QLineEdit*>("value")->text(), "dentro");
    d.findChild<QPushButton*>("open")->click();  // the second run is refused
    EXPECT_EQ(d.findChild<QLineEdit*>("value")->text(), "dentro");
    d.accept();
  });
  modals.expect("inner", [](QDialog& d) {
    EXPECT_TRUE(d.isVisible());
    d.findChild<QLineEdit*>("edit")->setText("dentro");
    d.accept();
  });
  modals.expect("inner", ui::ScriptedModals::reject());
  EXPECT_EQ(ui::run_modal(outer), QDialog::Accepted);
  // Runs are listed in the order they start, so "outer" comes first although it finishes last.
  EXPECT_EQ(modals.runs(), QStringList({"outer", "inner", "inner"}));
  EXPECT_TRUE(modals.unexpected().isEmpty());
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_FALSE(outer.isVisible());
}

TEST_F(ModalTest, UnscriptedDialogIsRejectedAndRecorded) {
  ui::ScriptedModals modals;
  // Scripted for a name that never runs: it must not answer "stray", and it stays counted in
  // pending().
  modals.expect("other", ui::ScriptedModals::accept());
  QDialog d;
  d.setObjectName("stray");
  EXPECT_EQ(ui::run_modal(d), QDialog::Rejected);
  EXPECT_EQ(modals.unexpected(), QStringList({"stray"}));
  EXPECT_EQ(modals.pending(), 1);

  // Unlike expect(), which serves one run, a handler given to on() is not used up.
  modals.on("stray", ui::ScriptedModals::accept());
  EXPECT_EQ(ui::run_modal(d), QDialog::Accepted);
  EXPECT_EQ(ui::run_modal(d), QDialog::Accepted);  // standing handlers answer every time
}

TEST_F(ModalTest, QuestionWithNoAsDefaultAnswersNoUnlessYesIsPressed) {
  const ui::Prompt question{"Azzerare?", ui::Icon::Question, "Attenzione", ui::Buttons::YesNo,
                            ui::Answer::No};
  {
    ui::ScriptedModals modals;
    QString default_text;
    modals.expect("message_box", [&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      // A failed ASSERT leaves only this lambda, not the test; default_text then stays empty and
      // the comparison after the run fails too.
      ASSERT_NE(box.defaultButton(), nullptr);
      default_text = box.standardButton(box.defaultButton()) == QMessageBox::No ? "No" : "other";
      box.defaultButton()->click();  // Return
    });
    ui::MessageBoxPrompter prompter;
    EXPECT_EQ(prompter.ask(question), ui::Answer::No);
    EXPECT_EQ(default_text, "No");
  }
  // ui::ask is given no prompter, so it is the ScriptedPrompter alive in this scope that answers
  // it.
  ui::ScriptedPrompter scripted;
  EXPECT_EQ(ui::ask(question), ui::Answer::No);  // unanswered: its default
  // This prompt names no default answer, and an unanswered question then counts as Yes.
  EXPECT_EQ(ui::ask({"Stampare?", ui::Icon::Question, "", ui::Buttons::YesNo}), ui::Answer::Yes);
}

TEST_F(ModalTest, StandardButtonsSpeakItalianWithQtsOwnTexts) {
  ASSERT_TRUE(ui::install_qt_italian());
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  // Drops the '&' that marks a shortcut letter. A missing button gives a null string, so the
  // comparison fails instead of crashing.
  auto text = [](QAbstractButton* b) { return b ? b->text().remove('&') : QString(); };
  EXPECT_EQ(text(box.button(QMessageBox::Yes)), u"Sì"_qs);
  EXPECT_EQ(text(box.button(QMessageBox::No)), "No");
  EXPECT_EQ(text(buttons.button(QDialogButtonBox::Cancel)), "Annulla");
  EXPECT_EQ(text(buttons.button(QDialogButtonBox::Close)), "Chiudi");
}

TEST_F(ModalTest, EveryControlIsNamedByItsCaption) {
  QDialog d;
  auto* column = new QVBoxLayout(&d);
  auto* form = new QFormLayout;
  column->addLayout(form);
  auto* ragi = new QLineEdit(&d);
  form->addRow("Ragione Sociale", ragi);
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  auto* label = new QLabel("CODICE CONTROLLORE", &d);
  auto* prov = new QLineEdit(&d);
  auto* codi = new QLineEdit(&d);
  // One caption serves two boxes. A QLabel has a single buddy, which goes to the first box, yet
  // the second must get the same name although its left neighbour is a box and not the label.
  grid->addWidget(label, 0, 0), grid->addWidget(prov, 0, 1), grid->addWidget(codi, 0, 2);
  auto* group = new QGroupBox("Destinazione Commerciale", &d);
  auto* in_group = new QLineEdit(group);
  (new QVBoxLayout(group))->addWidget(in_group);
  column->addWidget(group);
  auto* list = new QComboBox(&d);
  auto* list_label = new QLabel("Categoria Animale", &d);
  auto* row = new QHBoxLayout;
  row->addWidget(list_label), row->addWidget(list);
  column->addLayout(row);
  auto* bare = new QLineEdit(&d);
  bare->setObjectName("cfind_doc");
  column->addWidget(bare);
  auto* own = new QLineEdit(&d);
  own->setAccessibleName("Nome proprio");
  column->addWidget(own);
  auto* tick = new QCheckBox("Aggiorna Archivi", &d);
  column->addWidget(tick);

  ui::name_controls(d);
  EXPECT_EQ(ragi->accessibleName(), "Ragione Sociale");
  EXPECT_EQ(prov->accessibleName(), "CODICE CONTROLLORE");
  EXPECT_EQ(label->buddy(), prov);
  EXPECT_EQ(codi->accessibleName(), "CODICE CONTROLLORE");  // the code's second box
  EXPECT_EQ(in_group->accessibleName(), "Destinazione Commerciale");
  EXPECT_EQ(list->accessibleName(), "Categoria Animale");
  EXPECT_EQ(bare->accessibleName(), "cfind_doc");  // no caption: its name in the program
  EXPECT_EQ(own->accessibleName(), "Nome proprio");
  EXPECT_TRUE(tick->accessibleName().isEmpty());  // a tick box is named by its own text

  // A caption that changes names its box again.
  label->setText("CODICE LABORATORIO");
  // The second pass must replace a name taken from a caption, while the first pass left alone the
  // name the program had set itself ("Nome proprio"). The two kinds of name therefore have to be
  // told apart.
  ui::name_controls(d);
  EXPECT_EQ(prov->accessibleName(), "CODICE LABORATORIO");
}

// Enter presses the button that has the focus, whatever its default settings, also a
// button that does not take Enter itself; in a box it presses the form's default button,
// and a form without one ignores it there.
TEST_F(ModalTest, EnterPressesTheFocusedButtonAndInABoxTheDefaultOne) {
  // Tabs counts the steps from the box through the buttons in creation order: 0 stays in the box,
  // 1 reaches "carica", 2 "esci". In the third case "registra" is the default while "carica" has
  // the focus. QDialog by itself would press the default there, because a button without
  // autoDefault ignores Enter, so the expected "carica" is what the test is about.
  struct Case {
    const char* what;
    bool with_default;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;  // after Tab from the box
    int tabs;
    QStringList pressed;
  } cases[] = {
      {"Return in the box, default set", true, {{Qt::Key_Return, {}}}, 0, {"registra"}},
      {"Return in the box, no default", false, {{Qt::Key_Return, {}}}, 0, {}},
      {"Return on the first button", true, {{Qt::Key_Return, {}}}, 1, {"carica"}},
      {"keypad Enter on the second", false, {{Qt::Key_Enter, Qt::KeypadModifier}}, 2, {"esci"}},
      {"Shift+Return is no press", false, {{Qt::Key_Return, Qt::ShiftModifier}}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog d;
    d.setObjectName("form");
    auto* column = new QVBoxLayout(&d);
    auto* box = new QLineEdit(&d);
    column->addWidget(box);
    QStringList pressed;
    for (const char* name : {"carica", "esci", "registra"}) {
      auto* b = new QPushButton(QString::fromLatin1(name), &d);
      b->setObjectName(QString::fromLatin1(name));
      b->setAutoDefault(false);  // Enter in a box must not press the button last focused
      if (c.with_default && QLatin1String(name) == QLatin1String("registra")) b->setDefault(true);
      QObject::connect(b, &QPushButton::clicked, [&pressed, name] { pressed << QString::fromLatin1(name); });
      column->addWidget(b);
    }
    ui::ScriptedModals modals;
    modals.expect("form", [&](QDialog& dialog) {
      // Qt reports a focus widget only in the active window, and the keys below are sent to that
      // widget.
      dialog.activateWindow();
      QApplication::setActiveWindow(&dialog);
      box->setFocus(Qt::MouseFocusReason);
      // The focus widget is asked for again at each step, since every Tab moves it.
      for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      for (const auto& [key, modifiers] : c.keys) QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    });
    ui::run_modal(d);
    // Compares the whole list, so a button pressed twice or a second button pressed along with the
    // right one fails as well.
    EXPECT_EQ(pressed, c.pressed);
  }
}

}  // namespace
