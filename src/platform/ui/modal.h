#pragma once
// The modal seam: every modal form, box and print dialog of the program runs through
// run_modal(), so tests drive nested forms offscreen without a person.
//
// The application keeps the default runner, which calls QDialog::exec(). A test installs
// a ScriptedModals: instead of entering an event loop, it shows the dialog, hands it to
// the handler scripted for it (which fills boxes, clicks buttons, opens nested forms
// that come back through the seam, or answers it with done()), hides it and returns the
// dialog's result. A dialog nobody scripted is rejected at once and recorded, so a test
// never blocks on a form it did not expect.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>

namespace ui {

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Runs `dialog` modally; returns its result code (QDialog::Accepted, Rejected, or the
  // value given to done()).
  virtual int run(QDialog& dialog) = 0;
};

// Runs `dialog` through the runner in use, first made to fit the screen (fit_to_screen),
// with every control named for screen readers (name_controls) and Enter pressing the
// focused button (enter_presses_focused_button). Never throws.
int run_modal(QDialog& dialog);
// Enter (the main key or the keypad's) on a push button of `dialog` that has the focus
// presses that button, as Space does, whatever its default settings; Enter anywhere else
// goes on to the dialog, which presses its default button when it has one. Applied once
// however often it is asked for.
void enter_presses_focused_button(QDialog& dialog);
// Shrinks `window` (its size, or its size hint while it was never resized) to the
// available geometry of its screen, leaving room for a window manager's frame, so that
// no button of it is off-screen. A window that fits is left alone.
void fit_to_screen(QWidget& window);
// Moves `window` so that its centre is its parent window's centre (the screen's when it has
// no parent), kept within the screen's available geometry.
void centre_over_parent(QWidget& window);
// Gives every control under `root` an accessible name from its caption: a box or list is
// named by the label beside it (made its buddy, so the name follows the label's text), or
// else by the group it is in; buttons and tick boxes by their own text. Names set already
// are kept.
void name_controls(QWidget& root);
// The runner in use; never null (the exec() runner until another is installed).
ModalRunner& modal_runner();
// Installs `runner` (not owned; must outlive its use; null: the exec() runner) and
// returns the previous one.
ModalRunner* install_modal_runner(ModalRunner* runner);

// Scripted modal runner for tests; installs itself while it lives.
class ScriptedModals : public ModalRunner {
 public:
  using Handler = std::function<void(QDialog&)>;

  ScriptedModals();
  ~ScriptedModals() override;
  ScriptedModals(const ScriptedModals&) = delete;
  ScriptedModals& operator=(const ScriptedModals&) = delete;

  // The next dialog run must have this objectName (empty: any); `handler` drives it.
  // Expectations are taken in order.
  void expect(const QString& object_name, Handler handler);
  // Every dialog of this objectName that no expectation claims goes to `handler`.
  void on(const QString& object_name, Handler handler);

  int run(QDialog& dialog) override;

  // objectName of every dialog run, in order (class name when it has none).
  const QStringList& runs() const { return runs_; }
  // Dialogs that came without an expectation or handler, or against the expected name.
  const QStringList& unexpected() const { return unexpected_; }
  // Expectations still waiting for their dialog.
  int pending() const { return static_cast<int>(queue_.size()); }

  // Handlers for common answers.
  static Handler accept();
  static Handler reject();

 private:
  struct Step {
    QString name;
    Handler handler;
  };
  std::deque<Step> queue_;
  std::map<QString, Handler> standing_;
  QStringList runs_;
  QStringList unexpected_;
  ModalRunner* previous_ = nullptr;
};

}  // namespace ui
