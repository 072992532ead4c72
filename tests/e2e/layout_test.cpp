// Layout files through the real binary: every fault with its exact report
// and errorlevel, and the layout listing of the /l switch.

#include "layout/layout_faults.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds no state: it hands one LayoutFault to each test, and the folder lives in the test body, so
// no two rows share files.
class LayoutRunFaults : public ::testing::TestWithParam<LayoutFault> {};

// No in.txt is made here. A run that got as far as the input would complain of that instead of
// giving the row's output, and the exact listing at the end shows that no worksheet was left
// behind.
TEST_P(LayoutRunFaults, EndTheRunBeforeTheWorksheetIsOpened) {
  const LayoutFault& fault = GetParam();
  TempFolder folder;
  WriteFile(folder / "lay.txt", fault.layout);
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.output, fault.output);
  EXPECT_EQ(result.exitCode, fault.exitCode);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"lay.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutRunFaults, ::testing::ValuesIn(LayoutFaults()),
                         [](const auto& info) { return info.param.name; });

// Both files are absent but the report names the layout alone, so the layout has to be opened
// before the input.
TEST(LayoutRun, MissingLayoutFileIsNamed) {
  TempFolder folder;
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.output, "\nError opening layout file lay.txt (No such file or directory)\n");
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_TRUE(ListFolder(folder.path()).empty());
}

// With /v- the exit code is the one trace of the fault.
TEST(LayoutRun, FaultIsSilentWithMessagesOff) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "Name,10,L,maybe\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exitCode, 252);
}

// Start_Col is one more than the widths before it: widths 10, 5 and 8 give 1-10, 11-15 and 16-23.
// Qty is marked N and still takes its columns and its line.
TEST(LayoutRun, ListingGoesToTheNextFreeTemporaryName) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "Name,10,L\nQty,5,N2,N\nWhen,8,Dm/d/y\n");
  WriteFile(folder / "in.txt", "Smith     0012512/31/93\nJones     0000101/02/94\n");
  const std::string listing =
      "Start_Col   End_Col   Description\r\n"
      "        1        10   Name\r\n"
      "       11        15   Qty\r\n"
      "       16        23   When\r\n";

  RunResult first = RunKolverta({"in.txt", "lay.txt", "/l", "/v-", "/wone"}, folder.path());
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), listing);

  // 10 + 13 keeps the record at 23 columns, so the same in.txt still fits. TMP1.$$$ is taken by
  // now, and the new listing has to go to TMP2.$$$.
  WriteFile(folder / "lay.txt", "Name,10,L\nRest,13,L,N\n");
  RunResult second = RunKolverta({"in.txt", "lay.txt", "/l", "/v-", "/wtwo"}, folder.path());
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), listing);
  EXPECT_EQ(ReadFile(folder / "TMP2.$$$"),
            "Start_Col   End_Col   Description\r\n"
            "        1        10   Name\r\n"
            "       11        23   Rest\r\n");
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"TMP1.$$$", "TMP2.$$$", "in.txt", "lay.txt", "one.WK1", "two.WK1"}));
}

}  // namespace
