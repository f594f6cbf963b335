/*
 * Carries the calls of one launch over a single client and stops at the first failure. start(), or
 * the first call(), binds the client; both pass a failure to abandon(), which stores it as the
 * answer to later calls.
 */
#include "service/launcher.h"

#include "platform/ui/prompt.h"

namespace service {
namespace {
Launcher* g_current = nullptr;
}

Launcher::Launcher(soap::Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
  g_current = this;
}

Launcher::~Launcher() {
  if (g_current == this) g_current = nullptr;
}

Launcher* Launcher::current() { return g_current; }

bool Launcher::start() {
  if (abandoned_) return false;
  if (client_) return true;
  auto c = soap::Client::bind(settings_);
  if (!c) {
    abandon(c.failure());
    return false;
  }
  client_ = std::move(c.value());
  return true;
}

Answer Launcher::call(Operation op, const std::vector<soap::Argument>& arguments) {
  if (abandoned_) return failure_;
  if (!client_ && !start()) return failure_;
  Answer answer =
      checked_answer(op, client_->call_table(operation_name(op), arguments, effect_of(op)));
  if (!answer.ok()) abandon(answer.failure());
  return answer;
}

void Launcher::abandon(const soap::Failure& f) {
  if (abandoned_) return;
  // Set before the box and the signal, so a call made while they run gets the stored failure.
  abandoned_ = true;
  failure_ = f;
  ui::message(f.user_text());
  emit abandoned();
}

}  // namespace service
