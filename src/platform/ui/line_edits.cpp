#include "platform/ui/line_edits.h"

#include "platform/ui/filter_once.h"
#include "platform/ui/prompt.h"

#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace ui {

QString to_upper_same_length(const QString& text) {
  QString out = text;
  for (int i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c.isHighSurrogate() || c.isLowSurrogate()) continue;
    const QString up = QString(c).toUpper();
    if (up.size() == 1) out[i] = up.at(0);
  }
  return out;
}

QValidator::State UpperValidator::validate(QString& input, int&) const {
  input = to_upper_same_length(input);
  return Acceptable;
}

namespace {

bool is_slot(QChar p) { return p == QLatin1Char('X') || p == QLatin1Char('A') || p == QLatin1Char('9'); }

// The character `c` shaped for slot `p`, or a null QChar when it does not fit.
QChar fit_slot(QChar p, QChar c) {
  if (p == QLatin1Char('9')) return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c : QChar();
  if (p == QLatin1Char('A') && !c.isLetter()) return QChar();
  const QString up = QString(c).toUpper();
  return up.size() == 1 ? up.at(0) : c;
}

}  // namespace

QValidator::State MaskValidator::validate(QString& input, int& pos) const {
  QString shaped;
  int new_pos = pos;
  qsizetype p = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input.at(i);
    if (p >= pattern_.size()) return Invalid;
    // A literal of the pattern is put in when the next typed character belongs to the
    // slot after it ("12" then "0" in "99-99-9999" gives "12-0").
    while (p < pattern_.size() && !is_slot(pattern_.at(p)) && c != pattern_.at(p)) {
      shaped += pattern_.at(p++);
      if (i < pos) ++new_pos;
    }
    if (p >= pattern_.size()) return Invalid;
    const QChar slot = pattern_.at(p);
    if (!is_slot(slot)) {
      shaped += c;  // the literal typed as it is
    } else {
      const QChar f = fit_slot(slot, c);
      if (f.isNull()) return Invalid;
      shaped += f;
    }
    ++p;
  }
  input = shaped;
  pos = std::min(new_pos, static_cast<int>(shaped.size()));
  return Acceptable;
}

namespace {

bool holds_only_zero(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c != QLatin1Char('0') && c != QLatin1Char('.') && c != QLatin1Char(',')) return false;
  return true;
}

// Set on the second box of a code being corrected (correct_in): the next move-on into it
// selects its value, so that the rest of the code typed replaces it. Any focus into the
// box ends it.
constexpr const char* kGivesWay = "zelvora_value_gives_way";

class GivesWayEnds : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) watched->setProperty(kGivesWay, QVariant());
    return false;
  }
};

// Puts the focus in `to` as a move-on does: nothing of what `to` holds is selected, so
// the next key typed adds to its value instead of replacing it; unless its value is to
// give way (a number box showing only its zero, the rest of a code being corrected).
void enter(QWidget* to) {
  const bool gives_way = to->property(kGivesWay).toBool();
  to->setFocus(Qt::OtherFocusReason);
  QWidget* got = to->window()->focusWidget();
  if (!got || (got != to && !to->isAncestorOf(got) && got != to->focusProxy())) return;
  if (auto* edit = qobject_cast<QLineEdit*>(got)) {
    edit->deselect();
    edit->end(false);
    // A number box showing only its zero holds no value yet: what is typed replaces it.
    if (gives_way || (is_number_box(edit) && holds_only_zero(edit->text()))) edit->selectAll();
  }
}

// Moves on as typing past a full box does.
class AdvanceFilter : public QObject {
 public:
  explicit AdvanceFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || busy_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod))
      return false;
    // The key is handled here, in full, before the move: every handler of the box's
    // signals has run when the focus leaves, whatever the order they were connected in,
    // and the boxes they enable can take the focus.
    const QString before = edit_->text();
    QPointer<QLineEdit> edit = edit_;
    busy_ = true;
    const bool handled = static_cast<QObject*>(edit_)->event(event);
    if (!edit) return true;
    busy_ = false;
    const QString after = edit_->text();
    const int max = edit_->maxLength();
    if (after != before && after.size() >= max && edit_->cursorPosition() >= max &&
        edit_->window()->focusWidget() == edit_)
      focus_next(edit_);
    return handled;
  }

 private:
  QLineEdit* edit_;
  bool busy_ = false;
};

}  // namespace

void focus_next(QWidget* from) {
  QWidget* window = from->window();
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window) ||
        w->window() != window)
      continue;
    enter(w);
    // A control whose turn has not come turns the focus away (an entry guard): the next
    // one is tried. A check of the box left that kept the focus there ends the move.
    if (window->focusWidget()) return;
  }
  // Nowhere to go: the focus stays in the box rather than nowhere.
  if (!window->focusWidget()) from->setFocus(Qt::OtherFocusReason);
}

void advance_when_full(QLineEdit* edit) { edit->installEventFilter(new AdvanceFilter(edit)); }

namespace {

class BlankEntryFilter : public QObject {
 public:
  explicit BlankEntryFilter(QComboBox* combo) : QObject(combo), combo_(combo) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != combo_ || event->type() != QEvent::KeyPress || combo_->count() < 2) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int last = combo_->count() - 1;
    if (key == Qt::Key_Down && combo_->currentIndex() == last) {
      combo_->setCurrentIndex(0);
      return true;
    }
    if (key == Qt::Key_Up && combo_->currentIndex() == 0) {
      combo_->setCurrentIndex(last);
      return true;
    }
    return false;
  }

 private:
  QComboBox* combo_;
};

}  // namespace

namespace {

class ZeroFilter : public QObject {
 public:
  explicit ZeroFilter(QLineEdit* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::KeyPress && !box_->hasSelectedText() &&
        holds_only_zero(box_->text())) {
      const QString typed = static_cast<QKeyEvent*>(event)->text();
      if (!typed.isEmpty() && typed.at(0).isDigit()) box_->clear();
    }
    return false;
  }

 private:
  QLineEdit* box_;
};

}  // namespace

void zero_gives_way(QLineEdit* box) {
  filter_once(box, QStringLiteral("zero_gives_way"), [box] { return new ZeroFilter(box); });
}

bool is_number_box(const QLineEdit* box) {
  const QValidator* v = box->validator();
  if (qobject_cast<const QIntValidator*>(v) || qobject_cast<const QDoubleValidator*>(v)) return true;
  const auto* mask = qobject_cast<const MaskValidator*>(v);
  if (!mask || mask->pattern().isEmpty()) return false;
  for (QChar p : mask->pattern())
    if (p != QLatin1Char('9')) return false;
  return true;
}

bool holds_no_value(const QLineEdit* box) {
  return box->text().trimmed().isEmpty() || (is_number_box(box) && holds_only_zero(box->text()));
}

QWidget* first_box_to_type(QWidget& area) {
  QWidget* root = area.window();
  for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
    if (w->window() != root || (&area != root && !area.isAncestorOf(w)) || !(w->focusPolicy() & Qt::TabFocus) ||
        !w->isEnabled() || !w->isVisibleTo(root))
      continue;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (combo->isEditable() && combo->currentText().trimmed().isEmpty()) return combo;
      continue;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    // The line edit of an editable list is reached as its list.
    if (!edit || edit->isReadOnly() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
    if (holds_no_value(edit)) return edit;
  }
  return nullptr;
}

namespace {

class LeaveFilter : public QObject {
 public:
  LeaveFilter(QLineEdit* box, std::function<void()> left) : QObject(box), left_(std::move(left)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left_();
    return false;
  }

 private:
  std::function<void()> left_;
};

}  // namespace

void on_leaving(QLineEdit* box, std::function<void()> left) {
  box->installEventFilter(new LeaveFilter(box, std::move(left)));
}

void fit_width_to_text(QLineEdit* box, int characters) {
  const QFontMetrics fm(box->font());
  int width = fm.horizontalAdvance(box->text()) + 16;
  if (QScreen* screen = box->screen()) width = std::min(width, screen->availableGeometry().width() / 2);
  box->setMinimumWidth(std::max(width, fm.horizontalAdvance(QLatin1Char('W')) * characters + 12));
}

void arrows_pass_blank_entry(QComboBox* combo) { combo->installEventFilter(new BlankEntryFilter(combo)); }

void start_typing_in(QWidget* box) {
  if (box && box->isEnabled()) enter(box);
}

namespace {

// A box whose value is typed again whole rather than put right: one that takes no more
// characters (a key typed at its end would go nowhere), or one whose characters are hidden.
bool retyped_whole(const QLineEdit* box) {
  return box->text().size() >= box->maxLength() || box->echoMode() != QLineEdit::Normal;
}

}  // namespace

void correct_in(QWidget* box, QLineEdit* rest) {
  if (!box || !box->isEnabled()) return;
  enter(box);
  auto* edit = qobject_cast<QLineEdit*>(box->window()->focusWidget());
  if (edit && (edit == box || edit == box->focusProxy()) && retyped_whole(edit)) edit->selectAll();
  if (!rest || !retyped_whole(rest)) return;
  filter_once(rest, QStringLiteral("zelvora_gives_way_ends"), [rest] { return new GivesWayEnds(rest); });
  rest->setProperty(kGivesWay, true);
}

void fit_width(QLineEdit* edit, int characters) {
  if (characters <= 0 || characters > 60) return;
  const QFontMetrics fm(edit->font());
  // The widest capital, plus room for the frame and the cursor.
  edit->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('W')) * characters + 12);
}

UpperLineEdit::UpperLineEdit(int max_length, QWidget* parent) : QLineEdit(parent) {
  setMaxLength(max_length);
  setValidator(new UpperValidator(this));
  fit_width(this, max_length);
  advance_when_full(this);
}

MaskedLineEdit::MaskedLineEdit(const QString& pattern, QWidget* parent) : QLineEdit(parent) {
  setMaxLength(static_cast<int>(pattern.size()));
  setValidator(new MaskValidator(pattern, this));
  fit_width(this, static_cast<int>(pattern.size()));
  advance_when_full(this);
  if (is_number_box(this)) zero_gives_way(this);
}

bool date_text_ok(const QString& text) {
  QString digits = text;
  digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
  if (digits.isEmpty()) return true;
  return QDate::fromString(text, QStringLiteral("dd-MM-yyyy")).isValid();
}

void refuse_date() {
  message(QStringLiteral("Data non valida!\nInserire giorno, mese e anno esistenti (gg-mm-aaaa)."),
          Icon::Stop, QStringLiteral("Attenzione"));
}

DateLineEdit::DateLineEdit(QWidget* parent) : MaskedLineEdit(QStringLiteral("99-99-9999"), parent) {}

void DateLineEdit::focusOutEvent(QFocusEvent* event) {
  MaskedLineEdit::focusOutEvent(event);
  // A message box or a menu opening is not leaving the box.
  const Qt::FocusReason reason = event->reason();
  if (refusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      date_text_ok(text()) || !isEnabled())
    return;
  refusing_ = true;
  refuse_date();
  setFocus(Qt::OtherFocusReason);
  selectAll();
  refusing_ = false;
}

}  // namespace ui
