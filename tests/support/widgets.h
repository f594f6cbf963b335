#pragma once
// Driving forms offscreen as a person does, and reading back what they printed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Waits until the window of `w` is active. The wait ends as soon as it is; the limit is
// the suite's own ten minutes, so a busy machine never makes it fail (Qt's default of 5 s
// is a clock a loaded sanitizer run can outlast).
inline bool window_active(QWidget* w) { return QTest::qWaitForWindowActive(w, 600000); }
inline bool window_active(QWidget& w) { return window_active(&w); }

// The child of `parent` named `name` (objectName), or null; a missing child is a test
// failure (not fatal) unless it is not `required`.
template <class W>
W* named_child(QObject& parent, const char* name, bool required = true) {
  W* w = parent.findChild<W*>(QString::fromLatin1(name));
  if (required) {
    EXPECT_NE(w, nullptr) << name;
  }
  return w;
}

// The user leaves `box` for another control (Tab): its check runs as it does on screen,
// also when the offscreen window never got the focus.
inline void leave(QWidget* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &out);
}

// The user clicks into `box`, empties it, types `text` key by key (ASCII only: QTest
// aborts on other characters) and leaves it with Tab. A box that moves on by itself once
// its last position is typed has been left already. An offscreen window that was never
// activated gets no focus events of its own: there the leaving is sent to the box.
inline void type_into(QLineEdit* box, const QString& text) {
  if (!box) return;
  box->setFocus(Qt::MouseFocusReason);
  const bool real_focus = box->hasFocus();
  box->clear();
  QTest::keyClicks(box, text);
  if (!real_focus) leave(box);
  else if (box->hasFocus()) QTest::keyClick(box, Qt::Key_Tab);
}

// pdftotext of a PDF file, layout kept; empty when the file cannot be read.
inline QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Picks the entry of a drop-down list that starts with `first`, as a click on it does.
inline void choose(QComboBox* box, const QString& first) {
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).startsWith(first)) {
      box->setCurrentIndex(i);
      return;
    }
  ADD_FAILURE() << "no entry " << first.toStdString() << " in " << box->objectName().toStdString();
}

}  // namespace testsupport
