// An input converted in blocks on worker threads (two, forced here).
// A read of the input that fails anywhere in that pass still ends the run
// with 254 and leaves no worksheet, and a run without a fault writes the
// worksheet that one line at a time writes. The run is called in-process in
// a child, so that the read can be made to fail.

#include "convert/workers.h"
#include "driver/driver.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "run/options.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kLayout = "Name,5,L\nQty,3,N\nPrice,6,N2\nDay,8,Dd.m.y\n";

std::string Lines(int count) {
  std::string input;
  for (int i = 0; i < count; ++i) {
    input += "Item" + std::to_string(i % 10) + " " + std::to_string(10 + i % 90) + std::to_string(100000 + i).substr(0, 6) +
             "0" + std::to_string(1 + i % 9) + ".0" + std::to_string(1 + i % 9) + ".93\n";
  }
  return input;
}

constexpr std::size_t kReadSize = 512;

class BlockConversionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "in.txt", input);
    WriteFile(folder / "lay.txt", kLayout);
  }

  // Runs the conversion with messages off, read number `failingRead` of
  // kReadSize bytes failing (0: none) and the thread starts after the first
  // `threadsStarted` failing (-1: none); ends the process.
  [[noreturn]] void RunFailingRead(long failingRead, int threadsStarted = -1) {
    if (chdir(folder.path().c_str()) != 0) std::_Exit(1);
    options = Options();
    const char* argv[] = {"kolverta", "in.txt", "lay.txt", "/v-", "/wout", nullptr};
    FailTextReadNumber(failingRead, kReadSize);
    // Two workers, however small the input and whatever the machine.
    ForceConversionWorkers(2);
    FailWorkerThreadStartsAfter(threadsStarted);
    std::exit(RunConversion(5, argv));
  }

  const std::string input = Lines(3000);
  TempFolder folder;
};

TEST_F(BlockConversionDeathTest, AFailedReadOfTheInputEndsTheRunWith254) {
  // The layout takes two reads and the end of its first pass; the scan one
  // read a block of the input and one at its end; the conversion follows.
  const long layoutReads = 3;
  const long inputReads = static_cast<long>((input.size() + kReadSize - 1) / kReadSize);
  const long firstConversionRead = layoutReads + inputReads + 2;
  for (long n = firstConversionRead; n < firstConversionRead + inputReads; n += 7) {
    SCOPED_TRACE("read " + std::to_string(n));
    EXPECT_EXIT(RunFailingRead(n), ::testing::ExitedWithCode(254), "");
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
  }
  EXPECT_EXIT(RunFailingRead(0), ::testing::ExitedWithCode(0), "");
  const std::string whole = ReadFile(folder / "out.WK1");
  // The same run converted one line at a time (messages on) gives the same
  // bytes.
  RunResult oneAtATime = RunKolverta({"in.txt", "lay.txt", "/wone"}, folder.path());
  ASSERT_EQ(oneAtATime.exitCode, 0) << oneAtATime.output;
  EXPECT_TRUE(ReadFile(folder / "one.WK1") == whole);
}

// When no worker thread, or only some, can be started, the lines are
// converted by those there are, or by the pass itself, with the same bytes.
TEST_F(BlockConversionDeathTest, ThreadsThatCannotBeStartedLeaveTheWorkToThoseThatCan) {
  RunResult oneAtATime = RunKolverta({"in.txt", "lay.txt", "/wone"}, folder.path());
  ASSERT_EQ(oneAtATime.exitCode, 0) << oneAtATime.output;
  const std::string expected = ReadFile(folder / "one.WK1");
  for (int started : {0, 1}) {
    SCOPED_TRACE(std::to_string(started) + " threads started");
    EXPECT_EXIT(RunFailingRead(0, started), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(ReadFile(folder / "out.WK1") == expected);
    std::remove((folder / "out.WK1").c_str());
  }
}

// The processors counted are those of the affinity mask: under a mask of
// one, neither the blocks of one worksheet nor the worksheets of /s are
// given to worker threads, and the worksheets are those of more.
class OneProcessorDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Enough cells for workers of both kinds: two worksheets of wide lines.
    std::string layout;
    for (int field = 0; field < 40; ++field) layout += "F" + std::to_string(field) + ",4,N\n";
    WriteFile(folder / "lay.txt", layout);
    std::string input;
    for (int line = 0; line < 9000; ++line) input += std::string(40 * 4, static_cast<char>('0' + line % 10)) + "\n";
    WriteFile(folder / "in.txt", input);
  }

  // Runs the conversion with the mask narrowed to its first processor
  // (`narrowed`) or as it is; ends with the run's errorlevel, or 99 when a
  // worker was started under one processor.
  [[noreturn]] void Run(bool narrowed, const char* switches) {
    if (chdir(folder.path().c_str()) != 0) std::_Exit(1);
    if (narrowed) {
      cpu_set_t set;
      if (sched_getaffinity(0, sizeof set, &set) != 0) std::_Exit(1);
      int first = 0;
      while (!CPU_ISSET(first, &set)) ++first;
      CPU_ZERO(&set);
      CPU_SET(first, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) std::_Exit(1);
      if (AvailableProcessors() != 1) std::_Exit(98);
    }
    options = Options();
    const char* argv[] = {"kolverta", "in.txt", "lay.txt", "/v-", "/wout", switches, nullptr};
    const int errorlevel = RunConversion(switches ? 6 : 5, argv);
    std::exit(narrowed && WorkerThreadsStarted() > 0 ? 99 : errorlevel);
  }

  TempFolder folder;
};

TEST_F(OneProcessorDeathTest, StartsNoWorkerAndWritesTheSameWorksheets) {
  for (const char* switches : {static_cast<const char*>(nullptr), "/s"}) {
    SCOPED_TRACE(switches ? switches : "one worksheet");
    EXPECT_EXIT(Run(false, switches), ::testing::ExitedWithCode(0), "");
    std::vector<std::string> expected;
    for (const char* name : {"out.WK1", "out-2.WK1"}) {
      expected.push_back(PathExists(folder / name) ? ReadFile(folder / name) : "");
      std::remove((folder / name).c_str());
    }
    EXPECT_EXIT(Run(true, switches), ::testing::ExitedWithCode(0), "");
    std::vector<std::string> narrowed;
    for (const char* name : {"out.WK1", "out-2.WK1"}) {
      narrowed.push_back(PathExists(folder / name) ? ReadFile(folder / name) : "");
      std::remove((folder / name).c_str());
    }
    EXPECT_TRUE(narrowed == expected);
  }
}

}  // namespace
