#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/ui/line_edits.h"
#include "platform/ui/text_screen.h"
#include "../../support/qt_app.h"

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

}  // namespace
