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
