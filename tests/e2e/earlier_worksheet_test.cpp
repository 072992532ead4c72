// An earlier worksheet of the same name: every run that does not complete
// leaves it exactly as it was and the folder as it was; a complete run
// replaces it, keeping its permission bits, its owner and a symbolic link
// that leads to it. Also the Enter that ends an answer in a real terminal.

#include "support/run.h"
#include "support/terminal.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kEarlier("an earlier worksheet\x00\x01\xff", 23);
const std::string kLayout = "Name,5,L\nQty,3,N\n";
const std::string kInput = "Apple 12\nPear   3\n";
const std::string kAnswered = "in.WK1 already exists.  Overwrite? (Y/N) y\n";
const std::string kScan = "Preprocessing input file\n";

// The folder of a run: the layout, the input and the earlier worksheet.
void WriteRun(const TempFolder& folder, const std::string& input = kInput) {
  WriteFile(folder / "lay.txt", kLayout);
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "in.WK1", kEarlier);
}

// True when `bytes` is a worksheet of the two rows of kInput below the
// heading row.
bool IsTheNewWorksheet(const std::string& bytes) {
  auto records = ParseWk1(bytes);
  return records && !records->empty() && records->back().opcode == 0x0001 &&
         Wk1Cells(*records).size() == 6;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs that end early, each started over an earlier worksheet after the
// question was answered with y.
struct EarlyEnd {
  const char* name;
  std::string input;
  std::vector<std::string> arguments;
  int exitCode;
  std::string output;
  long fileSizeLimit;
  bool asUnprivilegedUser;  // the run may not write the current folder
  mode_t outFolderMode;     // the mode of the worksheet's folder
};

void PrintTo(const EarlyEnd& c, std::ostream* out) {
  *out << c.name;
}

class EarlyEnds : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(EarlyEnds, LeaveTheEarlierWorksheetAndTheFolderAsTheyWere) {
  const EarlyEnd& c = GetParam();
  TempFolder folder;
  const std::string whyNot = WhyNotAsAnotherUser(folder);
  if (c.asUnprivilegedUser && !whyNot.empty()) GTEST_SKIP() << whyNot;
  WriteRun(folder, c.input);
  // The worksheet lies in a folder the run may write; the current folder
  // may be locked for the other user.
  ASSERT_EQ(mkdir((folder / "out").c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder / "out").c_str(), c.outFolderMode), 0);
  WriteFile(folder / "out/in.WK1", kEarlier);
  ASSERT_EQ(chmod((folder / "out/in.WK1").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const std::vector<std::string> before = ListFolder(folder.path());
  RunSettings settings;
  settings.standardInput = "y";
  settings.fileSizeLimit = c.fileSizeLimit;
  if (c.asUnprivilegedUser) settings.runAsUser = kUnprivilegedUser;
  RunResult result = RunKolverta(c.arguments, folder.path(), settings);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
  EXPECT_EQ(ReadFile(folder / "out/in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(folder.path()), before);
  EXPECT_EQ(ListFolder(folder / "out"), std::vector<std::string>{"in.WK1"});
}

const std::string kOutAnswered = "out/in.WK1 already exists.  Overwrite? (Y/N) y\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, EarlyEnds,
    ::testing::Values(
        EarlyEnd{"InvalidDataWithStop", "Apple 12\nPear  x3\n", {"in.txt", "lay.txt", "/et"}, 250,
                 kAnswered + kScan + "\nInvalid number in field 2 (line 2, Qty)\n", -1, false, 0777},
        EarlyEnd{"OverlongLine", "Apple 12\nPear   3 and more\n", {"in.txt", "lay.txt"}, 252,
                 kAnswered + kScan + "\nInvalid record length in file in.txt (line 2)\n", -1, false, 0777},
        EarlyEnd{"FileSizeLimit", kInput, {"in.txt", "lay.txt"}, 254,
                 kAnswered + kScan + "\nError writing to file in.WK1 (File too large)\n", 100, false, 0777},
        EarlyEnd{"ListingCannotBeCreated", kInput, {"in.txt", "lay.txt", "/l", "/wout/in"}, 254,
                 kOutAnswered + kScan + "\nCannot create layout file  (Permission denied)\n", -1, true, 0777},
        // In a folder with the sticky bit only the owner of a file may
        // replace it: the worksheet is written beside the earlier one, which
        // the user may write but not replace, and the rename at the end
        // fails for real.
        EarlyEnd{"RenameRefusedInAStickyFolder", kInput, {"in.txt", "lay.txt", "/wout/in"}, 254,
                 kOutAnswered + kScan + "\nError writing to file out/in.WK1 (Operation not permitted)\n", -1, true, 01777}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(EarlierWorksheet, AQuietRunThatEndsEarlyKeepsItToo) {
  TempFolder folder;
  WriteRun(folder, "Apple 12\nPear  x3\n");
  RunSettings settings;
  settings.standardInput = "y";
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/et", "/v-"}, folder.path(), settings);
  EXPECT_EQ(result.exitCode, 250);
  EXPECT_EQ(result.output, kAnswered);
  EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.txt", "lay.txt"}));
}

TEST(EarlierWorksheet, ACompleteRunReplacesItWithItsModeAndOwner) {
  // Set-user-id and set-group-id bits too, which a change of owner clears
  // from a file.
  for (mode_t mode : {mode_t{0604}, mode_t{06775}}) {
    char modeText[16];
    std::snprintf(modeText, sizeof modeText, "mode %04o", static_cast<unsigned>(mode));
    SCOPED_TRACE(modeText);
    TempFolder folder;
    WriteRun(folder);
    ASSERT_EQ(chmod((folder / "in.WK1").c_str(), mode), 0);
    const bool otherOwner = CanRunAsAnotherUser();
    if (otherOwner) {
      ASSERT_EQ(chown((folder / "in.WK1").c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
      ASSERT_EQ(chmod((folder / "in.WK1").c_str(), mode), 0);
    }
    RunSettings settings;
    settings.standardInput = "y\n";
    RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path(), settings);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, kAnswered + kScan + "\nin.WK1 successfully created.\n");
    EXPECT_TRUE(IsTheNewWorksheet(ReadFile(folder / "in.WK1")));
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.txt", "lay.txt"}));
    EXPECT_EQ(ModeOf(folder / "in.WK1"), mode);
    if (otherOwner) {
      struct stat info;
      ASSERT_EQ(stat((folder / "in.WK1").c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, static_cast<uid_t>(kUnprivilegedUser));
      EXPECT_EQ(info.st_gid, static_cast<gid_t>(kUnprivilegedUser));
    }
  }
}

TEST(EarlierWorksheet, ANewWorksheetGetsTheModeThatTheUmaskLeaves) {
  for (mode_t mask : {mode_t{027}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    TempFolder folder;
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(folder / "in.txt", kInput);
    // The program inherits the umask of the process that starts it.
    mode_t previous = umask(mask);
    RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
    umask(previous);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ModeOf(folder / "in.WK1"), 0666u & ~mask);
  }
}

TEST(EarlierWorksheet, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  TempFolder folder;
  TempFolder elsewhere;
  WriteRun(folder);
  WriteFile(elsewhere / "real.WK1", kEarlier);
  ASSERT_EQ(symlink((elsewhere / "real.WK1").c_str(), (folder / "link.WK1").c_str()), 0);
  RunSettings settings;
  settings.standardInput = "y";
  // A run that ends early leaves both as they were.
  WriteFile(folder / "bad.txt", "Pear  x3\n");
  RunResult failed = RunKolverta({"bad.txt", "lay.txt", "/wlink", "/et"}, folder.path(), settings);
  EXPECT_EQ(failed.exitCode, 250);
  EXPECT_EQ(std::filesystem::read_symlink(folder / "link.WK1"), elsewhere / "real.WK1");
  EXPECT_EQ(ReadFile(elsewhere / "real.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{"real.WK1"});

  RunResult result = RunKolverta({"in.txt", "lay.txt", "/wlink"}, folder.path(), settings);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"bad.txt", "in.WK1", "in.txt", "lay.txt", "link.WK1"}));
  EXPECT_EQ(std::filesystem::read_symlink(folder / "link.WK1"), elsewhere / "real.WK1");
  EXPECT_TRUE(IsTheNewWorksheet(ReadFile(elsewhere / "real.WK1")));
  EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{"real.WK1"});
}

// In a folder the run may not write, no file can be made beside the
// worksheet. Runs as another user, whom the folder's permissions bind.
class LockedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string whyNot = WhyNotAsAnotherUser(folder);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(folder / "in.txt", kInput);
    WriteFile(folder / "bad.txt", "Pear  x3\n");
    ASSERT_EQ(mkdir((folder / "locked").c_str(), 0755), 0);
    WriteFile(folder / "locked/in.WK1", kEarlier);
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    settings.standardInput = "y";
    settings.runAsUser = kUnprivilegedUser;
  }
  RunResult Run(const std::string& input, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {input, "lay.txt", "/wlocked/in"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunKolverta(arguments, folder.path(), settings);
  }
  TempFolder folder;
  RunSettings settings;
  const std::string answered = "locked/in.WK1 already exists.  Overwrite? (Y/N) y\n";
};

TEST_F(LockedFolder, AWritableWorksheetIsWrittenInPlace) {
  ASSERT_EQ(chmod((folder / "locked/in.WK1").c_str(), 0666), 0);
  RunResult result = Run("in.txt");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, answered + kScan + "\nlocked/in.WK1 successfully created.\n");
  EXPECT_TRUE(IsTheNewWorksheet(ReadFile(folder / "locked/in.WK1")));
  EXPECT_EQ(ListFolder(folder / "locked"), std::vector<std::string>{"in.WK1"});
  // Without the protection a failed run loses the earlier worksheet; what
  // it leaves is empty, never half a worksheet: also when the run fails
  // after several transfers of 64 KiB have reached the file.
  std::string longInput;
  for (int row = 0; row < 5000; ++row) longInput += "Apple 12\n";
  WriteFile(folder / "long-bad.txt", longInput + "Pear  x3\n");
  for (const char* input : {"bad.txt", "long-bad.txt"}) {
    SCOPED_TRACE(input);
    WriteFile(folder / "locked/in.WK1", kEarlier);
    RunResult failed = Run(input, {"/et"});
    EXPECT_EQ(failed.exitCode, 250);
    EXPECT_EQ(ReadFile(folder / "locked/in.WK1").size(), 0u) << "bytes left in the worksheet";
    EXPECT_EQ(ListFolder(folder / "locked"), std::vector<std::string>{"in.WK1"});
  }
}

TEST_F(LockedFolder, AWorksheetThatCannotBeWrittenEitherIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(chmod((folder / "locked/in.WK1").c_str(), 0644), 0);
  RunResult result = Run("in.txt");
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, answered + kScan + "\nCannot open WK1 File locked/in.WK1 (Permission denied)\n");
  EXPECT_EQ(ReadFile(folder / "locked/in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(folder / "locked"), std::vector<std::string>{"in.WK1"});
}

TEST(EarlierWorksheet, OneTheUserMayNotWriteIsRefusedInAWritableFolderToo) {
  TempFolder folder;
  const std::string whyNot = WhyNotAsAnotherUser(folder);
  if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  WriteRun(folder);
  ASSERT_EQ(chmod((folder / "in.WK1").c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  RunSettings settings;
  settings.standardInput = "y";
  settings.runAsUser = kUnprivilegedUser;
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path(), settings);
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, kAnswered + kScan + "\nCannot open WK1 File in.WK1 (Permission denied)\n");
  EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.txt", "lay.txt"}));
}

// In a real terminal: the overwrite question, the pause question and the
// Ctrl-C dialog answered as a user answers them, and the early ends that
// need a terminal to happen, over an earlier worksheet.
class AnswersInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(folder / "lay.txt", kLayout);
    std::string input;
    for (int row = 0; row < kRows; ++row) input += "Row" + std::to_string(10 + row % 90) + (row % 2 ? " 12\n" : "  7\n");
    WriteFile(folder / "in.txt", input);
    WriteFile(folder / "in.WK1", kEarlier);
  }

  // Waits for the overwrite question on the first line of the pane.
  bool WaitForQuestion(const TerminalPane& pane) {
    return pane.WaitForText(1, 1, "in.WK1 already exists.  Overwrite? (Y/N) ");
  }
  // Answers y to the overwrite question, with an x after it that pauses
  // the run, and waits for the pause question.
  bool AnswerYesAndPause(const TerminalPane& pane) {
    if (!WaitForQuestion(pane)) return false;
    pane.SendKeys("y x");
    return pane.WaitForText(21, 6, "Cancel processing? (Y/N) ");
  }
  bool PauseQuestionShown(const TerminalPane& pane) {
    for (const std::string& line : pane.Lines()) {
      if (line.find("Cancel processing?") != std::string::npos) return true;
    }
    return false;
  }
  // The folder holds the complete worksheet in place of the earlier one and
  // nothing else new beside what the script records.
  void ExpectReplaced() {
    auto records = ParseWk1(ReadFile(folder / "in.WK1"));
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(Wk1Cells(*records).size(), static_cast<std::size_t>(2 * (kRows + 1)));
    EXPECT_EQ(StagedFilesOf(folder.path(), "in.WK1"), std::vector<std::string>{});
  }

  static constexpr int kRows = 8000;
  TempFolder folder;
};

TEST_F(AnswersInTerminal, TheEnterAfterYesAtTheQuestionNeitherPausesNorCancels) {
  // The Enter typed with the answer, and a moment after it, when the run
  // has started.
  for (int delayMs : {0, 40}) {
    SCOPED_TRACE("Enter after " + std::to_string(delayMs) + " ms");
    WriteFile(folder / "in.WK1", kEarlier);
    std::filesystem::remove(folder / "rc.txt");
    TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(WaitForQuestion(pane));
    if (delayMs == 0) {
      pane.SendKeys("y Enter");
    } else {
      pane.SendKeys("y");
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      pane.SendKeys("Enter");
    }
    EXPECT_EQ(WaitForExitCode(folder.path(), 10), 0);
    EXPECT_FALSE(PauseQuestionShown(pane));
    EXPECT_EQ(pane.TextAt(21, 5, 28), "in.WK1 successfully created.");
    ExpectReplaced();
  }
}

TEST_F(AnswersInTerminal, TheEnterAfterNoInThePauseIsNoSecondPause) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(AnswerYesAndPause(pane));
  pane.SendKeys("n Enter");
  EXPECT_EQ(WaitForExitCode(folder.path(), 10), 0);
  EXPECT_EQ(pane.TextAt(21, 6, 27), "Cancel processing? (Y/N) n ");
  EXPECT_EQ(pane.TextAt(22, 5, 28), "in.WK1 successfully created.");
  ExpectReplaced();
}

TEST_F(AnswersInTerminal, TheEnterAfterNoInTheCtrlCDialogDoesNotAnswerThePause) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(AnswerYesAndPause(pane));
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  pane.SendKeys("n Enter");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.TextAt(12, 26, 26) != "Cancel processing? (Y/N): "; }, 10));
  // The pause question still waits for its own answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pane.TextAt(13, 43, 6), "Paused");
  pane.SendKeys("n");
  EXPECT_EQ(WaitForExitCode(folder.path(), 10), 0);
  ExpectReplaced();
}

// Ends of a paused run that need the terminal: the answer in the pause, the
// Ctrl-C dialog, and the termination signals.
struct TerminalEnd {
  const char* name;
  bool ctrlC;        // the Ctrl-C dialog is opened first
  const char* keys;  // typed in the pause or the dialog, or nothing
  int signalNumber;  // sent to the program, or 0
  int exitCode;
};

class TerminalEnds : public AnswersInTerminal, public ::testing::WithParamInterface<TerminalEnd> {};

TEST_P(TerminalEnds, LeaveTheEarlierWorksheetAsItWas) {
  const TerminalEnd& c = GetParam();
  const std::vector<std::string> before = ListFolder(folder.path());
  TerminalPane pane(folder.path(), ProgramScript("", "sh -c 'echo $$ > pid.txt; exec \"$0\" in.txt lay.txt' "));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(AnswerYesAndPause(pane));
  ASSERT_EQ(StagedFilesOf(folder.path(), "in.WK1").size(), 1u) << "the worksheet is being written";
  if (c.signalNumber != 0) {
    int pid = std::atoi(ReadFile(folder / "pid.txt").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.signalNumber), 0);
  } else {
    if (c.ctrlC) {
      pane.SendKeys("C-c");
      ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
    }
    pane.SendKeys(c.keys);
  }
  ASSERT_EQ(WaitForExitCode(folder.path()), c.exitCode);
  EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
  std::vector<std::string> after = ListFolder(folder.path());
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  EXPECT_EQ(added, (std::vector<std::string>{"pid.txt", "rc.txt", "stty-before.txt", "stty.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalEnds,
    ::testing::Values(TerminalEnd{"YesInThePause", false, "y", 0, 251},
                      TerminalEnd{"YesInTheCtrlCDialog", true, "Y", 0, 251},
                      TerminalEnd{"Sigterm", false, "", SIGTERM, 128 + SIGTERM},
                      TerminalEnd{"Sighup", false, "", SIGHUP, 128 + SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
