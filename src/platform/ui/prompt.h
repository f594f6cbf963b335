#pragma once
// The prompt seam: every modal message box of the program goes through one Prompter, so
// tests answer it without a display or a person and assert the exact text, icon, title
// and buttons. The application installs a QMessageBox-backed prompter; tests install a
// ScriptedPrompter.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace ui {

enum class Icon { None, Stop, Exclamation, Information, Question };
enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Prompt {
  // Braced as {text, icon, title, buttons[, default_button]}.
  Prompt(QString text_ = {}, Icon icon_ = Icon::None, QString title_ = {},
         Buttons buttons_ = Buttons::Ok, std::optional<Answer> default_button_ = std::nullopt)
      : text(std::move(text_)), icon(icon_), title(std::move(title_)), buttons(buttons_),
        default_button(default_button_) {}
  QString text;
  Icon icon = Icon::None;
  QString title;  // empty: the box has no title of its own (the application's name shows)
  Buttons buttons = Buttons::Ok;
  // The button that Enter presses; none: the first (Ok or Yes).
  std::optional<Answer> default_button;
  bool operator==(const Prompt&) const = default;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer ask(const Prompt& prompt) = 0;
};

// The prompter in use for the run. Never null: until one is installed, a prompter that
// answers Ok / No / Cancel (Cancel for Yes/No/Cancel) without showing anything is in place.
Prompter& prompter();
// Installs `p` (not owned; it must outlive its use) and returns the previous one.
Prompter* install_prompter(Prompter* p);

// Shorthands.
Answer ask(const Prompt& prompt);
inline void message(const QString& text, Icon icon = Icon::None, const QString& title = {}) {
  ask({text, icon, title, Buttons::Ok});
}
inline bool yes_no(const QString& text, const QString& title = {}, Icon icon = Icon::Question) {
  return ask({text, icon, title, Buttons::YesNo}) == Answer::Yes;
}

// Records every prompt and answers from a queue; when the queue is empty it answers the
// default button when the prompt names one, else the first button (Ok or Yes). Installs itself while it lives.
class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter();
  ~ScriptedPrompter() override;
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  Answer ask(const Prompt& prompt) override;
  void queue(Answer a) { answers_.push_back(a); }

  const std::vector<Prompt>& prompts() const { return prompts_; }
  QStringList texts() const;
  void clear() { prompts_.clear(); }

 private:
  std::vector<Prompt> prompts_;
  std::deque<Answer> answers_;
  Prompter* previous_ = nullptr;
};

}  // namespace ui
