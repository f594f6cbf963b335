#pragma once
// A prompter for whole roads through the program: it keeps every box shown and answers each
// question by its text, Yes unless a text it contains is given another answer.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/prompt.h"

namespace testsupport {

class TextAnswers : public ui::Prompter {
 public:
  TextAnswers() : previous_(ui::install_prompter(this)) {}
  ~TextAnswers() override { ui::install_prompter(previous_); }
  TextAnswers(const TextAnswers&) = delete;
  TextAnswers& operator=(const TextAnswers&) = delete;

  ui::Answer ask(const ui::Prompt& p) override {
    prompts.push_back(p);
    texts << p.text;
    if (on_ask) on_ask(p);
    if (p.buttons != ui::Buttons::YesNo) return ui::Answer::Ok;
    for (const auto& [part, answer] : answers)
      if (p.text.contains(part)) return answer;
    return ui::Answer::Yes;
  }
  void clear() {
    prompts.clear();
    texts.clear();
  }

  std::vector<ui::Prompt> prompts;
  QStringList texts;
  // A question containing the key gets its answer.
  std::map<QString, ui::Answer> answers;
  // Told of each box as it is shown, before it is answered.
  std::function<void(const ui::Prompt&)> on_ask;

 private:
  ui::Prompter* previous_;
};

}  // namespace testsupport
