#pragma once
// The prompter the application installs: each prompt becomes a QMessageBox run through
// the modal seam (ui::run_modal), so a test that scripts modals can still reach a real
// box. The box's title is the prompt's, or the application's display name when the
// prompt has none.

#include <QString>

#include "platform/ui/prompt.h"

class QMessageBox;
class QWidget;

namespace ui {

class MessageBoxPrompter : public Prompter {
 public:
  // `parent` (not owned, may be null) is the window the boxes are centred on.
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  Answer ask(const Prompt& prompt) override;

 private:
  QWidget* parent_ = nullptr;
};

// Sets up `box` for `prompt` (text, icon, title, buttons); exposed for tests.
void configure_message_box(QMessageBox& box, const Prompt& prompt);
// The title a box shows for `prompt`.
QString box_title(const Prompt& prompt);

// Installs Qt's own Italian texts (qtbase_it from Qt's translations folder) on the
// application, so that standard buttons and dialogs read "Sì", "No", "Annulla", "Chiudi".
// False when the translations are not installed: the texts stay English.
bool install_qt_italian();

}  // namespace ui
