// Defaults of the sanitizers for every test program, read only by a sanitizer build
// (preset debug-asan): undefined behaviour stops the test at its first report, and leaks
// that lie wholly inside system libraries are suppressed by the file lsan.supp, where each
// entry says why. Options given in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS come after
// these and win.

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1"; }

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

const char* __lsan_default_options() { return "suppressions=" ZELVORA_LSAN_SUPPRESSIONS; }

}  // extern "C"

#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

// Leaks are checked once every test has run, while the plugins Qt loaded are still
// there: at exit Qt unloads them, and LeakSanitizer can then trip over the thread-local
// storage they leave behind (it stops with "Tracer caught signal 11" instead of a
// report). The check made here is the whole check: the one at exit is then skipped.
class LeakCheckBeforeExit : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] const ::testing::Environment* const leak_check =
    ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
#endif
