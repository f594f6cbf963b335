#pragma once
// Tests that need a program of another maker (Perl's XBase, say; scripts/install-deps
// installs them) skip on a machine without it, except under CI, where a missing tool is
// a failure rather than a silent skip.

#include <cstdlib>

#include <gtest/gtest.h>

#define NEEDS_TOOL(available, what)                                                            \
  do {                                                                                          \
    if (!(available)) {                                                                         \
      if (std::getenv("CI")) FAIL() << what << " is missing (scripts/install-deps installs it)"; \
      GTEST_SKIP() << what << " is missing";                                                    \
    }                                                                                           \
  } while (0)
