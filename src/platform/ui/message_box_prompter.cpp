/*
 * Turns a Prompt into a QMessageBox, runs it through run_modal() and translates the clicked button
 * back into an Answer. Each question gets a fresh box on the stack, filled from the prompt before
 * it runs. The result code of the run is ignored: only the clicked button counts, and a run that
 * ends without one falls back on the prompt's button set.
 */
#include "platform/ui/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/ui/modal.h"

namespace ui {

// An empty title falls through to the display name, and to the plain application name when that is
// empty too.
QString box_title(const Prompt& prompt) {
  if (!prompt.title.isEmpty()) return prompt.title;
  const QString display = QGuiApplication::applicationDisplayName();
  return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

void configure_message_box(QMessageBox& box, const Prompt& prompt) {
  // This name is what a ScriptedModals matches on, as in expect("message_box", ...); without it
  // the dialog would be looked up by its class name.
  box.setObjectName(QStringLiteral("message_box"));
  box.setText(prompt.text);
  box.setWindowTitle(box_title(prompt));
  switch (prompt.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
  }
  // Each set names its escape button explicitly, and ask() repeats the same choice when nothing
  // was clicked, so the two switches must stay in step.
  switch (prompt.buttons) {
    case Buttons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // Comes after the switch above because QMessageBox takes as default only a button it already
  // holds, and because it replaces the default set there.
  if (prompt.default_button) {
    switch (*prompt.default_button) {
      case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
      case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
      case Answer::No: box.setDefaultButton(QMessageBox::No); break;
      case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    }
  }
}

Answer MessageBoxPrompter::ask(const Prompt& prompt) {
  QMessageBox box(parent_);
  configure_message_box(box, prompt);
  run_modal(box);
  // A box closed without a button (a scripted handler that only looked) counts as the
  // escape button, as closing it with the window's close box would.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default: break;
  }
  // For example, a scripted accept() on a YesNo box clicks no button, so the answer is No even
  // though the dialog's result is Accepted.
  switch (prompt.buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel: return Answer::Cancel;
    case Buttons::YesNoCancel: return Answer::Cancel;
  }
  return Answer::Ok;
}

}  // namespace ui
