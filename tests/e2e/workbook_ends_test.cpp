// How a run of the new kinds ends: every early end (invalid data with /et,
// an over-long line, the file-size limit, a rename refused) leaves an
// earlier file of that name byte for byte as it was, the folder as it was
// and nothing in the temporary folder; and while a workbook is written (the
// status word "Writing") the pause key, Ctrl-C and SIGTERM are answered as
// while converting, a cancel or a termination leaving the earlier workbook
// and no process behind.

#include "support/run.h"
#include "support/terminal.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kEarlier("an earlier file\x00\x01\xff", 18);
const std::string kLayout = "Name,5,L\nQty,3,N\n";
const std::string kInput = "Apple 12\nPear   3\n";

struct EarlyEnd {
  const char* name;
  const char* kind;
  std::string input;
  std::vector<std::string> switches;
  int exitCode;
  std::string output;  // what the run prints after the answer and the scan's announcement
  long fileSizeLimit = -1;
  bool asUnprivilegedUser = false;  // in a sticky folder, where the rename fails
};

void PrintTo(const EarlyEnd& c, std::ostream* out) {
  *out << c.name;
}

class KindEarlyEnds : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(KindEarlyEnds, LeaveTheEarlierFileTheFolderAndTheTemporaryFolderAsTheyWere) {
  const EarlyEnd& c = GetParam();
  TempFolder folder;
  const std::string whyNot = WhyNotAsAnotherUser(folder);
  if (c.asUnprivilegedUser && !whyNot.empty()) GTEST_SKIP() << whyNot;
  const std::string extension = std::string(c.kind) == "/ox" ? ".xlsx" : ".csv";
  ASSERT_EQ(mkdir((folder / "out").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((folder / "tmp").c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder / "out").c_str(), c.asUnprivilegedUser ? 01777 : 0777), 0);
  ASSERT_EQ(chmod((folder / "tmp").c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  WriteFile(folder / "lay.txt", kLayout);
  WriteFile(folder / "in.txt", c.input);
  WriteFile(folder / ("out/in" + extension), kEarlier);
  ASSERT_EQ(chmod((folder / ("out/in" + extension)).c_str(), 0666), 0);
  // The library's temporary files go to TMPDIR.
  ASSERT_EQ(setenv("TMPDIR", (folder / "tmp").c_str(), 1), 0);
  std::vector<std::string> arguments = {"in.txt", "lay.txt", "/wout/in", c.kind};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunSettings settings;
  settings.standardInput = "y";
  settings.fileSizeLimit = c.fileSizeLimit;
  if (c.asUnprivilegedUser) settings.runAsUser = kUnprivilegedUser;
  RunResult result = RunKolverta(arguments, folder.path(), settings);
  unsetenv("TMPDIR");
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, c.exitCode);
  const std::string before = "out/in" + extension + " already exists.  Overwrite? (Y/N) y\nPreprocessing input file\n";
  EXPECT_EQ(result.output.substr(0, before.size()), before);
  EXPECT_EQ(result.output.substr(std::min(before.size(), result.output.size())), c.output);
  EXPECT_EQ(ReadFile(folder / ("out/in" + extension)), kEarlier);
  EXPECT_EQ(ListFolder(folder / "out"), std::vector<std::string>{"in" + extension});
  EXPECT_EQ(ListFolder(folder / "tmp"), std::vector<std::string>{});
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt", "out", "tmp"}));
}

// Rows enough for the library's temporary file to pass a small file-size
// limit.
std::string ManyRows(int count) {
  std::string input;
  for (int row = 0; row < count; ++row) input += "Plum " + std::to_string(100 + row % 900) + "\n";
  return input;
}

const std::string kInvalid = "Apple 12\nPear  x3\n";
const std::string kOverlong = "Apple 12\nPear   3 and more\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, KindEarlyEnds,
    ::testing::Values(
        EarlyEnd{"WorkbookInvalidDataWithStop", "/ox", kInvalid, {"/et"}, 250, "\nInvalid number in field 2 (line 2, Qty)\n"},
        EarlyEnd{"CsvInvalidDataWithStop", "/oc", kInvalid, {"/et"}, 250, "\nInvalid number in field 2 (line 2, Qty)\n"},
        EarlyEnd{"WorkbookOverlongLine", "/ox", kOverlong, {}, 252, "\nInvalid record length in file in.txt (line 2)\n"},
        EarlyEnd{"CsvOverlongLine", "/oc", kOverlong, {}, 252, "\nInvalid record length in file in.txt (line 2)\n"},
        EarlyEnd{"CsvFileSizeLimit", "/oc", ManyRows(20000), {}, 254, "\nError writing to file out/in.csv (File too large)\n", 4096},
        EarlyEnd{"RenameRefusedInAStickyFolderWorkbook", "/ox", kInput, {}, 254, "\nError writing to file out/in.xlsx (Operation not permitted)\n", -1, true},
        EarlyEnd{"RenameRefusedInAStickyFolderCsv", "/oc", kInput, {}, 254, "\nError writing to file out/in.csv (Operation not permitted)\n", -1, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The file-size limit met by the library's temporary file of the rows, or by
// the workbook itself: the run ends with 254 and says so, whatever the
// library returned, and leaves nothing.
TEST(WorkbookFileSizeLimit, EndsTheRunWith254WhereverItIsMet) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "tmp").c_str(), 0777), 0);
  WriteFile(folder / "lay.txt", kLayout);
  WriteFile(folder / "in.txt", ManyRows(20000));
  ASSERT_EQ(setenv("TMPDIR", (folder / "tmp").c_str(), 1), 0);
  // The rows file grows past 100 kB, the workbook itself to about 60 kB.
  for (long limit : {16384L, 50000L, 100000L}) {
    RunSettings settings;
    settings.fileSizeLimit = limit;
    RunResult result = RunKolverta({"in.txt", "lay.txt", "/ox"}, folder.path(), settings);
    EXPECT_EQ(result.exitCode, 254) << limit;
    EXPECT_NE(result.output.find("\nError writing to file in.xlsx ("), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("successfully created"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, "") << limit;
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt", "tmp"})) << limit;
    EXPECT_EQ(ListFolder(folder / "tmp"), std::vector<std::string>{}) << limit;
  }
  unsetenv("TMPDIR");
  RunResult whole = RunKolverta({"in.txt", "lay.txt", "/ox", "/v-"}, folder.path());
  EXPECT_EQ(whole.exitCode, 0);
}

// ---- The writing of a workbook, in a real terminal ----

// A workbook that takes a second or more to write: 120000 rows of labels
// and numbers.
std::string LongRun() {
  std::string input;
  for (int row = 0; row < 120000; ++row) {
    const std::string number = std::to_string(row * 7919 % 100000);
    input += "Item" + std::to_string(row % 9973) + std::string(6 - std::to_string(row % 9973).size(), ' ') +
             std::string(6 - number.size(), ' ') + number + "\n";
  }
  return input;
}

// The processes whose command line names the folder's input, the run and
// its child that writes the workbook.
std::vector<int> RunsIn(const std::string& folder) {
  std::vector<int> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    char cwd[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    const ssize_t size = readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (size <= 0) continue;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (std::string(cwd, static_cast<std::size_t>(size)) == folder && stat.find("(kolverta)") != std::string::npos &&
        stat.find(") Z") == std::string::npos) {
      pids.push_back(pid);
    }
  }
  closedir(proc);
  return pids;
}

class WritingInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(folder / "lay.txt", "Name,10,L\nQty,6,N2\n");
    WriteFile(folder / "in.txt", LongRun());
    WriteFile(folder / "in.xlsx", kEarlier);
  }

  // Starts the run, answers the overwrite question and waits until the
  // workbook is being written.
  void StartWriting(TerminalPane& pane) {
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.WaitForText(1, 1, "in.xlsx already exists.  Overwrite? (Y/N) "));
    pane.SendKeys("y");
    ASSERT_TRUE(pane.WaitForText(13, 29, "Status:       Writing", 60));
  }

  // The run has ended with the earlier workbook as it was, no file of its
  // own and no process left.
  void ExpectNothingLeft(int exitCode) {
    EXPECT_EQ(WaitForExitCode(folder.path()), exitCode);
    EXPECT_EQ(ReadFile(folder / "in.xlsx"), kEarlier);
    EXPECT_EQ(StagedFilesOf(folder.path(), "in.xlsx"), std::vector<std::string>{});
    EXPECT_EQ(RunsIn(folder.path()), std::vector<int>{});
  }

  TempFolder folder;
};

TEST_F(WritingInTerminal, APauseStopsTheWritingAndNoGoesOn) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /ox"));
  StartWriting(pane);
  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  EXPECT_EQ(pane.TextAt(13, 29, 21), "Status:       Paused ");
  // The child that writes is stopped while the question waits: at once, or
  // as soon as a write it was in when the stop came returns.
  const std::vector<int> runs = RunsIn(folder.path());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(pane.WaitFor(
      [&] {
        for (int pid : runs) {
          if (ReadFile("/proc/" + std::to_string(pid) + "/stat").find(") T") != std::string::npos) return true;
        }
        return false;
      },
      10));
  pane.SendKeys("n");
  // The writing goes on: the status word is Writing again, or already Done
  // where the rest of the writing took less than a look at the screen.
  EXPECT_TRUE(pane.WaitFor([&] {
    const std::string status = pane.TextAt(13, 29, 21);
    return status == "Status:       Writing" || status.starts_with("Status:       Done");
  }));
  EXPECT_EQ(WaitForExitCode(folder.path(), 120), 0);
  EXPECT_EQ(pane.TextAt(13, 29, 18), "Status:       Done");
  EXPECT_NE(ReadFile(folder / "in.xlsx"), kEarlier);
  if (OpenpyxlAvailable()) {
    std::vector<WorkbookSheet> sheets;
    std::string why;
    ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why)) << why;
    EXPECT_EQ(sheets.at(0).cells.size(), 2u * 120001);
  }
}

TEST_F(WritingInTerminal, ACancelInThePauseEndsTheWritingAtOnce) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /ox"));
  StartWriting(pane);
  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  pane.SendKeys("y");
  ExpectNothingLeft(251);
  EXPECT_TRUE(pane.WaitForText(22, 5, "Cancelled at user request"));
}

TEST_F(WritingInTerminal, CtrlCAsksAndACancelEndsTheWriting) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /ox"));
  StartWriting(pane);
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  pane.SendKeys("y");
  ExpectNothingLeft(251);
}

TEST_F(WritingInTerminal, ATerminationSignalEndsTheRunAndTheWriting) {
  TerminalPane pane(folder.path(), ProgramScript("", "sh -c 'echo $$ > pid.txt; exec \"$0\" in.txt lay.txt /ox' "));
  StartWriting(pane);
  const int pid = std::atoi(ReadFile(folder / "pid.txt").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitForExitCode(folder.path()), 128 + SIGTERM);
  // The child ends with the run.
  for (int wait = 0; wait < 100 && !RunsIn(folder.path()).empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ExpectNothingLeft(128 + SIGTERM);
}

}  // namespace
