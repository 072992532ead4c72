// Every allocation of a whole run made to fail in turn, the run called
// in-process in a child: the layout array, the mark table, the scan's line
// buffer, the conversion's blocks and the copy of each number field. Each ends
// with 253 and its own message; from the conversion on the worksheet, already
// open, is removed. The same for every allocation of the standard library's
// strings and containers.

#include "console/screen.h"
#include "convert/workers.h"
#include "driver/driver.h"
#include "platform/memory.h"
#include "run/options.h"
#include "run/totals.h"
#include "support/failing_new.h"
#include "support/run.h"
#include "wk1/output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// The conversion's pool, its block, the block's text, cells and notes:
// allocations 4 to 8; two number fields reached in each of three rows:
// allocations 9 to 14.
const std::string kLayout = "Name,5,L\nQty,3,N\nPrice,6,N2\n";
const std::string kInput = "Apple 12  1.50\nPear   3 12.25\nPlum  1x     7\n";
constexpr long kAllocations = 14;

const std::string kScanAnnouncement = "Preprocessing input file\n";

// What a run shows when allocation number `n` fails, with messages on.
std::string ExpectedOutput(long n) {
  if (n == 1) return "\nMemory allocation failed \n";
  if (n == 2) return "\nMemory allocation error \n";
  if (n == 3) return kScanAnnouncement + "\nMemory allocation failure \n";
  std::string before = kScanAnnouncement;
  // The invalid number of the third row is reported before its second field
  // asks for memory.
  if (n == 14) before += "\nInvalid number in field 2 (line 3, Qty)";
  // The last message's line is ended at the end of the process.
  return before + "\nMemory allocation error\n";
}

class MemoryFailureDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "in.txt", kInput);
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(answerPath, "y");
  }

  // Goes to the folder with standard output going to the capture file and
  // standard input holding the answer to the question an earlier worksheet
  // brings up.
  void EnterChild() {
    if (chdir(folder.path().c_str()) != 0) std::_Exit(1);
    std::fflush(stdout);
    int capture = open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (capture < 0 || dup2(capture, STDOUT_FILENO) < 0) std::_Exit(1);
    int answer = open(answerPath.c_str(), O_RDONLY);
    if (answer < 0 || dup2(answer, STDIN_FILENO) < 0) std::_Exit(1);
    options = Options();
  }

  // Runs the whole conversion with allocation number `n` failing (0: none),
  // standard output going to the capture file; ends the process. `kind`
  // chooses the kind of output (/ox, /oc) when given.
  [[noreturn]] void RunFailingAt(long n, bool quiet, const char* kind = nullptr) {
    EnterChild();
    std::vector<const char*> argv = {"kolverta", "in.txt", "lay.txt"};
    if (quiet) argv.push_back("/v-");
    if (kind) argv.push_back(kind);
    argv.push_back(nullptr);
    FailAllocationNumber(n);
    std::exit(RunConversion(static_cast<int>(argv.size()) - 1, argv.data()));
  }

  // The same with the standard library's allocation number `n` failing.
  [[noreturn]] void RunWithLibraryFailingAt(long n, const char* kind) {
    EnterChild();
    const char* argv[] = {"kolverta", "in.txt", "lay.txt", kind, nullptr};
    FailLibraryAllocationNumber(n);
    std::exit(RunConversion(4, argv));
  }

  // The same with the standard library's allocation number `n` failing, on
  // a command line whose names are too long to be kept inside a string.
  [[noreturn]] void RunWithLibraryFailingAt(long n) {
    EnterChild();
    const char* argv[] = {"kolverta", kLongInput, kLongLayout, "/l", "/wa_worksheet_of_a_long_name", nullptr};
    FailLibraryAllocationNumber(n);
    std::exit(RunConversion(5, argv));
  }

  static constexpr const char* kLongInput = "an_input_of_a_long_name.txt";
  static constexpr const char* kLongLayout = "a_layout_of_a_long_name.txt";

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
  EXPECT_EQ(Captured(), kScanAnnouncement + "\nInvalid number in field 2 (line 3, Qty)\n1 field could not be read, on line 3\nin.WK1 successfully created.\n");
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

TEST_F(MemoryFailureDeathTest, EveryLibraryAllocationOfARunEndsItWith253) {
  WriteFile(folder / kLongInput, kInput);
  WriteFile(folder / kLongLayout, kLayout);
  const std::vector<std::string> sources = {kLongLayout, kLongInput, "in.txt", "lay.txt"};
  const std::string listing = "TMP1.$$$";
  const std::string worksheet = folder / "a_worksheet_of_a_long_name.WK1";
  // How many of them a run makes is not fixed here: numbers are tried until
  // one lies beyond the run's last allocation and the run completes.
  std::vector<std::string> listingsLeft;
  long n = 1;
  for (;; ++n) {
    SCOPED_TRACE("library allocation " + std::to_string(n));
    ASSERT_LT(n, 1000) << "the run never completed";
    EXPECT_EXIT(
        {
          RunWithLibraryFailingAt(n);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 253 || WEXITSTATUS(status) == 0); },
        "");
    if (PathExists(worksheet)) break;
    std::string shown = Captured();
    const std::string before = "\nMemory allocation failure \n";
    const std::string after = "\nMemory allocation error\n";
    EXPECT_TRUE(shown.ends_with(before) || shown.ends_with(after)) << shown;
    std::vector<std::string> left = ListFolder(folder.path());
    std::erase(left, listing);
    EXPECT_EQ(left, sources);
    if (PathExists(folder / listing)) {
      listingsLeft.push_back(ReadFile(folder / listing));
      std::remove((folder / listing).c_str());
    }
  }
  EXPECT_GT(n, 3) << "the names, the layout and the listing take strings";
  for (const std::string& left : listingsLeft) {
    EXPECT_EQ(left, ReadFile(folder / listing)) << "only a finished listing may stay";
  }
  EXPECT_EQ(Captured(), kScanAnnouncement + "\nInvalid number in field 2 (line 3, Qty)\n1 field could not be read, on line 3\na_worksheet_of_a_long_name.WK1 successfully created.\n");
}

// An input converted in blocks on worker threads (two, forced here):
// every allocation of that run, on whichever thread, fails in turn, and
// each run ends with 253 and leaves nothing behind.
TEST_F(MemoryFailureDeathTest, EveryAllocationOfARunInBlocksEndsItWith253) {
  std::string input;
  for (int line = 0; line < 80; ++line) input += "Line" + std::to_string(line % 10) + " " + std::to_string(100 + line) + "\n";
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", "Name,6,L\nQty,3,N\n");
  // Two workers, however small the input and whatever the machine, until
  // the test ends however it ends.
  struct ForcedWorkers {
    ForcedWorkers() { ForceConversionWorkers(2); }
    ~ForcedWorkers() { ForceConversionWorkers(-1); }
  } forced;
  long n = 1;
  for (;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_LT(n, 1000) << "the run never completed";
    EXPECT_EXIT(
        RunFailingAt(n, true),
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 253 || WEXITSTATUS(status) == 0); },
        "");
    if (PathExists(folder / "in.WK1")) break;
    EXPECT_EQ(Captured(), "");
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
  }
  // One copy for each number field, and the blocks of the pass.
  EXPECT_GT(n, 80);
}

// The kinds that take the cells from their records, with an earlier file of
// the output's name: every allocation of the program's own, and every one
// of the standard library's, fails in turn, with messages on and off; each
// run ends with 253 and a message of memory, and leaves the earlier file
// and the folder as they were, until a number lies beyond the run's last
// allocation and it completes. (The library that writes workbooks takes
// its memory from the C library, which these seams do not reach.)
TEST_F(MemoryFailureDeathTest, EveryAllocationOfAWorkbookOrCommaSeparatedRunEndsItWith253) {
  for (const char* kind : {"/ox", "/oc"}) {
    const std::string name = std::string("in") + (kind == std::string("/ox") ? ".xlsx" : ".csv");
    for (int way = 0; way < 3; ++way) {
      const bool library = way == 2;
      const bool quiet = way == 1;
      WriteFile(folder / name, "earlier");
      long n = 1;
      for (;; ++n) {
        SCOPED_TRACE(std::string(kind) + (library ? " library" : quiet ? " quiet"
                                                                       : "") +
                     " allocation " + std::to_string(n));
        ASSERT_LT(n, 2000) << "the run never completed";
        EXPECT_EXIT(
            {
              if (library) RunWithLibraryFailingAt(n, kind);
              RunFailingAt(n, quiet, kind);
            },
            [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 253 || WEXITSTATUS(status) == 0); },
            "");
        if (ReadFile(folder / name) != "earlier") break;
        const std::string question = name + " already exists.  Overwrite? (Y/N) y\n";
        const std::string shown = Captured();
        if (quiet) {
          EXPECT_EQ(shown, question);
        } else {
          EXPECT_NE(shown.find("\nMemory allocation "), std::string::npos) << shown;
          EXPECT_EQ(shown.find("successfully created"), std::string::npos) << shown;
        }
        std::vector<std::string> expected = {name, "in.txt", "lay.txt"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListFolder(folder.path()), expected);
      }
      EXPECT_GT(n, 5);
      std::remove((folder / name).c_str());
    }
  }
}

// Once the panels are up the shortage is reported in the message window; the
// open worksheet is removed. The last library allocation of a run (the
// success lines) comes after the panels.
TEST_F(MemoryFailureDeathTest, ALibraryAllocationAfterThePanelsIsReportedInTheMessageWindow) {
  WriteFile(folder / kLongInput, kInput);
  WriteFile(folder / kLongLayout, kLayout);
  std::string lastShown;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("library allocation " + std::to_string(n));
    ASSERT_LT(n, 1000) << "the run never completed";
    EXPECT_EXIT(
        RunWithLibraryFailingAt(n),
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 253 || WEXITSTATUS(status) == 0); },
        "");
    if (PathExists(folder / "a_worksheet_of_a_long_name.WK1")) break;
    lastShown = Captured();
    std::remove((folder / "TMP1.$$$").c_str());
  }
  EXPECT_EQ(lastShown, kScanAnnouncement + "\nInvalid number in field 2 (line 3, Qty)\nMemory allocation error\n");
}

}  // namespace
