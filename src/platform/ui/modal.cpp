/*
 * Sends modal dialogs through one replaceable runner, held in a global pointer that starts at a
 * runner calling exec(). run_modal() first shrinks the dialog to its screen, then hands it over. A
 * scripted runner puts itself in that pointer for its lifetime and drives each dialog with a
 * handler, without an event loop of its own.
 */
#include "platform/ui/modal.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>

namespace ui {
namespace {

class ExecRunner : public ModalRunner {
 public:
  int run(QDialog& dialog) override { return dialog.exec(); }
};

ExecRunner g_exec;
ModalRunner* g_runner = &g_exec;

QString name_of(const QDialog& dialog) {
  const QString n = dialog.objectName();
  return n.isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : n;
}

}  // namespace

ModalRunner& modal_runner() { return *g_runner; }

ModalRunner* install_modal_runner(ModalRunner* runner) {
  ModalRunner* old = g_runner;
  g_runner = runner ? runner : &g_exec;
  return old;
}

void fit_to_screen(QWidget& window) {
  // A window with a parent is measured against the parent's screen, since it has not been placed
  // yet.
  QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // A title bar and borders lie outside the widget's size.
  const QSize room = screen->availableGeometry().size() - QSize(16, 48);
  // With 1024x768 available, room is 1008x720, so a 1200x700 window becomes 1008x700: each side is
  // cut on its own.
  const QSize size = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  window.resize(size.boundedTo(room));
}

int run_modal(QDialog& dialog) {
  fit_to_screen(dialog);
  return g_runner->run(dialog);
}

// Scripted runners nest like a stack: each restores the one it replaced, so the last created must
// be destroyed first.
ScriptedModals::ScriptedModals() { previous_ = install_modal_runner(this); }
ScriptedModals::~ScriptedModals() { install_modal_runner(previous_); }

void ScriptedModals::expect(const QString& object_name, Handler handler) {
  queue_.push_back({object_name, std::move(handler)});
}

void ScriptedModals::on(const QString& object_name, Handler handler) {
  standing_[object_name] = std::move(handler);
}

int ScriptedModals::run(QDialog& dialog) {
  const QString name = name_of(dialog);
  runs_ << name;
  Handler handler;
  // Only the front step is compared. If its name differs it stays pending, and the dialog goes to
  // its standing handler or is rejected.
  if (!queue_.empty() && (queue_.front().name.isEmpty() || queue_.front().name == name)) {
    handler = std::move(queue_.front().handler);
    // Removed before the handler runs, so that a nested dialog opened by it meets the next step.
    queue_.pop_front();
  } else if (auto it = standing_.find(name); it != standing_.end()) {
    handler = it->second;
  } else {
    unexpected_ << name;
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  // A handler that leaves the dialog unanswered thus yields Rejected, not a result left from an
  // earlier run.
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  try {
    if (handler) handler(dialog);
  } catch (const std::exception&) {
    // A failing test assertion inside a handler must not unwind through Qt code.
    unexpected_ << name + QStringLiteral(" (handler threw)");
  }
  const int result = dialog.result();
  dialog.hide();
  return result;
}

ScriptedModals::Handler ScriptedModals::accept() {
  return [](QDialog& d) { d.accept(); };
}

ScriptedModals::Handler ScriptedModals::reject() {
  return [](QDialog& d) { d.reject(); };
}

}  // namespace ui
