#pragma once
// What the fuzz harnesses share: a fault of the code under test ends the
// run with a RunFault, which a harness catches to go on with its next
// input; and standard output, where the program reports, goes nowhere.

#include "run/run_fault.h"

#include <cstdio>
#include <cstdlib>

// Called once before the first input.
inline void PrepareHarness() {
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// A broken promise of the code under test: reported by libFuzzer as a crash,
// with the input that caused it.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, \
                   __LINE__);                                                  \
      std::abort();                                                            \
    }                                                                          \
  } while (0)
