/*
 * Gives the local date and time from the system clock, or the one held in g_fixed for as long as
 * that is set.
 */
#include "platform/clock.h"

#include <ctime>
#include <optional>

namespace platform {
namespace {
std::optional<LocalDateTime> g_fixed;
}

LocalDateTime now() {
  if (g_fixed) return *g_fixed;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec};
}

void set_fixed_now(const LocalDateTime& t) { g_fixed = t; }
void reset_clock() { g_fixed.reset(); }

}  // namespace platform
