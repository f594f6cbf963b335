#pragma once
// Typing as a person does: one key at a time into whatever control has the focus, so that
// a box that moves on by itself takes the next keys along with it. Nothing here sets a
// box's text or moves the focus between keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Shows `window` and makes it the active window, as the window manager does for a window
// that opens: focus events reach its controls.
inline void activate(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  window.activateWindow();
  window.raise();
}

// The control of `window` that has the focus; a failure when none has.
inline QWidget* focused(QWidget& window) {
  QWidget* w = QApplication::focusWidget();
  if (!w || w->window() != window.window()) w = window.window()->focusWidget();
  return w;
}

// Types `text` key by key into the control that has the focus at each key.
inline void type_keys(QWidget& window, const QString& text) {
  for (QChar c : text) {
    QWidget* to = focused(window);
    if (!to) {
      ADD_FAILURE() << "no control has the focus for '" << QString(c).toStdString() << "'";
      return;
    }
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
      QTest::keyClick(to, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Presses `key` (Tab, Return, an arrow) on the control that has the focus.
inline void press(QWidget& window, Qt::Key key) {
  QWidget* to = focused(window);
  if (!to) {
    ADD_FAILURE() << "no control has the focus for key " << key;
    return;
  }
  QTest::keyClick(to, key);
}

// Where the focus is, by objectName ("" when nowhere).
inline QString focus_name(QWidget& window) {
  QWidget* w = focused(window);
  return w ? w->objectName() : QString();
}

}  // namespace testsupport
