#include "platform/ui/line_edits.h"

#include <QFontMetrics>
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

// The next control of the tab chain that can take the focus, as Tab would pick it.
void focus_next(QWidget* from) {
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window())) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace

void advance_when_full(QLineEdit* edit) {
  // Only typing moves on (textEdited is not emitted for text a program sets), and only
  // when the last position has just been filled with the cursor behind it.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    if (text.size() >= edit->maxLength() && edit->cursorPosition() >= edit->maxLength())
      focus_next(edit);
  });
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
}

}  // namespace ui
