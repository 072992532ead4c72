// A whole run with /s whose renaming at the end fails at a later worksheet:
// called in-process in a child, so that the rename seam reaches it.

#include "driver/driver.h"
#include "platform/files.h"
#include "run/options.h"
#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kParts = {"in.WK1", "in-2.WK1", "in-3.WK1"};

// In the child: converts 20000 lines with /s in `folder` over the earlier
// worksheets, answering y to each question, the rename after `passing` good
// ones made to fail; standard output goes to `shown`.
[[noreturn]] void RunFailingRename(const std::string& folder, const std::string& shown, int passing) {
  if (chdir(folder.c_str()) != 0) std::_Exit(1);
  std::fflush(stdout);
  int capture = open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int answers = open("answers", O_RDONLY);
  if (capture < 0 || answers < 0 || dup2(capture, STDOUT_FILENO) < 0 || dup2(answers, STDIN_FILENO) < 0) {
    std::_Exit(1);
  }
  unlink("answers");
  options = Options();
  const char* argv[] = {"kolverta", "in.txt", "lay.txt", "/s", nullptr};
  FailStagedRenameAfter(passing);
  std::exit(RunConversion(4, argv));
}

TEST(SplitRenameDeathTest, AFailedRenameOfALaterWorksheetLeavesTheEarlierOnesInPlace) {
  TempFolder folder;
  TempFolder side;
  std::string input;
  for (int n = 1; n <= 20000; ++n) input += std::to_string(n) + "\n";
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", "Line,5,N\n");
  for (const std::string& part : kParts) WriteFile(folder / part, "earlier " + part);
  WriteFile(folder / "answers", "yyy");
  const std::string shown = side / "shown.txt";

  EXPECT_EXIT(RunFailingRename(folder.path(), shown, 1), ::testing::ExitedWithCode(254), "");
  // The question for each, then no success line: only the failure.
  const std::string questions =
      "in.WK1 already exists.  Overwrite? (Y/N) y\n"
      "Preprocessing input file\n"
      "in-2.WK1 already exists.  Overwrite? (Y/N) y\n"
      "in-3.WK1 already exists.  Overwrite? (Y/N) y\n";
  EXPECT_EQ(ReadFile(shown), questions + "\nError writing to file in-2.WK1 (Input/output error)\n");
  auto first = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(first.has_value()) << "the first worksheet is in place";
  EXPECT_EQ(Wk1Cells(*first).at({0, 8192}).value, 8192);
  EXPECT_EQ(ReadFile(folder / "in-2.WK1"), "earlier in-2.WK1");
  EXPECT_EQ(ReadFile(folder / "in-3.WK1"), "earlier in-3.WK1");
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in-2.WK1", "in-3.WK1", "in.WK1", "in.txt", "lay.txt"}));
}

}  // namespace
