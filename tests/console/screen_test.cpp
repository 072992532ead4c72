/*
 * Checks what the parameters, status and message panels put into the shared `console` grid, and
 * when that drawing reaches the terminal. The tests of `Screen` draw through the panel functions
 * with the display set to grid only, then read characters and attributes back cell by cell in
 * 1-based screen coordinates. The tests of `PacedScreen` replace the steady clock with one they
 * advance by hand; where they check drawing, they also turn on terminal output and capture it.
 * Options, display and clock are global, so the fixtures put them back after each test.
 */
#include "console/screen.h"

#include "console/break_dialog.h"
#include "console/renderer.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "run/options.h"
#include "run/run_fault.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Lines and columns count from 1 as on the screen, while the grid is indexed from 0, hence the two
// subtractions. Both ends are included: 5 to 75 gives 71 characters.
std::string TextAt(int line, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += console.cells[line - 1][column - 1].character;
  return text;
}

// The text of a screen line from a column to the right edge of a window,
// without the blanks at its end.
std::string TrimmedAt(int line, int left, int right) {
  std::string text = TextAt(line, left, right);
  // On an all-blank line the search returns npos, and npos + 1 wraps to 0, so the result is the
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

Attribute AttributeAt(int column, int line) {
  return console.cells[line - 1][column - 1].attribute;
}

class Screen : public ::testing::Test {
 protected:
  // The whole `options` structure is saved first, so a test may change any setting freely. The two
  // DOS paths are 20 characters long, just enough to be shortened in the panel, while the layout
  // name fits as it is.
  void SetUp() override {
    saved = options;
    SetDisplay(Display::kGridOnly);
    ResetScreen();
    options.inputName = "C:\\DATA\\SALES\\Q1.TXT";
    options.outputName = "C:\\DATA\\SALES\\Q1.WK1";
    options.layoutName = "Q1.LAY";
  }
  void TearDown() override { options = saved; }
  Options saved;
};

// A path is kept only while it is shorter than the limit. At the limit or above, ".." and the last
// limit - 3 characters remain, so the result is one shorter than the limit: "ABCDE" with 5 gives
// "..DE", and 20 characters with 20 give 2 + 17 = 19.
TEST(ShortenPath, KeepsShortPathsAndCutsLongOnesFromTheFront) {
  const struct {
    const char* path;
    std::size_t limit;
    const char* shown;
  } cases[] = {
      {"C:\\DATA\\SALES\\Q1.TX", 20, "C:\\DATA\\SALES\\Q1.TX"},        // 19 characters
      {"C:\\DATA\\SALES\\Q1.TXT", 20, "..DATA\\SALES\\Q1.TXT"},        // 20 characters
      {"C:\\DATA\\SALES\\2024\\Q1.TXT", 20, "..SALES\\2024\\Q1.TXT"},  // 25 characters
      {"", 20, ""},
      {"ABCDE", 5, "..DE"},
      {"ABCD", 5, "ABCD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenPath(c.path, c.limit), c.shown) << c.path;
}

TEST_F(Screen, TheParametersPanelShowsTheRunAndItsSettings) {
  ShowParameters(8192, 12, 10);
  // Title bar on line 2 of the screen, the panel from (5, 2) to (75, 10).
  EXPECT_EQ(TrimmedAt(2, 5, 75), " Kolverta v1.1");
  for (int column = 5; column <= 75; ++column) ASSERT_EQ(AttributeAt(column, 2), 0x31) << column;
  for (int column = 5; column <= 75; ++column) ASSERT_EQ(AttributeAt(column, 10), 0x71) << column;
  // These three cells lie one step outside the left, right and bottom edges, so a panel painted
  // too wide or too tall is noticed.
  EXPECT_EQ(AttributeAt(4, 2), kStartupAttribute);
  EXPECT_EQ(AttributeAt(76, 10), kStartupAttribute);
  EXPECT_EQ(AttributeAt(5, 11), kStartupAttribute);

  const char* expected[] = {
      " Parameters:                            Defaults:",
      " --------------------------             -----------------------------",
      " Input File:   ..DATA\\SALES\\Q1.TXT      Label Alignment:   LEFT",
      " Output File:  ..DATA\\SALES\\Q1.WK1      Date Format:       dd-Mon-yy",
      " Layout File:  Q1.LAY                   Time Format:       h:m:s AM",
      " Rows:         8192                     Number Format:     FIXED",
      " Fields:       12                       Incl Titles:       YES",
      " Incl Fields:  10                       Century minimum:   0",
  };
  for (int line = 0; line < 8; ++line) EXPECT_EQ(TrimmedAt(3 + line, 5, 75), expected[line]);
}

// FIXED has no case here, since the test above already expects it from the settings as they stand.
TEST_F(Screen, TheParametersPanelNamesEverySetting) {
  const struct {
    char labelPrefix;
    std::uint8_t dateFormat;
    std::uint8_t timeFormat;
    std::uint8_t numberFormat;
    std::uint16_t titles;
    std::int16_t centuryMin;
    const char* lines[6];  // the right-hand values of panel lines 4 to 9
  } cases[] = {
      {'^', 3, 8, 0x10, 0, 50, {"CENTERED", "dd-Mon", "h:m AM", "SCIENTIFIC", "NO", "50"}},
      {'"', 4, 7, 0x20, 1, 99, {"RIGHT", "Mon-yy", "h:m:s AM", "CURRENCY", "YES", "99"}},
      {'\'', 2, 7, 0x30, 1, 0, {"LEFT", "dd-Mon-yy", "h:m:s AM", "PERCENT", "YES", "0"}},
      {'\'', 2, 7, 0x40, 1, 0, {"LEFT", "dd-Mon-yy", "h:m:s AM", "PUNCTUATED", "YES", "0"}},
  };
  for (const auto& c : cases) {
    ResetScreen();
    options.labelPrefix = c.labelPrefix;
    options.dateFormat = c.dateFormat;
    options.timeFormat = c.timeFormat;
    options.numberFormat = c.numberFormat;
    options.titles = c.titles;
    options.centuryMin = c.centuryMin;
    ShowParameters(1, 1, 1);
    for (int line = 0; line < 6; ++line) EXPECT_EQ(TrimmedAt(5 + line, 64, 75), c.lines[line]);
  }
}

// Rows that fill several worksheets (with /s) are shown with their count,
// in the room before the right-hand column; the status panel counts them
// whole.
TEST_F(Screen, RowsOfSeveralWorksheetsAreShownWithTheirCount) {
  // A worksheet takes 8192 rows and a started one counts whole: 100000 / 8192 is 12.2, shown as
  // 13. The value has 25 columns before the next label. "1000000 in 123 worksheets" would fill all
  // 25 and touch that label, so from seven digits on the shorter "files" is expected.
  const struct {
    std::int64_t rows;
    const char* shown;
  } cases[] = {
      {8192, "8192"},
      {8193, "8193 in 2 worksheets"},
      {100000, "100000 in 13 worksheets"},
      {999999, "999999 in 123 worksheets"},
      {1000000, "1000000 in 123 files"},
      {100000000, "100000000 in 12208 files"},
  };
  for (const auto& c : cases) {
    ResetScreen();
    ShowParameters(c.rows, 1, 1);
    // The value from column 16 of the panel, the right-hand label at 41.
    std::string shown = c.shown;
    // Reading on into the label proves both that the rest of the room is blank and that a long
    // value has not overwritten what follows.
    EXPECT_EQ(TextAt(8, 20, 58), shown + std::string(25 - shown.size(), ' ') + "Number Format:");
  }
  ShowStatusPanel(100000);
  ShowCurrentRow(99999);
  ShowCurrentRow(100000);
  EXPECT_EQ(TrimmedAt(15, 20, 60), "         Current Row:  100000");
  EXPECT_EQ(TrimmedAt(17, 20, 60), "         Total Rows:   100000");
}

TEST_F(Screen, ThePanelsClearTheScreenAndTheStatusPanelHidesTheCursor) {
  // Something left from before the panels.
  Window stray;
  // 25 lines of 80 columns make 2000 cells, so every cell holds a '#' before the panels are drawn.
  WriteWindowText(stray, std::string(2000, '#'));
  ShowParameters(5, 2, 2);
  ShowStatusPanel(5);
  OpenMessageWindow();
  EXPECT_EQ(TextAt(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(TextAt(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(TextAt(11, 1, 80), std::string(80, ' '));

  // Status panel from (20, 12) to (60, 18).
  EXPECT_EQ(TrimmedAt(13, 20, 60), "         Status:");
  EXPECT_EQ(TrimmedAt(15, 20, 60), "         Current Row:");
  EXPECT_EQ(TrimmedAt(17, 20, 60), "         Total Rows:   5");
  for (int line = 12; line <= 18; ++line) {
    EXPECT_EQ(AttributeAt(20, line), 0x71);
    EXPECT_EQ(AttributeAt(60, line), 0x71);
    EXPECT_EQ(AttributeAt(19, line), kStartupAttribute);
    EXPECT_EQ(AttributeAt(61, line), kStartupAttribute);
  }
  EXPECT_EQ(statusWindow.cursorShape, CursorShape::kHidden);

  ShowStatusWord("Running");
  ShowCurrentRow(1);
  ShowCurrentRow(12);
  EXPECT_EQ(console.active.cursorShape, CursorShape::kHidden);
  EXPECT_EQ(TrimmedAt(13, 20, 60), "         Status:       Running");
  EXPECT_EQ(TrimmedAt(15, 20, 60), "         Current Row:  12");

  // The message window is not cleared and starts at its top-left corner;
  // writing there shows the cursor again.
  WriteMessage("\nin.WK1 successfully created.");
  EXPECT_EQ(TrimmedAt(21, 5, 75), "in.WK1 successfully created.");
  EXPECT_EQ(AttributeAt(5, 21), kStartupAttribute);
  EXPECT_EQ(console.active.cursorShape, CursorShape::kNormal);
  EXPECT_EQ(console.active.x, 29);
  EXPECT_EQ(console.active.y, 2);
}

TEST_F(Screen, AStatusWordReplacesTheWholeRestOfTheLine) {
  ShowStatusPanel(100);
  // The line is cleared only from the column where the word starts. "Error - Layout" starts at 20,
  // so "Paused" at 24 leaves the four characters in columns 20 to 23, giving "ErroPaused".
  const struct {
    const char* word;
    int column;
    const char* line;
  } steps[] = {
      {"Error - File I/O", 24, "         Status:       Error - File I/O"},
      {"Done", 24, "         Status:       Done"},
      {"Error - Layout", 20, "         Status:   Error - Layout"},
      {"Paused", 24, "         Status:   ErroPaused"},
  };
  for (const auto& step : steps) {
    ShowStatusWord(step.word, step.column);
    EXPECT_EQ(TrimmedAt(13, 20, 60), step.line) << step.word;
    for (int column = 20; column <= 60; ++column) ASSERT_EQ(AttributeAt(column, 13), 0x71);
  }
}

TEST_F(Screen, ThePauseQuestionStartsOnAClearedMessageWindow) {
  ShowStatusPanel(3);
  OpenMessageWindow();
  // Seven messages are more than the five lines of the window hold, so it has scrolled before it
  // is cleared.
  for (int message = 0; message < 7; ++message) WriteMessage("\nInvalid number in field 2");
  ShowStatusWord("Paused");
  ClearMessageWindow();
  MoveMessageCursor(2, 2);
  WriteMessage("Cancel processing? (Y/N) ");
  for (int line = 20; line <= 24; ++line) {
    if (line == 21) continue;
    EXPECT_EQ(TextAt(line, 5, 75), std::string(71, ' ')) << line;
  }
  EXPECT_EQ(TrimmedAt(21, 5, 75), " Cancel processing? (Y/N)");
  // The question is 25 characters long with its closing blank and starts at column 2, so the
  // answer would be typed at 27.
  EXPECT_EQ(console.active.x, 27);
  WriteMessage("\nCancelled at user request");
  EXPECT_EQ(TrimmedAt(22, 5, 75), "Cancelled at user request");
}

TEST_F(Screen, AConfirmedBreakWithoutAKeyboardBlanksTheScreenWhiteOnBlack) {
  // With a real keyboard the dialog would block the test run. Without one the break counts as
  // confirmed, and `OnCtrlBreak` leaves by throwing a `RunFault`; had it returned normally,
  // `errorlevel` would stay 0 and fail the check.
  if (KeyboardIsTerminal()) GTEST_SKIP() << "the dialog would wait for a key";
  ShowParameters(5, 2, 2);
  ShowStatusPanel(5);
  OpenMessageWindow();
  WriteMessage("\nsomething");
  int errorlevel = 0;
  try {
    OnCtrlBreak();
  } catch (const RunFault& fault) {
    errorlevel = fault.errorlevel;
  }
  EXPECT_EQ(errorlevel, 251);
  for (int line = 1; line <= kScreenLines; ++line) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(console.cells[line - 1][column - 1], (Cell{' ', 0x0F})) << column << "," << line;
    }
  }
  EXPECT_EQ(console.current, nullptr);
  EXPECT_EQ(console.active.cursorShape, CursorShape::kNormal);
}

// ---- What is drawn and looked at, paced by the steady clock ----

std::int64_t fakeNow = 0;
// Time stands still unless a test changes `fakeNow`, so the intervals are exact however slowly the
// test runs.
std::int64_t FakeClock() {
  return fakeNow;
}

// Standard output goes to a file while it lives; Written() is what reached
// it so far.
class CapturedOutput {
 public:
  CapturedOutput() {
    // Text still buffered from before must reach the old output first; flushed after the switch,
    // it would land in the file. The destructor flushes before switching back for the opposite
    // reason.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    close(file);
  }
  ~CapturedOutput() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  std::string Written() const {
    // Characters may still sit in the stdio buffer, so without this flush the size comparisons in
    // the tests would miss them.
    std::fflush(stdout);
    return ReadFile(path_);
  }

 private:
  // Must stay declared before `path_`, whose initializer uses it: members are initialized in the
  // order of declaration.
  TempFolder folder_;
  std::string path_ = folder_ / "stdout.txt";
  int saved_ = -1;
};

class PacedScreen : public Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    fakeNow = 1000;
    SetSteadyClock(FakeClock);
    // Resets once more now that the fake clock is in place, because `Screen::SetUp` reset the
    // screen under the previous clock.
    ResetScreen();
  }
  void TearDown() override {
    SetSteadyClock(nullptr);
    // The test's `CapturedOutput` is already destroyed here and standard output is the real one
    // again, so the display returns to grid only before the reset.
    SetDisplay(Display::kGridOnly);
    ResetScreen();
    Screen::TearDown();
  }
};

TEST_F(PacedScreen, AKeyIsLookedForAtMostEveryTwentyMilliseconds) {
  EXPECT_TRUE(KeyLookDue()) << "the first look";
  EXPECT_FALSE(KeyLookDue());
  fakeNow += kKeyLookMilliseconds - 1;
  // A look that is refused does not restart the interval: after 19 ms the answer is no, and one
  // more millisecond is enough.
  EXPECT_FALSE(KeyLookDue());
  fakeNow += 1;
  EXPECT_TRUE(KeyLookDue());
  EXPECT_FALSE(KeyLookDue());
  // Asked every millisecond for a second, it is due every 20: a key waits a
  // tenth of a second at the most.
  std::int64_t last = fakeNow;
  std::int64_t longest = 0;
  for (int step = 0; step < 1000; ++step, ++fakeNow) {
    if (!KeyLookDue()) continue;
    longest = std::max(longest, fakeNow - last);
    last = fakeNow;
  }
  EXPECT_EQ(longest, kKeyLookMilliseconds);
  EXPECT_LE(longest, 100);
}

TEST_F(PacedScreen, TheCurrentRowIsSentAtMostThirtyTimesASecondAndWithEveryOtherDrawing) {
  SetDisplay(Display::kTerminal);
  CapturedOutput output;
  ShowParameters(100, 2, 2);
  ShowStatusPanel(100);
  OpenMessageWindow();
  ShowStatusWord("Running");
  std::size_t sent = output.Written().size();
  // Fake time has not moved since the panels and the status word were drawn, so this also shows
  // that other drawing does not hold back the first row.
  ShowCurrentRow(1);
  EXPECT_GT(output.Written().size(), sent) << "the first row is drawn";
  EXPECT_EQ(TrimmedAt(15, 20, 60), "         Current Row:  1");
  // Eight steps of 3 ms add up to 24 ms, so every one of these rows falls inside the 33 ms after
  // row 1.
  for (int row = 2; row <= 9; ++row) {
    sent = output.Written().size();
    fakeNow += 3;
    ShowCurrentRow(row);
    EXPECT_EQ(output.Written().size(), sent) << "row " << row << " within 33 ms of the last";
  }
  // The grid holds the last row, and the next drawing sends it.
  EXPECT_EQ(TrimmedAt(15, 20, 60), "         Current Row:  9");
  const std::size_t before = output.Written().size();
  WriteMessage("\nInvalid number in field 2");
  const std::string drawn = output.Written().substr(before);
  EXPECT_NE(drawn.find('9'), std::string::npos) << "sent with the message";
  // A full interval is added after the message, so row 10 is due whether the pace is counted from
  // row 1 or from that drawing.
  fakeNow += kPaceMilliseconds;
  sent = output.Written().size();
  ShowCurrentRow(10);
  EXPECT_GT(output.Written().size(), sent) << "drawn again once 33 ms have passed";
}

TEST_F(PacedScreen, TheSpinnerTurnsAtMostThirtyTimesASecondAndShowsItsLastCharacter) {
  SetDisplay(Display::kTerminal);
  CapturedOutput output;
  ShowSpinner('-');
  ShowSpinner('\\');
  fakeNow += kPaceMilliseconds - 1;
  ShowSpinner('|');
  fakeNow += 1;
  ShowSpinner('/');
  EndSpinner('-');
  // '-' is sent at 1000, '\\' at the same time and '|' at 1032 are dropped, and '/' at 1033 is due
  // again. Dropped characters are not sent later. `EndSpinner` writes its character at once,
  // although no time has passed since '/'.
  EXPECT_EQ(output.Written(), "-\r/\r-\r");
}

}  // namespace
