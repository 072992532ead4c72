#include "platform/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

int breaksHandled = 0;

int CountBreak() {
  ++breaksHandled;
  return 1;
}


TEST(SignalsDeathTest, ABreakIsHandledAtTheNextPoll) {
  EXPECT_EXIT(
      {
        InstallBreakHandler(CountBreak, 251);
        std::raise(SIGINT);
        PollBreak();
        std::_Exit(breaksHandled == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(SignalsDeathTest, AHangupEndsTheProcessWithItsSignal) {
  EXPECT_EXIT(
      {
        InstallBreakHandler(CountBreak, 251);
        std::raise(SIGHUP);
        std::_Exit(7);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

// Started with a signal ignored (under nohup, or as a background job of a
// script), the program keeps ignoring it.
TEST(SignalsDeathTest, SignalsIgnoredAtTheStartStayIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        InstallBreakHandler(CountBreak, 251);
        std::raise(SIGHUP);
        std::raise(SIGINT);
        PollBreak();
        std::_Exit(breaksHandled == 0 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
