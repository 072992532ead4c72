#pragma once
// What the fuzz harnesses share: the program's faults end the process
// through ExitProcess, which here throws instead, so that one process can
// try input after input; and standard output, where the program reports,
// goes nowhere.

#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

// Thrown by the exit hook in place of the end of the process.
struct ProcessEnded {
  int errorlevel;
};

[[noreturn]] inline void ThrowProcessEnded(int errorlevel) {
  throw ProcessEnded{errorlevel};
}

// Called once before the first input.
inline void PrepareHarness() {
  SetExitHook(ThrowProcessEnded);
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
