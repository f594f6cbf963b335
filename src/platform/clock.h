#pragma once
// The run's one clock. Every "today" and every timestamp of the program comes from
// here, so tests can fix the date. Not thread-safe: the program has one thread.

#include <chrono>

namespace platform {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // calendar date
  int seconds = 0;                   // seconds since local midnight
};

// The current local date and time, or the time set by set_fixed_now().
LocalDateTime now();
// Fixes the clock (tests). The clock then stays at that instant until reset.
void set_fixed_now(const LocalDateTime& t);
void reset_clock();

}  // namespace platform
