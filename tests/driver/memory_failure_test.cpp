// Every allocation of a whole run made to fail in turn, the run called
// in-process in a child: the layout array, the mark table, the scan's and the
// conversion's line buffers and the copy of each number field. Each ends
// with 253 and its own message; from the conversion on the worksheet, already
// open, is removed.

#include "driver/driver.h"
#include "driver/options.h"
#include "platform/memory.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Two number fields reached in each of three rows: allocations 5 to 10.
const std::string kLayout = "Name,5,L\nQty,3,N\nPrice,6,N2\n";
const std::string kInput = "Apple 12  1.50\nPear   3 12.25\nPlum  1x     7\n";
constexpr long kAllocations = 10;

const std::string kScanAnnouncement = "Preprocessing input file\n";

// What a run shows when allocation number `n` fails, with messages on.
std::string ExpectedOutput(long n) {
  if (n == 1) return "\nMemory allocation failed \n";
  if (n == 2) return "\nMemory allocation error \n";
  if (n == 3) return kScanAnnouncement + "\nMemory allocation failure \n";
  std::string before = kScanAnnouncement;
  // The invalid number of the third row is reported before its second field
  // asks for memory.
  if (n == 10) before += "\nInvalid number in field 2";
  return before + "\nMemory allocation error";
}

class MemoryFailureDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "in.txt", kInput);
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(answerPath, "y");
  }

  // Runs the whole conversion with allocation number `n` failing (0: none),
  // standard output going to the capture file; ends the process.
  // Standard input holds the answer to the question an earlier worksheet
  // brings up.
  [[noreturn]] void RunFailingAt(long n, bool quiet) {
    if (chdir(folder.path().c_str()) != 0) std::_Exit(1);
    std::fflush(stdout);
    int capture = open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (capture < 0 || dup2(capture, STDOUT_FILENO) < 0) std::_Exit(1);
    int answer = open(answerPath.c_str(), O_RDONLY);
    if (answer < 0 || dup2(answer, STDIN_FILENO) < 0) std::_Exit(1);
    options = Options();
    std::vector<const char*> argv = {"kolverta", "in.txt", "lay.txt"};
    if (quiet) argv.push_back("/v-");
    argv.push_back(nullptr);
    FailAllocationNumber(n);
    std::exit(RunConversion(static_cast<int>(argv.size()) - 1, argv.data()));
  }

  std::string Captured() { return PathExists(capturePath) ? ReadFile(capturePath) : "(nothing)"; }

  TempFolder folder;
  TempFolder captureFolder;
  const std::string capturePath = captureFolder / "stdout.txt";
  const std::string answerPath = captureFolder / "answer.txt";
};

TEST_F(MemoryFailureDeathTest, EveryAllocationOfARunEndsItWith253) {
  for (long n = 1; n <= kAllocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    EXPECT_EXIT(RunFailingAt(n, false), ::testing::ExitedWithCode(253), "");
    EXPECT_EQ(Captured(), ExpectedOutput(n));
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}))
        << "no worksheet is left behind";
  }
}

TEST_F(MemoryFailureDeathTest, TheRunMakesNoMoreAllocationsThanThose) {
  EXPECT_EXIT(RunFailingAt(kAllocations + 1, false), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Captured(), kScanAnnouncement + "\nInvalid number in field 2\nin.WK1 successfully created.");
  EXPECT_TRUE(PathExists(folder / "in.WK1"));
}

TEST_F(MemoryFailureDeathTest, IsSilentWithMessagesOff) {
  for (long n : {1L, 2L, 3L, 4L, 5L}) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    EXPECT_EXIT(RunFailingAt(n, true), ::testing::ExitedWithCode(253), "");
    EXPECT_EQ(Captured(), "");
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
  }
}

TEST_F(MemoryFailureDeathTest, AnEarlierWorksheetSurvivesEveryOne) {
  const std::string earlier = "an earlier worksheet";
  WriteFile(folder / "in.WK1", earlier);
  const std::string answered = "in.WK1 already exists.  Overwrite? (Y/N) y\n";
  for (long n = 1; n <= kAllocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    EXPECT_EXIT(RunFailingAt(n, false), ::testing::ExitedWithCode(253), "");
    EXPECT_EQ(Captured(), answered + ExpectedOutput(n));
    EXPECT_EQ(ReadFile(folder / "in.WK1"), earlier);
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.txt", "lay.txt"}));
  }
}

}  // namespace
