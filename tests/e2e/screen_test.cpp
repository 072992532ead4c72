// The run's screen in a real terminal: the program runs in a tmux pane of
// 80 x 25 cells, keys are typed into it and the pane is read back with its
// colours.

#include "support/run.h"
#include "support/terminal.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ScreenInTerminal : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without tmux reports these
  // tests as skipped and not as failed.
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  // GoogleTest builds a new fixture for each test, so no test sees another's files. As a member it
  // also outlives the pane, which is a local of the test body.
  TempFolder folder;
};

// The panels are the same on a terminal of 25 lines and on one of 24, the
// default size of most terminals: every window lies within the first 24.
class ScreenInTerminalOfHeight : public ScreenInTerminal, public ::testing::WithParamInterface<int> {};

// Runs once for each height in the instantiation below. The switches show in the Defaults panel:
// SCIENTIFIC stands where runs without /fns show FIXED.
TEST_P(ScreenInTerminalOfHeight, ShowsTheThreePanelsAndTheResult) {
  const int height = GetParam();
  WriteSmallRun(folder, 2);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /fns /flc"), 80, height);
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  // One entry for each line of the taller terminal; at height 24 the last one is not compared. The
  // entries have no trailing spaces because Lines() gives the lines without them.
  const char* expected[25] = {
      "",
      "     Kolverta v1.1",
      "     Parameters:                            Defaults:",
      "     --------------------------             -----------------------------",
      "     Input File:   in.txt                   Label Alignment:   CENTERED",
      "     Output File:  in.WK1                   Date Format:       dd-Mon-yy",
      "     Layout File:  lay.txt                  Time Format:       h:m:s AM",
      "     Rows:         2                        Number Format:     SCIENTIFIC",
      "     Fields:       2                        Incl Titles:       YES",
      "     Incl Fields:  2                        Century minimum:   0",
      "",
      "",
      "                            Status:       Done",
      "",
      "                            Current Row:  2",
      "",
      "                            Total Rows:   2",
      "",
      "",
      "",
      "    in.WK1 successfully created.",
      "",
      "",
      "",
      "",
  };
  std::vector<std::string> lines = pane.Lines();
  for (int line = 0; line < height; ++line) EXPECT_EQ(lines[line], expected[line]) << "line " << line + 1;

  // Colours: the title bar blue on cyan across the panel, the panels blue on
  // light grey, the rest of the screen and the message window in the
  // terminal's own colours.
  PaneCells cells = pane.Cells();
  // The numbers are the terminal's SGR codes: 34 is blue text, 46 a cyan and 47 a light grey
  // background, 39 and 49 the terminal's defaults. Neighbouring positions pin the edges: column 5
  // is in the panel and 4 is not, 75 is and 76 is not; for the status window the same holds for 20
  // and 19, 60 and 61.
  const struct {
    int column, line, foreground, background;
  } colours[] = {
      {5, 2, 34, 46},
      {75, 2, 34, 46},
      {5, 3, 34, 47},
      {75, 10, 34, 47},
      {4, 2, 39, 49},
      {76, 10, 39, 49},
      {20, 12, 34, 47},
      {60, 18, 34, 47},
      {19, 15, 39, 49},
      {61, 12, 39, 49},
      {5, 21, 39, 49},
      {1, 1, 39, 49},
      {80, height, 39, 49},
  };
  for (const auto& c : colours) {
    // Cells are stored by line and then column, the reverse of the table's order: {75, 10} reads
    // cells[9][74].
    const PaneCell& cell = cells[c.line - 1][c.column - 1];
    EXPECT_EQ(cell.foreground, c.foreground) << c.column << "," << c.line;
    EXPECT_EQ(cell.background, c.background) << c.column << "," << c.line;
  }
  // The cursor waits visible on the line after the result.
  EXPECT_EQ(pane.Display("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 0,21");
  ExpectTerminalRestored(pane, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenInTerminalOfHeight, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The name becomes part of the test's name, such as 25Lines, so it must
                           // be unique and hold only letters, digits and underscores.
                           return std::to_string(info.param) + "Lines";
                         });

// With /s the panels count the whole input, and every worksheet is reported.
TEST_F(ScreenInTerminal, ALongInputWithTheSplitSwitchIsCountedWhole) {
  WriteSmallRun(folder, 20000);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /s"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  std::vector<std::string> lines = pane.Lines();
  // A worksheet takes 8192 rows, so 20000 lines fill two and leave 3616 for a third.
  EXPECT_EQ(lines[7], "     Rows:         20000 in 3 worksheets    Number Format:     FIXED");
  EXPECT_EQ(lines[12], "                            Status:       Done");
  EXPECT_EQ(lines[14], "                            Current Row:  20000");
  EXPECT_EQ(lines[16], "                            Total Rows:   20000");
  EXPECT_EQ(lines[20], "    in.WK1 successfully created.");
  EXPECT_EQ(lines[21], "    in-2.WK1 successfully created.");
  EXPECT_EQ(lines[22], "    in-3.WK1 successfully created.");
  ExpectTerminalRestored(pane, folder.path());
}

// The row limit's warning, given before the panels cover it, is given again
// at the end with the way round it, and stays on the last screen.
TEST_F(ScreenInTerminal, TheRowLimitWarningStaysOnTheLastScreen) {
  // Eight lines more than a worksheet holds, so the run is cut to 8192 rows and still ends with
  // exit code 0.
  WriteSmallRun(folder, 8200);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  std::vector<std::string> lines = pane.Lines();
  EXPECT_EQ(lines[7], "     Rows:         8192                     Number Format:     FIXED");
  EXPECT_EQ(lines[20], "    File has more rows than 1-2-3 maximum of 8192");
  EXPECT_EQ(lines[21], "    Output file will contain the first 8192 rows");
  EXPECT_EQ(lines[22], "    Use /s to convert every line into several worksheets");
  EXPECT_EQ(lines[23], "    in.WK1 successfully created.");
  ExpectSmallRunWorksheet(folder, 8192);
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, AKeyPausesTheRunAndAnyAnswerButYResumesIt) {
  const int rows = 3000;
  WriteSmallRun(folder, rows);
  // kAfterTypeAhead in the script and the TypeAhead call below belong together: the key is typed
  // ahead and so does not have to hit a moment in the middle of a run.
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  // The blanks after the word are part of the check: they show that nothing of a longer earlier
  // status is left behind it. The value starts at column 43, which is 29 plus the 14 characters of
  // the label and its gap.
  EXPECT_EQ(pane.TextAt(13, 29, 30), "Status:       Paused" + std::string(10, ' '));
  // The key is noticed at the first row; the blanks rule out 10 or 1000.
  EXPECT_EQ(pane.TextAt(15, 43, 5), "1    ");
  EXPECT_EQ(pane.Display("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 30,20");
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  EXPECT_EQ(pane.TextAt(13, 43, 10), "Done      ");
  EXPECT_EQ(pane.TextAt(21, 6, 27), "Cancel processing? (Y/N) n ");
  EXPECT_EQ(pane.TextAt(22, 5, 31), "in.WK1 successfully created.   ");
  ExpectSmallRunWorksheet(folder, rows);
}

TEST_F(ScreenInTerminal, YInThePauseCancelsTheRun) {
  WriteSmallRun(folder, 3000);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  pane.SendKeys("y");
  // The same exit code as for a break confirmed in the Ctrl-C dialog.
  ASSERT_EQ(WaitForExitCode(folder.path()), 251);
  EXPECT_EQ(pane.TextAt(13, 43, 12), "Cancelled   ");
  EXPECT_EQ(pane.TextAt(21, 6, 27), "Cancel processing? (Y/N) y ");
  EXPECT_EQ(pane.TextAt(22, 5, 26), "Cancelled at user request ");
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
  ExpectTerminalRestored(pane, folder.path());
}

// With the data on standard input the keys come from the terminal: the
// overwrite question is answered there, and a key pauses the run.
TEST_F(ScreenInTerminal, DataOnStandardInputLeavesTheKeysToTheTerminal) {
  WriteSmallRun(folder, 3000);
  WriteFile(folder / "in.WK1", "an earlier worksheet");
  // The second argument is put before the program's command, so the input arrives through a pipe.
  // Standard input has no name to derive the worksheet's from, hence /win.
  TerminalPane pane(folder.path(), ProgramScript("- lay.txt /win", "cat in.txt | "));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(1, 1, "in.WK1 already exists.  Overwrite? (Y/N) "));
  // Two keys, since the space only separates them: y answers the overwrite question and x is left
  // waiting to pause the run.
  pane.SendKeys("y x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  EXPECT_EQ(pane.TextAt(22, 5, 31), "in.WK1 successfully created.   ");
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(pane, folder.path());
}

// Data typed at the terminal is read as the terminal gives it, line by line
// up to Ctrl-D; none of it is taken for a key.
TEST_F(ScreenInTerminal, DataTypedAtTheTerminalIsReadToItsEnd) {
  WriteSmallRun(folder, 2);
  TerminalPane pane(folder.path(), ProgramScript("- lay.txt /wtyped"));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(1, 1, "Preprocessing input file"));
  // Blanks in the data must be spelled Space because a plain space separates keys. Ctrl-D comes
  // right after an Enter, at the start of a line, where the terminal takes it as the end of the
  // input.
  pane.SendKeys("r0001 Space Space Space 1 Enter r0002 Space Space Space 2 Enter C-d");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  EXPECT_EQ(pane.TextAt(21, 5, 31), "typed.WK1 successfully created.");
  // The expected bytes come from a second run that reads in.txt by name. The lambda returns a
  // value, so it has to use EXPECT_EQ: the ASSERT macros compile only in functions returning void.
  EXPECT_EQ(ReadFile(folder / "typed.WK1"), [&] {
    RunResult named = RunKolverta({"in.txt", "lay.txt", "/wnamed", "/v-"}, folder.path());
    EXPECT_EQ(named.exitCode, 0);
    return ReadFile(folder / "named.WK1");
  }());
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, CtrlCThenNPutsTheScreenBackAndTheRunCompletes) {
  const int rows = 3000;
  WriteSmallRun(folder, rows);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  // The run is paused first so that the screen stands still; otherwise the row counter could
  // change between the two snapshots compared below.
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  PaneCells before = pane.Cells();
  std::string cursorBefore = pane.Display("#{cursor_flag} #{cursor_x},#{cursor_y}");

  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(10, 26, "User ctrl-break interrupt"));
  EXPECT_EQ(pane.TextAt(12, 26, 26), "Cancel processing? (Y/N): ");
  EXPECT_EQ(pane.Display("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 51,11");
  PaneCells during = pane.Cells();
  for (int line = 1; line <= 25; ++line) {
    for (int column = 1; column <= 80; ++column) {
      // The dialog covers 41 columns by 11 lines. Each cell outside it must be exactly as before,
      // colours included. ASSERT stops at the first wrong cell, where EXPECT could report up to
      // 2000.
      bool inDialog = column >= 20 && column <= 60 && line >= 7 && line <= 17;
      const PaneCell& cell = during[line - 1][column - 1];
      if (inDialog) {
        ASSERT_EQ(cell.foreground, 36) << column << "," << line;  // cyan on red
        ASSERT_EQ(cell.background, 41) << column << "," << line;
      } else {
        ASSERT_EQ(cell, before[line - 1][column - 1]) << column << "," << line;
      }
    }
  }

  pane.SendKeys("n");
  // The screen is put back some time after the key is sent, so the comparison is repeated until it
  // holds or the wait runs out.
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Cells() == before; }, 10));
  EXPECT_EQ(pane.Display("#{cursor_flag} #{cursor_x},#{cursor_y}"), cursorBefore);
  EXPECT_EQ(StagedFilesOf(folder.path(), "in.WK1").size(), 1u) << "the worksheet is still being written";

  // The pause question still waits for its answer.
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  // The blank after the four digits shows that the counter ends there.
  EXPECT_EQ(pane.TextAt(15, 43, 5), std::to_string(rows) + " ");
  ExpectSmallRunWorksheet(folder, rows);
}

TEST_F(ScreenInTerminal, CtrlCThenYBlanksTheScreenAndRemovesTheWorksheet) {
  WriteSmallRun(folder, 3000);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  pane.SendKeys("Y");
  ASSERT_EQ(WaitForExitCode(folder.path()), 251);
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
  for (const std::string& line : pane.Lines()) EXPECT_EQ(line, "");
  // CellAt takes the column first and then the line, unlike TextAt.
  PaneCell cell = pane.CellAt(40, 12);
  // An explicit black, not 49, which would be the terminal's default background.
  EXPECT_EQ(cell.background, 40);  // black
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "0,0");
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, WithoutMessagesOnlyTheDialogIsShownAndTheUsersScreenComesBack) {
  WriteSmallRun(folder, 20);
  WriteFile(folder / "in.WK1", "old worksheet");
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /v-", "echo 'text of the user'\n"));
  ASSERT_TRUE(pane.started());
  // The overwrite question is asked with /v- as well; a break there.
  ASSERT_TRUE(pane.WaitForText(2, 1, "in.WK1 already exists.  Overwrite? (Y/N) "));
  std::vector<std::string> before = pane.Lines();
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(10, 26, "User ctrl-break interrupt"));
  std::vector<std::string> during = pane.Lines();
  for (int line = 1; line <= 25; ++line) {
    if (line == 10 || line == 12) continue;
    EXPECT_EQ(during[line - 1], "") << "line " << line;
  }
  // There is no blank after the colon here because Lines() drops it; TextAt would show it.
  EXPECT_EQ(during[11], std::string(25, ' ') + "Cancel processing? (Y/N):");

  // Escape is not Y, so the dialog closes and the overwrite question goes on waiting for its own
  // answer.
  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Lines() == before; }, 10));
  // The question has 41 characters from the first column on, so the cursor is back right behind
  // it, on the second line.
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "41,1");
  pane.SendKeys("y");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  std::vector<std::string> after = pane.Lines();
  EXPECT_EQ(after[0], "text of the user");
  EXPECT_EQ(after[1], "in.WK1 already exists.  Overwrite? (Y/N) y");
  // With /v- no result is reported, so nothing follows the answered question.
  for (int line = 3; line <= 25; ++line) EXPECT_EQ(after[line - 1], "") << "line " << line;
  ExpectSmallRunWorksheet(folder, 20);
}

TEST_F(ScreenInTerminal, YInTheDialogBeforeTheWorksheetIsOpenedDeletesNothing) {
  WriteSmallRun(folder, 20);
  WriteFile(folder / "in.WK1", "old worksheet");
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(1, 1, "in.WK1 already exists."));
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  pane.SendKeys("y");
  ASSERT_EQ(WaitForExitCode(folder.path()), 251);
  // The overwrite question was never answered with yes, so the earlier worksheet must survive the
  // cancelled run unchanged.
  EXPECT_EQ(ReadFile(folder / "in.WK1"), "old worksheet");
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, AWriteFailureIsShownInTheStatusAndMessageWindows) {
  WriteSmallRun(folder, 200);
  // A file-size limit of 512 bytes for the program makes the worksheet's
  // writes fail.
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt)", "(ulimit -f 1; exec "));
  ASSERT_TRUE(pane.started());
  // Passing the file-size limit raises SIGXFSZ, which by default kills a process; an exit code of
  // 254 shows that the program survives it and reports the failed write.
  ASSERT_EQ(WaitForExitCode(folder.path()), 254);
  EXPECT_EQ(pane.TextAt(13, 43, 18), "Error - File I/O  ");
  EXPECT_EQ(pane.Lines()[20], "    Error writing to file in.WK1 (File too large)");
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, RedirectedOutputHoldsPlainTextOnly) {
  WriteSmallRun(folder, 3);
  // The shell in the pane reads the redirection, so the program's standard output is a file
  // although it runs in a terminal.
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt > out.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  EXPECT_EQ(ReadFile(folder / "out.txt"), "Preprocessing input file\n\nin.WK1 successfully created.\n");
  for (const std::string& line : pane.Lines()) EXPECT_EQ(line, "");
}

// A worksheet is never written to a terminal, whatever names it.
TEST_F(ScreenInTerminal, AWorksheetIsNotWrittenToTheTerminal) {
  for (const std::string name : {"/dev/stdout", "/dev/tty"}) {
    SCOPED_TRACE(name);
    // A folder for each round, so that nothing the first run left can satisfy the checks on the
    // second.
    TempFolder run;
    WriteSmallRun(run, 3);
    TerminalPane pane(run.path(), ProgramScript("in.txt lay.txt /w" + name));
    ASSERT_TRUE(pane.started());
    ASSERT_EQ(WaitForExitCode(run.path()), 255);
    std::vector<std::string> lines = pane.Lines();
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "A worksheet is not written to a terminal");
    // The refusal must not fall back to the name derived from the input either.
    EXPECT_FALSE(PathExists(run / "in.WK1"));
    ExpectTerminalRestored(pane, run.path());
  }
}

// With the worksheet on standard output the messages go to standard error,
// here the terminal, as plain text: no panels are drawn.
TEST_F(ScreenInTerminal, AWorksheetOnStandardOutputLeavesTheMessagesPlainOnTheTerminal) {
  WriteSmallRun(folder, 3);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /w/dev/stdout > sent.bin"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  std::vector<std::string> lines = pane.Lines();
  EXPECT_EQ(lines[0], "Preprocessing input file");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "/dev/stdout successfully created.");
  // The reference worksheet: the same input written to a named file, to be compared byte for byte.
  RunResult direct = RunKolverta({"in.txt", "lay.txt", "/wdirect", "/v-"}, folder.path());
  ASSERT_EQ(direct.exitCode, 0);
  EXPECT_EQ(ReadFile(folder / "sent.bin"), ReadFile(folder / "direct.WK1"));
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(ScreenInTerminal, MessagesOfAFailedRunArePlainTextWhenRedirected) {
  WriteFile(folder / "lay.txt", "Name,5,L\nQty,4,N0\n");
  // The layout cuts each line after 5 characters, so field 2 of the second line is "   x". With
  // /et that ends the run with 250, and the third line is not reported on.
  WriteFile(folder / "in.txt", "abcde   1\nabcde   x\nabcde   3\n");
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /et > out.txt"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 250);
  std::string output = ReadFile(folder / "out.txt");
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_EQ(output, "Preprocessing input file\n\nInvalid number in field 2 (line 2, Qty)\n");
}

TEST_F(ScreenInTerminal, ATerminalSmallerThanTheScreenGetsPlainText) {
  WriteSmallRun(folder, 3);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"), 60, 20);
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  std::vector<std::string> lines = pane.Lines();
  EXPECT_EQ(lines[0], "Preprocessing input file");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "in.WK1 successfully created.");
  for (int line = 4; line <= 20; ++line) EXPECT_EQ(lines[line - 1], "") << "line " << line;
  ExpectSmallRunWorksheet(folder, 3);
}

TEST_F(ScreenInTerminal, ATerminationSignalRemovesTheWorksheetAndRestoresTheTerminal) {
  WriteSmallRun(folder, 3000);
  // The inner shell writes its own process number and then becomes the program through exec, so
  // pid.txt names the program itself. "$0" is the word after the quoted script, the program's
  // path, which is why the script ends in a blank and the arguments stand inside it.
  TerminalPane pane(folder.path(), ProgramScript("", kAfterTypeAhead + "sh -c 'echo $$ > pid.txt; exec \"$0\" in.txt lay.txt' "));
  ASSERT_TRUE(pane.started());
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
  // Shows that there is an unfinished worksheet to remove, without which the check after the
  // signal would prove nothing.
  ASSERT_EQ(StagedFilesOf(folder.path(), "in.WK1").size(), 1u);
  int pid = std::atoi(ReadFile(folder / "pid.txt").c_str());
  // atoi gives 0 for an empty file, and kill with 0 would signal the test's own process group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // A shell reports a process ended by a signal as 128 plus the signal's number, here 128 + 15 =
  // 143.
  ASSERT_EQ(WaitForExitCode(folder.path()), 128 + SIGTERM);
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
  EXPECT_EQ(StagedFilesOf(folder.path(), "in.WK1"), std::vector<std::string>{});
  ExpectTerminalRestored(pane, folder.path());
}

}  // namespace
