// Ctrl-C and the termination signals against a run in a real terminal,
// judged by the errorlevel, the files and the terminal left behind (not by
// where a question appears): a Ctrl-C with the messages redirected to a
// file, and a termination while the run has the cursor hidden.

#include "support/run.h"
#include "support/terminal.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kLayout = "Name,5,L\nQty,4,N0\n";

std::string Rows(int count) {
  std::string input;
  for (int row = 1; row <= count; ++row) input += "row  " + std::to_string(1000 + row % 9000) + "\n";
  return input;
}

// The files of the folder that the run made: its worksheet, finished or
// still being written, whatever its name; not the inputs and what the
// script records.
std::vector<std::string> MadeByTheRun(const TempFolder& folder) {
  const std::vector<std::string> known = {"go", "in.txt", "lay.txt", "out.txt",
                                          "pid.txt", "rc.txt", "stty-before.txt", "stty.txt"};
  std::vector<std::string> made;
  for (const std::string& name : ListFolder(folder.path())) {
    if (std::find(known.begin(), known.end(), name) == known.end()) made.push_back(name);
  }
  return made;
}

// Whether the process has ended: it is gone, or a zombie its parent has not
// waited for yet.
bool Ended(int pid) {
  // Read without a check first: the process may be reaped in between.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  if (!stat || !std::getline(stat, fields)) return true;
  const std::size_t name = fields.rfind(')');
  return name != std::string::npos && fields.compare(name, 3, ") Z") == 0;
}

// Whether the text is shown in the pane or was written to the file (none
// when empty).
bool Shown(const TerminalPane& pane, const std::string& file, const std::string& text) {
  if (!file.empty() && PathExists(file) && ReadFile(file).find(text) != std::string::npos) return true;
  // The pane's lines come without the blanks at their ends.
  const std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
  for (const std::string& line : pane.Lines()) {
    if (line.find(shown) != std::string::npos) return true;
  }
  return false;
}

const std::string kPauseQuestion = "Cancel processing? (Y/N) ";
const std::string kBreakQuestion = "Cancel processing? (Y/N): ";

class InterruptInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(folder / "in.txt", Rows(3000));
  }

  // Starts the run with the keyboard in the terminal and the messages going
  // to out.txt; a key typed ahead holds it in the pause after its first row,
  // where Ctrl-C comes.
  void BreakWithMessagesRedirected(TerminalPane& pane) {
    ASSERT_TRUE(pane.started());
    TypeAhead(pane, folder.path(), "x");
    ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane, folder / "out.txt", kPauseQuestion); }));
    ASSERT_FALSE(MadeByTheRun(folder).empty()) << "the worksheet is being written";
    pane.SendKeys("C-c");
    ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane, folder / "out.txt", kBreakQuestion); }));
  }

  TempFolder folder;
};

TEST_F(InterruptInTerminal, CtrlCThenYWithMessagesRedirectedCancelsAndRemovesTheWorksheet) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt > out.txt", kAfterTypeAhead));
  BreakWithMessagesRedirected(pane);
  pane.SendKeys("y");
  EXPECT_EQ(WaitForExitCode(folder.path()), 251);
  EXPECT_EQ(MadeByTheRun(folder), std::vector<std::string>{});
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(InterruptInTerminal, CtrlCThenNWithMessagesRedirectedLetsTheRunFinish) {
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt > out.txt", kAfterTypeAhead));
  BreakWithMessagesRedirected(pane);
  // N to the break, then N to the pause it interrupted.
  pane.SendKeys("n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.SendKeys("n");
  EXPECT_EQ(WaitForExitCode(folder.path()), 0);
  ExpectWholeWorksheet(folder, 3000);
  EXPECT_NE(ReadFile(folder / "out.txt").find("in.WK1 successfully created."), std::string::npos);
  ExpectTerminalRestored(pane, folder.path());
}

// A run that reports an invalid number in every field of every row keeps the
// screen busy for seconds.
void WriteLongRun(const TempFolder& folder) {
  std::string layout;
  for (int field = 1; field <= 40; ++field) layout += "F" + std::to_string(field) + ",1,N0\n";
  WriteFile(folder / "lay.txt", layout);
  std::string input;
  for (int row = 0; row < 8192; ++row) input += std::string(40, 'x') + "\n";
  WriteFile(folder / "in.txt", input);
}

// The pane still shows what the program wrote last: it has read all of it
// once it stays the same for a while.
void WaitUntilThePaneStaysTheSame(const TerminalPane& pane, int milliseconds) {
  std::vector<std::string> before;
  std::vector<std::string> now = pane.Lines();
  do {
    before = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    now = pane.Lines();
  } while (now != before);
}

class TerminationInTerminal : public InterruptInTerminal,
                              public ::testing::WithParamInterface<int> {
 protected:
  // The process id of the long run the pane started, once the conversion
  // reports invalid numbers (which only the conversion does); 0 when that
  // does not happen.
  int LongRunInItsConversion(const TerminalPane& pane) {
    if (!pane.started() || !pane.WaitFor([&] { return PathExists(folder / "pid.txt"); })) return 0;
    if (!pane.WaitFor([&] { return Shown(pane, "", "Invalid number in field"); })) return 0;
    return std::atoi(ReadFile(folder / "pid.txt").c_str());
  }

  const std::string script = ProgramScript("", "sh -c 'echo $$ > pid.txt; exec \"$0\" in.txt lay.txt' ");
};

// The signal comes while the run has the cursor hidden: the run is stopped
// at moments until the pane shows it so, then signalled and let go on.
TEST_P(TerminationInTerminal, DuringTheRunRemovesTheWorksheetAndShowsTheCursor) {
  const int signalNumber = GetParam();
  WriteLongRun(folder);
  TerminalPane pane(folder.path(), script);
  const int pid = LongRunInItsConversion(pane);
  ASSERT_GT(pid, 0);

  bool hidden = false;
  for (int attempt = 0; attempt < 100 && !hidden; ++attempt) {
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    WaitUntilThePaneStaysTheSame(pane, 100);
    hidden = pane.Display("#{cursor_flag}") == "0";
    if (!hidden) {
      ASSERT_EQ(kill(pid, SIGCONT), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10 + attempt % 7 * 9));
    }
  }
  ASSERT_TRUE(hidden) << "the run never had the cursor hidden";
  ASSERT_FALSE(PathExists(folder / "rc.txt")) << "the run ended before the signal";
  ASSERT_FALSE(MadeByTheRun(folder).empty()) << "the worksheet is being written";
  ASSERT_EQ(kill(pid, signalNumber), 0);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_EQ(WaitForExitCode(folder.path()), 128 + signalNumber);
  EXPECT_EQ(MadeByTheRun(folder), std::vector<std::string>{});
  ExpectTerminalRestored(pane, folder.path());
}

// The terminal takes no more output (Ctrl-S stops it), so the run blocks in
// a write of its screen; the signal still ends it, the worksheet removed,
// and what the end would write to the terminal is given up.
TEST_P(TerminationInTerminal, WhileTheTerminalTakesNoOutputStillEndsTheRun) {
  const int signalNumber = GetParam();
  WriteLongRun(folder);
  TerminalPane pane(folder.path(), script);
  const int pid = LongRunInItsConversion(pane);
  ASSERT_GT(pid, 0);
  pane.SendKeys("C-s");
  // Stopped output no longer changes the pane; by then the run waits in a
  // write.
  WaitUntilThePaneStaysTheSame(pane, 300);
  ASSERT_FALSE(PathExists(folder / "rc.txt")) << "the run ended before the signal";
  ASSERT_FALSE(MadeByTheRun(folder).empty()) << "the worksheet is being written";
  ASSERT_EQ(kill(pid, signalNumber), 0);
  // The shell waits to tell of the signal on the stopped terminal; the run
  // itself has ended once it is gone or a zombie.
  EXPECT_TRUE(pane.WaitFor([&] { return Ended(pid); }, 20));
  EXPECT_EQ(MadeByTheRun(folder), std::vector<std::string>{});
  pane.SendKeys("C-q");
  EXPECT_EQ(WaitForExitCode(folder.path()), 128 + signalNumber);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationInTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Termination" : "Hangup");
                         });

}  // namespace
