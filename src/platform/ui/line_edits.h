#pragma once
// Line edits that shape what is typed: UpperLineEdit turns letters into capitals as they
// are typed and holds at most a given number of characters; MaskedLineEdit also checks
// each position against a pattern; CodeLineEdit is the registration-code box (two
// characters in capitals, then five digits). Text a program sets is taken as it is.
// Typing into the last free position of any of them moves the focus on to the next
// control, as the whole program does, and each is wide enough for its characters.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <functional>

namespace ui {

// Capitals one character at a time, so the length never changes (a letter whose capital
// is two letters, like the German sharp s, stays as it is).
QString to_upper_same_length(const QString& text);

// Moves the focus on to the next control once typing fills the box's last position: after
// the key is handled in full (every handler of the box's signals has run), to the next
// control of the tab chain that is enabled and takes the focus, with nothing of its value
// selected and the cursor at its end (a number box that shows only its zero holds no value
// yet: its zero is selected, so that what is typed replaces it).
void advance_when_full(QLineEdit* edit);
// The move itself: the next control after `from` in the tab chain that is enabled, shown
// and takes the focus (one that turns it away is passed over); `from` keeps the focus
// when there is none.
void focus_next(QWidget* from);
// Makes the box wide enough to show `characters` capitals (ignored for long boxes).
void fit_width(QLineEdit* edit, int characters);

class UpperValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Pattern letters, one per position: 'X' any character, turned to capitals; 'A' a letter,
// turned to capitals; '9' a digit; any other character stands for itself and is put in
// by itself when the next character typed belongs after it. A text that matches the
// start of the pattern is acceptable (a box may hold an incomplete code: the searches
// take a prefix).
class MaskValidator : public QValidator {
  Q_OBJECT
 public:
  explicit MaskValidator(QString pattern, QObject* parent = nullptr)
      : QValidator(parent), pattern_(std::move(pattern)) {}
  State validate(QString& input, int& pos) const override;
  const QString& pattern() const { return pattern_; }

 private:
  QString pattern_;
};

class UpperLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit UpperLineEdit(int max_length = 32767, QWidget* parent = nullptr);
};

class MaskedLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit MaskedLineEdit(const QString& pattern, QWidget* parent = nullptr);
};

// The 7-position registration code: two characters in capitals, then five digits.
class CodeLineEdit : public MaskedLineEdit {
  Q_OBJECT
 public:
  explicit CodeLineEdit(QWidget* parent = nullptr) : MaskedLineEdit(QStringLiteral("XX99999"), parent) {}
};

// A drop-down list whose last entry is the blank one (no value): Down on it goes on to the
// first entry and Up on the first entry to it, so the blank entry never stops the arrows.
void arrows_pass_blank_entry(QComboBox* combo);

// A number box showing only its zero holds no value yet: the first character typed into it,
// wherever its cursor was put, replaces the zero ("0" then "150" is 150, not 15). Every
// MaskedLineEdit of digits only is such a box from the start.
void zero_gives_way(QLineEdit* box);
// Whether `box` takes a number: an integer or decimal validator, or a mask of digits only.
bool is_number_box(const QLineEdit* box);
// Whether `box` holds no value yet: empty, blanks, or a number box showing only its zero.
bool holds_no_value(const QLineEdit* box);

// The first box of `area` (a window or a part of one), in its window's tab chain, that
// takes typing (a line edit that is not read-only, or an editable drop-down list), is
// enabled and shown, and holds no value yet; null when every box holds one.
QWidget* first_box_to_type(QWidget& area);
// Runs `left` each time the person leaves `box` for another control of its window (Tab,
// Shift+Tab, a click elsewhere), whether or not anything was typed; a message box or a
// menu opening over it is not leaving it.
void on_leaving(QLineEdit* box, std::function<void()> left);
// Makes `box` wide enough for what it holds (at most half the screen), and never narrower
// than `characters` capitals: a name shown whole when the screen has room.
void fit_width_to_text(QLineEdit* box, int characters = 20);

// Puts the cursor in `box` as a person expects after a button made it ready for typing:
// the focus in it, its value whole and unselected, the cursor at its end.
void start_typing_in(QWidget* box);
// Puts the cursor in `box` to correct what a refusal was about, as start_typing_in does,
// except that a value that is typed again whole rather than put right is selected, so that
// what is typed replaces it: a box that takes no more characters (a full code box, where
// every key typed would go nowhere) and one whose characters are hidden (a password). A
// code typed in two boxes is corrected as a whole: when `rest`, its second box, is full
// too, the move-on from the first selects its value, so the rest of the code typed
// replaces it as well; once the focus has been in `rest`, it is entered as usual again.
void correct_in(QWidget* box, QLineEdit* rest = nullptr);

// Whether a date box's text is a date that exists (dd-mm-yyyy), or empty.
bool date_text_ok(const QString& text);
// The refusal of a date that does not exist or is incomplete: "Data non valida!" and how a
// date is typed, stop icon, title "Attenzione". Every date box of the program says this.
void refuse_date();

// The date box dd-mm-yyyy, the one every form uses. Leaving it with a date that does not
// exist ("31-04-2026", "29-02-2027") or is incomplete says so (refuse_date()) and keeps
// the focus in it; an empty box is no date. A button that takes the date checks it again
// (date_text_ok(), refuse_date()): the box never lets such a date go, so the focus is
// still in it.
class DateLineEdit : public MaskedLineEdit {
  Q_OBJECT
 public:
  explicit DateLineEdit(QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool refusing_ = false;
};

}  // namespace ui
