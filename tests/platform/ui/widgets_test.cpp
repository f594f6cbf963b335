#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <QComboBox>
#include <QIntValidator>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/ui/line_edits.h"
#include "platform/ui/prompt.h"
#include "platform/ui/text_screen.h"
#include "../../support/qt_app.h"
#include "../../support/typing.h"

namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_app(); }
};

void type_text(QWidget* w, const QString& text) {
  // keyClicks takes Latin-1 only; one event per character works for any text.
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST_F(WidgetsTest, TextScreenWritesBoxesAndClips) {
  ui::TextScreen s(5, 10);
  EXPECT_EQ(s.line(0), QString(10, ' '));
  s.box(0, 0, 3, 5);
  s.write(1, 1, "Ab");
  s.write(2, 8, "xyz");   // past the last column: clipped
  s.write(7, 0, "fuori"); // outside the grid: ignored
  s.write(4, -2, "--ok");
  EXPECT_EQ(s.lines(), QStringList({u"╔════╗"_qs, u"║Ab  ║"_qs, u"║    ║  xy"_qs, u"╚════╝"_qs, "ok"}));
  EXPECT_EQ(s.line(2).size(), 10);
  s.clear_area(0, 0, 3, 2);
  EXPECT_EQ(s.line(1), u"     ║    "_qs);
  s.clear();
  EXPECT_EQ(s.lines(), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(s.line(9), QString());
}

TEST_F(WidgetsTest, UpperLineEditTurnsTypedTextToCapitals) {
  ui::UpperLineEdit e(6);
  QTest::keyClicks(&e, "ab c1");
  type_text(&e, u"èx"_qs);  // the sixth character fills the box; the seventh is refused
  EXPECT_EQ(e.text(), u"AB C1È"_qs);
  e.setText("scritto");  // text a program sets is taken as it is, within the length
  EXPECT_EQ(e.maxLength(), 6);
}

TEST_F(WidgetsTest, FillingTheLastPositionMovesOnToTheNextControl) {
  QWidget form;
  auto* prov = new ui::UpperLineEdit(2, &form);
  auto* codi = new ui::CodeLineEdit(&form);
  auto* after = new QLineEdit(&form);
  QWidget::setTabOrder(prov, codi);
  QWidget::setTabOrder(codi, after);
  form.show();
  QApplication::setActiveWindow(&form);
  prov->setFocus();
  QTest::keyClicks(prov, "v");
  EXPECT_TRUE(prov->hasFocus());  // not full yet
  QTest::keyClicks(prov, "r");
  EXPECT_TRUE(codi->hasFocus());
  QTest::keyClicks(codi, "vr01001");
  EXPECT_EQ(codi->text(), "VR01001");
  EXPECT_TRUE(after->hasFocus());
  codi->setText("XX12345");  // text a program sets never moves the focus
  EXPECT_TRUE(after->hasFocus());
  EXPECT_GT(codi->minimumWidth(), prov->minimumWidth());
}

TEST_F(WidgetsTest, CodeEditTakesTwoCharactersThenFiveDigits) {
  struct Case {
    QString typed, shown;
  };
  const std::vector<Case> cases = {
      {"ab12345", "AB12345"},
      {"1300012", "1300012"},
      {"13", "13"},
      {"ab1x2", "AB12"},         // a letter in a digit position is refused
      {"ab123456", "AB12345"},  // an eighth character is refused
  };
  for (const Case& c : cases) {
    ui::CodeLineEdit e;
    QTest::keyClicks(&e, c.typed);
    EXPECT_EQ(e.text(), c.shown) << c.typed.toStdString();
  }
}

TEST_F(WidgetsTest, DateMaskPutsItsSeparatorsIn) {
  struct Case {
    QString typed, shown;
  };
  const std::vector<Case> cases = {
      {"12032008", "12-03-2008"},
      {"12-03-2008", "12-03-2008"},
      {"1203", "12-03"},
      {"12a", "12"},
      {"120320089", "12-03-2008"},
  };
  for (const Case& c : cases) {
    ui::MaskedLineEdit e("99-99-9999");
    QTest::keyClicks(&e, c.typed);
    EXPECT_EQ(e.text(), c.shown) << c.typed.toStdString();
  }
}

// A form of boxes one under the other, in tab order.
struct Form {
  QDialog window;
  QVBoxLayout* column = new QVBoxLayout(&window);
  template <class W>
  W* add(W* w, const char* name) {
    w->setParent(&window);
    w->setObjectName(QString::fromLatin1(name));
    column->addWidget(w);
    return w;
  }
};

TEST_F(WidgetsTest, MovingOnNeverSelectsOrReplacesWhatTheNextBoxHolds) {
  struct Case {
    const char* what;
    std::function<QLineEdit*()> make;
    QString typed;     // more than the box holds
    QString kept;      // what the box holds then
    QString overflow;  // what reaches the next box
  };
  const std::vector<Case> cases = {
      {"27-character box typed 30 characters", [] { return new ui::UpperLineEdit(27); },
       "corso vittorio emanuele 123456", "CORSO VITTORIO EMANUELE 123", "456"},
      {"upper-case box typed past its end", [] { return new ui::UpperLineEdit(5); }, "abcdefg", "ABCDE", "FG"},
      {"code box", [] { return new ui::CodeLineEdit; }, "vr0100199", "VR01001", "99"},
      {"date box", [] { return new ui::DateLineEdit; }, "1203202612", "12-03-2026", "12"},
      {"plain box that moves on", [] {
         auto* e = new QLineEdit;
         e->setMaxLength(3);
         ui::advance_when_full(e);
         return e;
       }, "12345", "123", "45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form f;
    QLineEdit* box = f.add(c.make(), "box");
    QLineEdit* next = f.add(new ui::UpperLineEdit(27), "next");
    next->setText("MARIO BIANCHI");
    testsupport::activate(f.window);
    box->setFocus(Qt::MouseFocusReason);
    testsupport::type_keys(f.window, c.typed);
    EXPECT_EQ(box->text(), c.kept);
    EXPECT_EQ(testsupport::focus_name(f.window), "next");
    EXPECT_EQ(next->text(), "MARIO BIANCHI" + c.overflow);
    EXPECT_FALSE(next->hasSelectedText());
    EXPECT_EQ(next->cursorPosition(), next->text().size());
  }
  // A weight box that shows only its zero holds no value yet: the weight typed replaces it.
  Form f;
  QLineEdit* code = f.add(new ui::UpperLineEdit(2), "code");
  auto* peso = f.add(new QLineEdit, "peso");
  peso->setMaxLength(3);
  peso->setValidator(new QIntValidator(0, 999, peso));
  peso->setText("0");
  testsupport::activate(f.window);
  code->setFocus(Qt::MouseFocusReason);
  testsupport::type_keys(f.window, "bu150");
  EXPECT_EQ(peso->text(), "150");
}

TEST_F(WidgetsTest, ANumberBoxShowingOnlyItsZeroTakesTheNumberTypedIntoIt) {
  struct Case {
    QString shown;
    int cursor;  // where the click put the cursor
    QString typed, result;
  };
  const std::vector<Case> cases = {
      {"0", 1, "150", "150"}, {"0", 0, "80", "80"}, {"120", 3, "5", "120"}, {"12", 2, "5", "125"},
      {"0", 1, "-", "0"},  // a key that is no digit leaves the zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Form f;
    auto* peso = f.add(new QLineEdit, "peso");
    peso->setMaxLength(3);
    peso->setValidator(new QIntValidator(0, 999, peso));
    ui::zero_gives_way(peso);
    peso->setText(c.shown);
    testsupport::activate(f.window);
    peso->setFocus(Qt::MouseFocusReason);
    peso->setCursorPosition(c.cursor);
    testsupport::type_keys(f.window, c.typed);
    EXPECT_EQ(peso->text(), c.result);
  }
  // A box of digits only is such a number box by itself, however the cursor got in: a
  // click after its zero, or before it.
  for (int cursor : {1, 0}) {
    SCOPED_TRACE(cursor);
    Form f;
    auto* peso = f.add(new ui::MaskedLineEdit("9999999"), "peso");
    auto* lotto = f.add(new ui::MaskedLineEdit("XX.9"), "lotto");
    peso->setText("0");
    lotto->setText("0");
    testsupport::activate(f.window);
    QTest::mouseClick(peso, Qt::LeftButton, {}, QPoint(cursor ? peso->width() - 4 : 2, peso->height() / 2));
    testsupport::type_keys(f.window, "60");
    EXPECT_EQ(peso->text(), "60");
    lotto->setFocus(Qt::MouseFocusReason);
    lotto->end(false);
    testsupport::type_keys(f.window, "a");  // not a number box: what it holds stays
    EXPECT_EQ(lotto->text(), "0A");
  }
}

// Keeps the focus out of a box until `open` says its turn has come, as an entry guard does.
class Guard : public QObject {
 public:
  Guard(QWidget* box, std::function<bool()> open) : QObject(box), open_(std::move(open)) {
    box->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && !open_()) {
      static_cast<QWidget*>(watched)->clearFocus();
      return true;
    }
    return false;
  }

 private:
  std::function<bool()> open_;
};

TEST_F(WidgetsTest, AFullBoxMovesOnToTheNextControlThatTakesTheFocus) {
  struct Case {
    const char* what;
    // Sets up the controls between the date and "last"; returns where the focus must land.
    std::function<const char*(Form&, QLineEdit* date)> between;
  };
  const std::vector<Case> cases = {
      {"the next box opens when the date is complete, by the form's own handler",
       [](Form& f, QLineEdit* date) {
         auto* nume = f.add(new ui::UpperLineEdit(10), "nume");
         new Guard(nume, [date] { return ui::date_text_ok(date->text()) && date->text().size() == 10; });
         return "nume";
       }},
      {"a box whose turn has not come is passed over",
       [](Form& f, QLineEdit*) {
         new Guard(f.add(new ui::UpperLineEdit(10), "closed"), [] { return false; });
         return "last";
       }},
      {"a disabled box and a hidden one are passed over",
       [](Form& f, QLineEdit*) {
         f.add(new QLineEdit, "disabled")->setEnabled(false);
         f.add(new QLineEdit, "hidden")->hide();
         return "last";
       }},
      {"a drop-down list takes the focus", [](Form& f, QLineEdit*) {
         f.add(new QComboBox, "list");
         return "list";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form f;
    QLineEdit* date = f.add(new ui::DateLineEdit, "date");
    const char* expected = c.between(f, date);
    f.add(new QLineEdit, "last");
    testsupport::activate(f.window);
    date->setFocus(Qt::MouseFocusReason);
    testsupport::type_keys(f.window, "1503202");
    EXPECT_EQ(testsupport::focus_name(f.window), "date");  // not full yet
    testsupport::type_keys(f.window, "6");
    EXPECT_EQ(testsupport::focus_name(f.window), expected);
    testsupport::type_keys(f.window, "4");  // the next key goes where the focus went
    if (auto* e = qobject_cast<QLineEdit*>(testsupport::focused(f.window))) {
      EXPECT_EQ(e->text(), "4");
    }
  }
}

TEST_F(WidgetsTest, DateBoxRefusesADateThatDoesNotExistAndKeepsTheFocus) {
  struct Case {
    QString typed;
    QString shown;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"32022026", "32-02-2026", true},  {"31042026", "31-04-2026", true},
      {"29022027", "29-02-2027", true},  {"29022028", "29-02-2028", false},
      {"00012026", "00-01-2026", true},  {"15132026", "15-13-2026", true},
      {"1a0b2026", "10-20-26", true},    {"1203", "12-03", true},
      {"31122026", "31-12-2026", false}, {"", "", false},
      {"abcd", "", false},  // letters never enter: the box stays empty, which is no date
  };
  const QString message = QStringLiteral("Data non valida!\nInserire giorno, mese e anno esistenti (gg-mm-aaaa).");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ui::ScriptedPrompter prompts;
    Form f;
    QLineEdit* date = f.add(new ui::DateLineEdit, "date");
    f.add(new QLineEdit, "next");
    testsupport::activate(f.window);
    date->setFocus(Qt::MouseFocusReason);
    testsupport::type_keys(f.window, c.typed);
    EXPECT_EQ(date->text(), c.shown);
    // A full date moves on by itself; a shorter one is left with Tab.
    if (prompts.prompts().empty() && testsupport::focus_name(f.window) == "date")
      testsupport::press(f.window, Qt::Key_Tab);
    if (c.refused) {
      ASSERT_EQ(prompts.prompts().size(), 1u);
      EXPECT_EQ(prompts.prompts()[0], (ui::Prompt{message, ui::Icon::Stop, "Attenzione", ui::Buttons::Ok}));
      EXPECT_EQ(testsupport::focus_name(f.window), "date");
      EXPECT_EQ(date->text(), c.shown);  // kept for the user to mend
    } else {
      EXPECT_TRUE(prompts.prompts().empty());
      EXPECT_EQ(testsupport::focus_name(f.window), "next");
    }
  }
}

TEST_F(WidgetsTest, ArrowKeysGoPastTheBlankEntryOfADropDownList) {
  Form f;
  auto* list = f.add(new QComboBox, "list");
  list->addItems({"S", "E", "U", QString()});
  list->setCurrentIndex(3);
  ui::arrows_pass_blank_entry(list);
  testsupport::activate(f.window);
  list->setFocus(Qt::MouseFocusReason);
  testsupport::press(f.window, Qt::Key_Down);
  EXPECT_EQ(list->currentText(), "S");
  testsupport::press(f.window, Qt::Key_Down);
  EXPECT_EQ(list->currentText(), "E");
  testsupport::press(f.window, Qt::Key_Up);
  testsupport::press(f.window, Qt::Key_Up);
  EXPECT_EQ(list->currentIndex(), 3);  // from the first entry up to the blank one
}

}  // namespace
