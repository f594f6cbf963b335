/*
 * Prepares a dialog and hands it to whichever runner is installed: the default one enters Qt's
 * modal loop, a scripted one lets a handler drive the dialog instead. run_modal() is the path
 * through it: the window is shrunk to its screen, its controls get accessible names from the
 * labels, groups or tabs around them, Enter is wired to the focused button, and only then does the
 * runner start. The runner in use is one shared pointer, swapped by install_modal_runner(), which
 * a ScriptedModals does on construction and undoes on destruction. Preparing the same dialog again
 * is harmless, since the names are marked and the key filter is installed once.
 */
#include "platform/ui/modal.h"

#include "platform/ui/filter_once.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <exception>

namespace ui {
namespace {

class ExecRunner : public ModalRunner {
 public:
  int run(QDialog& dialog) override { return dialog.exec(); }
};

ExecRunner g_exec;
ModalRunner* g_runner = &g_exec;

// The class name comes from the meta-object, so an unnamed plain QMessageBox is scripted as
// "QMessageBox", and a class in a namespace needs its qualified name.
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
  QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // A title bar and borders lie outside the widget's size.
  const QSize room = screen->availableGeometry().size() - QSize(16, 48);
  // Until a window is resized or shown, size() is only Qt's placeholder, so the hint stands for
  // the size it will open with. Each dimension is bounded by itself: with 1366x768 available the
  // room is 1350x720, and a 1400x600 window becomes 1350x600.
  const QSize size = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  window.resize(size.boundedTo(room));
}

namespace {

// The layout under `layout` that holds `w` as one of its own items, or null.
QLayout* holder_of(QLayout* layout, QWidget* w) {
  if (!layout) return nullptr;
  if (layout->indexOf(w) >= 0) return layout;
  // Items that are widgets or spacers have no layout(), and the null check at the top ends the
  // recursion for them.
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* found = holder_of(layout->itemAt(i)->layout(), w)) return found;
  return nullptr;
}

QLabel* label_at(QLayoutItem* item) {
  return item && item->widget() ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The label that stands before `w` in its layout: the form layout's label of its row, the
// nearest label to its left in a grid row (boxes of one code side by side share it), or
// the item before it in a box.
QLabel* label_before(QWidget* w) {
  QWidget* parent = w->parentWidget();
  QLayout* layout = parent ? holder_of(parent->layout(), w) : nullptr;
  if (!layout) return nullptr;
  if (auto* form = qobject_cast<QFormLayout*>(layout))
    return qobject_cast<QLabel*>(form->labelForField(w));
  const int index = layout->indexOf(w);
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    int row, column, rows, columns;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // Columns without a label are stepped over: with a label in column 0 and boxes in columns 1
    // and 2, the box in column 2 passes its neighbour and finds the same label.
    for (int c = column - 1; c >= 0; --c) {
      QLayoutItem* item = grid->itemAtPosition(row, c);
      if (QLabel* l = label_at(item)) return l;
    }
    return nullptr;
  }
  return index > 0 ? label_at(layout->itemAt(index - 1)) : nullptr;
}

QString caption(QString text) { return text.remove(QLatin1Char('&')).simplified(); }

bool names_itself(QWidget* w) { return qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w); }

bool is_control(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
         qobject_cast<QTabWidget*>(w);
}

// The name of `w` from what stands around it, or empty.
QString derived_name(QWidget& root, QWidget* w) {
  if (QLabel* label = label_before(w)) {
    // A label shared by several boxes stays the buddy of the first one that reaches it, and a
    // buddy set by the form itself is never replaced.
    if (label->parentWidget() == w->parentWidget() && !label->buddy()) label->setBuddy(w);
    if (const QString text = caption(label->text()); !text.isEmpty()) return text;
  }
  // The walk goes outwards and includes `root`, so the innermost titled group or tab page wins.
  for (QWidget* up = w->parentWidget(); up && up != root.parentWidget(); up = up->parentWidget()) {
    if (auto* group = qobject_cast<QGroupBox*>(up); group && !group->title().isEmpty())
      return caption(group->title());
    // A tab page is not a direct child of its QTabWidget: an internal stacked widget lies between,
    // hence the two steps up.
    QWidget* stack = up->parentWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
      if (const int page = tabs->indexOf(up); page >= 0) return caption(tabs->tabText(page));
  }
  return {};
}

constexpr const char* kNamedHere = "zelvora_named_from_caption";

}  // namespace

void name_controls(QWidget& root) {
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (names_itself(w) || !is_control(w)) continue;
    // Names given elsewhere are kept; names given here follow their captions again.
    if (!w->accessibleName().isEmpty() && !w->property(kNamedHere).toBool()) continue;
    // The line edit inside a spin box or an editable list is named with its owner.
    if (qobject_cast<QLineEdit*>(w) && w->parentWidget() &&
        (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
      continue;
    QString name = derived_name(root, w);
    if (name.isEmpty()) name = w->objectName();
    w->setAccessibleName(name);
    // Without this mark, the next run would take the name for one given elsewhere and keep it
    // after the caption had changed.
    w->setProperty(kNamedHere, true);
  }
}

void centre_over_parent(QWidget& window) {
  QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  QScreen* screen = parent ? parent->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect avail = screen->availableGeometry();
  const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : avail;
  QRect r = window.frameGeometry();
  r.moveCenter(over.center());
  // Right and bottom are corrected before left and top, so a window larger than the screen keeps
  // its top left corner in view: 1600 wide on a 1366 screen, it is first moved to x = -234, then
  // to 0.
  if (r.right() > avail.right()) r.moveRight(avail.right());
  if (r.bottom() > avail.bottom()) r.moveBottom(avail.bottom());
  if (r.left() < avail.left()) r.moveLeft(avail.left());
  if (r.top() < avail.top()) r.moveTop(avail.top());
  window.move(r.topLeft());
}

namespace {

class EnterPresses : public QObject {
 public:
  explicit EnterPresses(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // A button that takes Enter itself has taken it; one that does not passes it on to
    // its dialog, where it arrives here.
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the keypad carries KeypadModifier, which is masked out; with Ctrl, Shift or Alt
    // held the key goes on to the dialog.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier))
      return false;
    auto* button = qobject_cast<QPushButton*>(dialog_->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisibleTo(dialog_)) return false;
    key->accept();
    button->click();
    // Consuming the event keeps QDialog from also pressing its default button for the same key.
    return true;
  }

 private:
  QDialog* dialog_;
};

}  // namespace

void enter_presses_focused_button(QDialog& dialog) {
  filter_once(&dialog, QStringLiteral("zelvora_enter_presses_focused_button"),
              [&dialog] { return new EnterPresses(&dialog); });
}

int run_modal(QDialog& dialog) {
  fit_to_screen(dialog);
  name_controls(dialog);
  enter_presses_focused_button(dialog);
  return g_runner->run(dialog);
}

ScriptedModals::ScriptedModals() { previous_ = install_modal_runner(this); }
// Lifetimes must nest, the last one built going first, because each puts back the runner it found.
ScriptedModals::~ScriptedModals() { install_modal_runner(previous_); }

void ScriptedModals::expect(const QString& object_name, Handler handler) {
  queue_.push_back({object_name, std::move(handler)});
}

// A second call for the same name replaces the first handler. An empty name is no wildcard here,
// unlike in expect().
void ScriptedModals::on(const QString& object_name, Handler handler) {
  standing_[object_name] = std::move(handler);
}

int ScriptedModals::run(QDialog& dialog) {
  const QString name = name_of(dialog);
  runs_ << name;
  Handler handler;
  // Only the front expectation is compared. When its name differs it stays queued, and the dialog
  // falls to a standing handler or is recorded as unexpected.
  if (!queue_.empty() && (queue_.front().name.isEmpty() || queue_.front().name == name)) {
    // Taken out of the queue before it runs, since a handler may open a nested dialog that
    // re-enters run() and must meet the next expectation.
    handler = std::move(queue_.front().handler);
    queue_.pop_front();
  } else if (auto it = standing_.find(name); it != standing_.end()) {
    handler = it->second;
  } else {
    unexpected_ << name;
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  // Clears the result of an earlier run, so a handler that gives no answer counts as a rejection.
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

// Calls the dialog's own virtual accept(), so a form that overrides it runs its checks; if it
// refuses, run() still returns Rejected.
ScriptedModals::Handler ScriptedModals::accept() {
  return [](QDialog& d) { d.accept(); };
}

ScriptedModals::Handler ScriptedModals::reject() {
  return [](QDialog& d) { d.reject(); };
}

}  // namespace ui
