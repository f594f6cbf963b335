#pragma once
// One QApplication for the test binary, offscreen unless the environment says otherwise,
// named as the program names itself (message boxes without a title of their own show it).

#include <QApplication>

inline void ensure_qt_app() {
  static int argc = 1;
  static char name[] = "zelvora-test";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Zelvora"));
}
