// zelvora: the desktop client. Takes no arguments; its data folder is the working
// directory, where zelvora.ini holds the installation's settings.

#include <QApplication>
#include <QDir>

#include "app/z8.h"
#include "platform/ui/message_box_prompter.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The application name is what a message box without a title of its own shows. No
  // display name is set: the windowing system would append it to every caption
  // ("LOGIN — Zelvora"), and the captions are the forms' own.
  QApplication::setApplicationName(QStringLiteral("Zelvora"));
  // The frame window stays hidden while the main window is open; only the end of the
  // event wait ends the run.
  QApplication::setQuitOnLastWindowClosed(false);

  app::Environment env;
  env.workdir = QDir::currentPath();
  app::Z8 z8(std::move(env));

  ui::MessageBoxPrompter prompter(&z8.frame());
  ui::install_prompter(&prompter);

  z8.frame().show();
  if (z8.start() == app::StartResult::EventWait) {
    prompter.set_parent(z8.main_window());
    z8.wait_events();
  }
  ui::install_prompter(nullptr);
  return 0;
}
