/*
 * Keeps the prompter in use in a global pointer that starts at a silent one, and forwards each
 * ask() to it. A scripted prompter installs itself on construction and restores the previous one
 * on destruction, so nested ones must end in reverse order.
 */
#include "platform/ui/prompt.h"

namespace ui {
namespace {

class SilentPrompter : public Prompter {
 public:
  // Picks the declining answer where there is one, so yes_no() returns false while nothing else is
  // installed.
  Answer ask(const Prompt& p) override {
    switch (p.buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::YesNo: return Answer::No;
      case Buttons::OkCancel: return Answer::Cancel;
      case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Ok;
  }
};

SilentPrompter g_silent;
Prompter* g_current = &g_silent;

}  // namespace

Prompter& prompter() { return *g_current; }

Prompter* install_prompter(Prompter* p) {
  Prompter* old = g_current;
  g_current = p ? p : &g_silent;
  return old;
}

Answer ask(const Prompt& prompt) { return g_current->ask(prompt); }

ScriptedPrompter::ScriptedPrompter() { previous_ = install_prompter(this); }
ScriptedPrompter::~ScriptedPrompter() { install_prompter(previous_); }

Answer ScriptedPrompter::ask(const Prompt& prompt) {
  prompts_.push_back(prompt);
  // Queued answers are not checked against the prompt's buttons: a queued Cancel is returned even
  // to a YesNo prompt.
  if (!answers_.empty()) {
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  if (prompt.default_button) return *prompt.default_button;
  return prompt.buttons == Buttons::YesNo || prompt.buttons == Buttons::YesNoCancel ? Answer::Yes
                                                                                    : Answer::Ok;
}

QStringList ScriptedPrompter::texts() const {
  QStringList out;
  for (const auto& p : prompts_) out << p.text;
  return out;
}

}  // namespace ui
