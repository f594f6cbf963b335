#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/message_box_prompter.h"
#include "platform/ui/modal.h"
#include "../../support/qt_app.h"

namespace {

class ModalTest : public ::testing::Test {
 protected:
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
    ui::ScriptedModals modals;
    ui::MessageBoxPrompter prompter;
    bool seen = false;
    modals.expect("message_box", [&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      seen = true;
      EXPECT_EQ(box.text(), c.prompt.text);
      EXPECT_EQ(box.icon(), c.icon) << c.prompt.text.toStdString();
      EXPECT_EQ(box.windowTitle(), c.title);
      EXPECT_EQ(box.standardButtons(), c.buttons);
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
  EXPECT_EQ(modals.runs(), QStringList({"outer", "inner", "inner"}));
  EXPECT_TRUE(modals.unexpected().isEmpty());
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_FALSE(outer.isVisible());
}

TEST_F(ModalTest, UnscriptedDialogIsRejectedAndRecorded) {
  ui::ScriptedModals modals;
  modals.expect("other", ui::ScriptedModals::accept());
  QDialog d;
  d.setObjectName("stray");
  EXPECT_EQ(ui::run_modal(d), QDialog::Rejected);
  EXPECT_EQ(modals.unexpected(), QStringList({"stray"}));
  EXPECT_EQ(modals.pending(), 1);

  modals.on("stray", ui::ScriptedModals::accept());
  EXPECT_EQ(ui::run_modal(d), QDialog::Accepted);
  EXPECT_EQ(ui::run_modal(d), QDialog::Accepted);  // standing handlers answer every time
}

}  // namespace
