// The exit hook through which the fuzz harnesses go on after a fault: it
// gets the errorlevel in place of the end of the process, and once cleared
// the process ends again.

#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

struct Ended {
  int errorlevel;
};

[[noreturn]] void ThrowEnded(int errorlevel) {
  throw Ended{errorlevel};
}

TEST(ExitHookDeathTest, TakesTheErrorlevelInsteadOfTheEndUntilCleared) {
  SetExitHook(ThrowEnded);
  int caught = -1;
  try {
    ExitProcess(253);
  } catch (const Ended& ended) {
    caught = ended.errorlevel;
  }
  SetExitHook(nullptr);
  EXPECT_EQ(caught, 253);
  EXPECT_EXIT(ExitProcess(252), ::testing::ExitedWithCode(252), "");
}

}  // namespace
