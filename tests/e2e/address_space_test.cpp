// The real binary under address-space limits (RLIMIT_AS), stepped a page at a
// time from the least at which the program starts at all up to what a whole
// run needs: whatever runs out, the run ends with 0 and the whole worksheet
// or with 253, a memory message and no worksheet; never with a signal, an
// abort or another errorlevel.

#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr long kPage = 4096;
constexpr long kGenerous = 256L << 20;

// Long names, so that the command line and the messages need more than a
// string's own room; a listing; every kind of field.
const std::vector<std::string> kArguments = {"an_input_of_a_long_name.txt", "a_layout_of_a_long_name.txt",
                                             "/l", "/wa_worksheet_of_a_long_name"};
const std::string kWorksheet = "a_worksheet_of_a_long_name.WK1";
const std::string kLayout =
    "Customer name,20,L\nQuantity,5,N\nPrice,8,N2\nSkipped,3,L,N\nOrdered,10,Dd.m.yy\nMonth,7,Dm-yy\n"
    "Time,8,Th:m:s\nPickup,8,Th:m am\n";
const std::string kInput =
    "Acme Hardware          12   19.99abc03.01.202501-202508:15:0009:30 AM\n"
    "Baker & Sons            3   450.5   14.02.202502-202513:05:5901:45 PM\n"
    "Chen Imports          1x0     2.5x  28.02.202503-202517:30:0012:00 PM\n";

// Before the panels, and once they are up (as plain text, its line ended
// at the end of the process when it is the last).
const std::vector<std::string> kMemoryMessages = {
    "\nMemory allocation failure \n", "\nMemory allocation failed \n", "\nMemory allocation error \n",
    "\nMemory allocation error", "\nMemory allocation error\n"};

bool EndsWithMemoryMessage(const std::string& output) {
  for (const std::string& message : kMemoryMessages) {
    if (output.ends_with(message)) return true;
  }
  return false;
}

class AddressSpace : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KOLVERTA_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space for their shadow memory, "
                    "so the program cannot start under a limit of a few megabytes";
#endif
    WriteFile(folder / kArguments[0], kInput);
    WriteFile(folder / kArguments[1], kLayout);
  }

  RunResult Run(const std::vector<std::string>& arguments, long limit) {
    RunSettings settings;
    settings.addressSpaceLimit = limit;
    return RunKolverta(arguments, folder.path(), settings);
  }

  // The least multiple of a page at which `works` holds, searched between a
  // limit at which it does not and one at which it does.
  template <typename Works>
  long Least(long failing, long working, Works works) {
    while (working - failing > kPage) {
      long middle = (failing + working) / 2 / kPage * kPage;
      (works(middle) ? working : failing) = middle;
    }
    return working;
  }

  void RemoveOutputs() {
    std::remove((folder / kWorksheet).c_str());
    std::remove((folder / "TMP1.$$$").c_str());
  }

  TempFolder folder;
};

TEST_F(AddressSpace, EveryLimitEndsTheRunWith0Or253) {
  RunResult whole = Run(kArguments, -1);
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  const std::string worksheet = ReadFile(folder / kWorksheet);
  const std::string listing = ReadFile(folder / "TMP1.$$$");
  RemoveOutputs();
  const std::vector<std::string> inputs = ListFolder(folder.path());

  // The program has started when it shows its usage, or says that there is
  // no memory for a run at all (the memory it keeps for the end of a run).
  auto startsAndShowsUsage = [&](long limit) {
    RunResult result = Run({}, limit);
    return (result.exitCode == 255 && result.output.starts_with("Kolverta v1.1\nUsage:")) ||
           (result.exitCode == 253 && EndsWithMemoryMessage(result.output));
  };
  auto completes = [&](long limit) {
    RunResult result = Run(kArguments, limit);
    RemoveOutputs();
    return result.exitCode == 0;
  };
  ASSERT_FALSE(startsAndShowsUsage(kPage));
  ASSERT_TRUE(startsAndShowsUsage(kGenerous));
  const long least = Least(kPage, kGenerous, startsAndShowsUsage);
  const long needed = Least(least - kPage, kGenerous, completes);
  ASSERT_GT(needed, least) << "a whole run needs more than starting up";

  int ranOutOfMemory = 0;
  for (long limit = least; limit <= needed + 16 * kPage; limit += kPage) {
    SCOPED_TRACE("address space limit " + std::to_string(limit));
    RunResult result = Run(kArguments, limit);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.errors, "");
    if (result.exitCode == 253) {
      ++ranOutOfMemory;
      EXPECT_TRUE(EndsWithMemoryMessage(result.output)) << result.output;
      if (PathExists(folder / "TMP1.$$$")) {
        EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), listing);
        std::remove((folder / "TMP1.$$$").c_str());
      }
      // Nothing of the worksheet is left, under its name or beside it.
      EXPECT_EQ(ListFolder(folder.path()), inputs);
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.output;
      EXPECT_EQ(result.output, whole.output);
      EXPECT_EQ(PathExists(folder / kWorksheet) ? ReadFile(folder / kWorksheet) : "(none)", worksheet);
    }
    RemoveOutputs();
  }
  EXPECT_GT(ranOutOfMemory, 0);
}

}  // namespace
