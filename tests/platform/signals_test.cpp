#include "platform/process.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int breaksHandled = 0;

void CountBreak() {
  ++breaksHandled;
}

TEST(SignalsDeathTest, ABreakIsHandledAtTheNextPoll) {
  EXPECT_EXIT(
      {
        InstallBreakHandler(CountBreak);
        std::raise(SIGINT);
        PollBreak();
        std::_Exit(breaksHandled == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

// The default action of both signals ends the process as well: what shows
// the handler at work is the file it removes. The handler only notes the
// signal; the process ends with it at the next poll.
TEST(SignalsDeathTest, AHangupOrTerminationRemovesTheFileAndEndsWithTheSignalAtThePoll) {
  for (int signalNumber : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(signalNumber));
    TempFolder folder;
    const std::string unfinished = folder / "unfinished.WK1";
    WriteFile(unfinished, "partial");
    WriteFile(folder / "other.txt", "kept");
    EXPECT_EXIT(
        {
          InstallBreakHandler(CountBreak);
          SetRemoveOnAbort(unfinished);
          std::raise(signalNumber);
          std::fputs("still running", stderr);
          PollBreak();
          std::_Exit(7);
        },
        ::testing::KilledBySignal(signalNumber), "still running");
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"other.txt"});
  }
}

// Started with a signal ignored (under nohup, or as a background job of a
// script), the program keeps ignoring it.
TEST(SignalsDeathTest, SignalsIgnoredAtTheStartStayIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        InstallBreakHandler(CountBreak);
        std::raise(SIGHUP);
        std::raise(SIGINT);
        PollBreak();
        std::_Exit(breaksHandled == 0 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
