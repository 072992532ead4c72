#include "console/renderer.h"

#include "platform/process.h"
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// The characters of a screen line from `left` to `right`.
std::string TextAt(int line, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += console.cells[line - 1][column - 1].character;
  return text;
}

Attribute AttributeAt(int column, int line) {
  return console.cells[line - 1][column - 1].attribute;
}

// Every cell of the screen outside `rect` is still as the console started.
void ExpectUntouchedOutside(const Rect& rect) {
  for (int line = 1; line <= kScreenLines; ++line) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      bool inside = column >= rect.left && column <= rect.right && line >= rect.top && line <= rect.bottom;
      if (!inside) {
        ASSERT_EQ(console.cells[line - 1][column - 1], Cell{}) << "column " << column << " line " << line;
      }
    }
  }
}

class ConsoleModel : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplay(Display::kGridOnly);
    ResetConsole();
  }
};

TEST_F(ConsoleModel, PlacingAndClearingFillsOnlyTheRectangle) {
  Window window;
  const Rect rect{20, 12, 60, 18};
  PlaceWindow(window, rect);
  SetWindowAttribute(window, 0x71);
  ClearWindow(window);
  WriteWindowText(window, "ab");
  ExpectUntouchedOutside(rect);
  EXPECT_EQ(TextAt(12, 20, 23), "ab  ");
  for (int line = rect.top; line <= rect.bottom; ++line) {
    EXPECT_EQ(AttributeAt(rect.left, line), 0x71);
    EXPECT_EQ(AttributeAt(rect.right, line), 0x71);
  }
  // Placing moves the cursor home but neither clears nor paints.
  PlaceWindow(window, Rect{5, 20, 75, 24});
  WriteWindowText(window, "x");
  EXPECT_EQ(console.cells[19][4], (Cell{'x', 0x71}));
  EXPECT_EQ(AttributeAt(6, 20), kStartupAttribute);
}

TEST_F(ConsoleModel, MovesAndClearsToTheEndOfTheLineWithinTheWindow) {
  Window window;
  PlaceWindow(window, Rect{10, 5, 19, 6});
  WriteWindowText(window, "0123456789abc");
  MoveWindowCursor(window, 4, 1);
  ClearToEndOfLine(window);
  WriteWindowText(window, "Z");  // the cursor stayed at (4, 1)
  EXPECT_EQ(TextAt(5, 10, 19), "012Z      ");
  EXPECT_EQ(TextAt(6, 10, 19), "abc       ");
  // A move outside the window is ignored.
  MoveWindowCursor(window, 11, 1);
  MoveWindowCursor(window, 1, 3);
  WriteWindowText(window, "!");
  EXPECT_EQ(TextAt(5, 10, 19), "012Z!     ");
  EXPECT_EQ(console.cells[4][20], Cell{});
}

TEST_F(ConsoleModel, TheCurrentWindowsStateIsSavedAndPutBack) {
  Window first;
  Window second;
  PlaceWindow(first, Rect{1, 1, 40, 5});
  SetWindowAttribute(first, 0x1E);
  MoveWindowCursor(first, 3, 2);
  SetWindowCursorShape(first, CursorShape::kHidden);

  PlaceWindow(second, Rect{41, 10, 80, 15});
  SetWindowAttribute(second, 0x43);
  WriteWindowText(second, "second");
  EXPECT_EQ(console.active.cursorShape, CursorShape::kNormal);

  WriteWindowText(first, "first");
  EXPECT_EQ(TextAt(2, 3, 7), "first");
  EXPECT_EQ(AttributeAt(3, 2), 0x1E);
  EXPECT_EQ(console.active.cursorShape, CursorShape::kHidden);
  EXPECT_EQ(console.current, &first);

  WriteWindowText(second, "!");
  EXPECT_EQ(TextAt(10, 41, 47), "second!");
  EXPECT_EQ(AttributeAt(47, 10), 0x43);

  // A window of its own over the others, as the break dialog opens: when it
  // is released no window is current, and the next operation on a window
  // puts that window's state back, whatever the dialog left in effect.
  Window dialog;
  PlaceWindow(dialog, Rect{20, 7, 60, 17});
  SetWindowAttribute(dialog, 0x0F);
  SetWindowCursorShape(dialog, CursorShape::kNormal);
  WriteWindowText(dialog, "dialog");
  ReleaseWindow(dialog);
  EXPECT_EQ(console.current, nullptr);
  WriteWindowText(second, "?");
  EXPECT_EQ(TextAt(10, 41, 48), "second!?");
  EXPECT_EQ(AttributeAt(48, 10), 0x43);
  WriteWindowText(first, "!");
  EXPECT_EQ(TextAt(2, 3, 8), "first!");
  EXPECT_EQ(AttributeAt(8, 2), 0x1E);
  EXPECT_EQ(console.active.cursorShape, CursorShape::kHidden);
}

TEST_F(ConsoleModel, TextWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Window window;
  const Rect rect{5, 20, 75, 24};  // 71 columns, 5 lines
  PlaceWindow(window, rect);
  WriteWindowText(window, std::string(71, 'a') + "\nb");
  // A line filled to the edge and a line break go down one line, not two.
  EXPECT_EQ(TextAt(20, 5, 75), std::string(71, 'a'));
  EXPECT_EQ(TextAt(21, 5, 6), "b ");
  WriteWindowText(window, std::string(71, 'c'));
  EXPECT_EQ(TextAt(21, 5, 75), "b" + std::string(70, 'c'));
  EXPECT_EQ(TextAt(22, 5, 6), "c ");

  for (int message = 1; message <= 4; ++message) WriteWindowText(window, "\nmessage " + std::to_string(message));
  // Two lines went off the top: the window holds the last five lines.
  EXPECT_EQ(TextAt(20, 5, 6), "c ");
  EXPECT_EQ(TextAt(21, 5, 14), "message 1 ");
  EXPECT_EQ(TextAt(24, 5, 14), "message 4 ");
  ExpectUntouchedOutside(rect);

  // The line uncovered by a scroll is blank in the window's attribute.
  SetWindowAttribute(window, 0x07);
  WriteWindowText(window, "\n");
  EXPECT_EQ(TextAt(24, 5, 75), std::string(71, ' '));
  EXPECT_EQ(AttributeAt(75, 24), 0x07);
  EXPECT_EQ(TextAt(23, 5, 14), "message 4 ");
}

TEST_F(ConsoleModel, NumbersAreWrittenInDecimalWithoutPadding) {
  Window window;
  PlaceWindow(window, Rect{1, 1, 80, 1});
  const std::int16_t numbers[] = {0, 7, -1, 8192, 32767, -32768};
  for (std::int16_t number : numbers) {
    WriteWindowNumber(window, number);
    WriteWindowText(window, ",");
  }
  EXPECT_EQ(TextAt(1, 1, 35), "0,7,-1,8192,32767,-32768,          ");
}

TEST_F(ConsoleModel, ASavedRectangleComesBackExactly) {
  Window window;
  PlaceWindow(window, kWholeScreen);
  SetWindowAttribute(window, 0x71);
  for (int line = 0; line < 25; ++line) WriteWindowText(window, std::string(80, static_cast<char>('A' + line % 26)));
  Cell before[kScreenLines][kScreenColumns];
  std::copy(&console.cells[0][0], &console.cells[0][0] + kScreenLines * kScreenColumns, &before[0][0]);

  const Rect rect{20, 7, 60, 17};
  std::vector<Cell> saved(RectWidth(rect) * RectHeight(rect));
  SaveScreenRect(rect, saved.data());
  Window dialog;
  PlaceWindow(dialog, rect);
  SetWindowAttribute(dialog, 0x43);
  ClearWindow(dialog);
  WriteWindowText(dialog, "covering");
  EXPECT_EQ(TextAt(7, 20, 27), "covering");
  RestoreScreenRect(rect, saved.data());
  for (int line = 0; line < kScreenLines; ++line) {
    for (int column = 0; column < kScreenColumns; ++column) {
      ASSERT_EQ(console.cells[line][column], before[line][column]) << column + 1 << "," << line + 1;
    }
  }
}

// A break handler that draws in a window of its own over the screen, as the
// break dialog does, and puts the cells back.
void DrawingBreakHandler() {
  Window own;
  const Rect rect{1, 1, 10, 2};
  Cell saved[20];
  SaveScreenRect(rect, saved);
  PlaceWindow(own, rect);
  SetWindowAttribute(own, 0x43);
  ClearWindow(own);
  WriteWindowText(own, "BREAK");
  RestoreScreenRect(rect, saved);
  ReleaseWindow(own);
}

// Drawing never acts on a break: one that arrives meanwhile waits for the
// next poll of a loop, and the break dialog then finds every operation
// complete.
TEST_F(ConsoleModel, ABreakWaitsUntilTheNextPoll) {
  Window window;
  PlaceWindow(window, Rect{20, 12, 60, 18});
  SetWindowAttribute(window, 0x71);
  MoveWindowCursor(window, 24, 2);
  WriteWindowText(window, "Run");

  InstallBreakHandler(DrawingBreakHandler);
  std::raise(SIGINT);
  WriteWindowText(window, "ning");
  DrawConsole();
  EXPECT_TRUE(BreakPending());
  EXPECT_EQ(TextAt(1, 1, 10), std::string(10, ' '));
  PollBreak();
  EXPECT_FALSE(BreakPending());
  std::signal(SIGINT, SIG_DFL);

  EXPECT_EQ(TextAt(13, 43, 50), "Running ");
  EXPECT_EQ(AttributeAt(47, 13), 0x71);
  EXPECT_EQ(TextAt(1, 1, 10), std::string(10, ' '));
  EXPECT_EQ(AttributeAt(1, 1), kStartupAttribute);
}

TEST(TerminalColours, PcAttributesMapToAnsiColours) {
  const struct {
    int attribute;
    const char* sequence;
  } cases[] = {
      {0x71, "\x1b[0;34;47m"},    // blue on light grey
      {0x31, "\x1b[0;34;46m"},    // blue on cyan
      {0x43, "\x1b[0;36;41m"},    // cyan on red
      {0x0F, "\x1b[0;97;40m"},    // white on black
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x6E, "\x1b[0;93;43m"},    // yellow on brown
      {0x58, "\x1b[0;90;45m"},    // dark grey on magenta
      {0x2C, "\x1b[0;91;42m"},    // light red on green
      {0x9A, "\x1b[0;5;92;44m"},  // blinking light green on blue
      {0xFD, "\x1b[0;5;95;47m"},  // blinking light magenta on light grey
      {kTerminalDefaultColours, "\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourSequence(c.attribute), c.sequence) << std::hex << c.attribute;
}

}  // namespace
