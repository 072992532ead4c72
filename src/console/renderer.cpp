#include "console/renderer.h"

#include "platform/output.h"
#include "platform/terminal.h"

namespace {

// What the terminal shows of the console, in one state.
enum class ScreenState {
  kUndecided,  // standard output not looked at yet
  kGridOnly,   // nothing is drawn: the grid is all there is (the tests)
  kPlainText,  // no screen: the run's messages are plain lines
  kUserText,   // a terminal still showing the user's own text, where the program writes plain lines
  kOwn,        // a terminal whose whole screen the program blanked and draws on
  kBorrowed,   // a terminal on its alternate screen, for a dialog over the user's text
};

ScreenState state = ScreenState::kUndecided;

// What the terminal shows in the console's area, as far as it is known.
struct Drawing {
  Cell drawn[kScreenLines][kScreenColumns];
  bool known[kScreenLines][kScreenColumns] = {};
  int cursorColumn = 0;  // where the terminal's cursor is; 0 when not known
  int cursorLine = 0;
};

Drawing drawing;

// Unchanged cells between two changed ones on a line are sent along when that
// is shorter than moving the cursor over them.
constexpr int kLongestBridge = 6;

bool OnTerminal() {
  return state == ScreenState::kUserText || state == ScreenState::kOwn || state == ScreenState::kBorrowed;
}

// Whether drawing reaches the terminal now: the display is the terminal and
// the process has not given it up (stopped, or a background job).
bool DrawsOnTerminal() {
  return OnTerminal() && !TerminalReleased();
}

// A whole-screen blank of the grid makes the terminal's screen the
// program's, unless a dialog has borrowed a screen of its own.
void TakeBlankedScreen() {
  if (console.blanked && state == ScreenState::kUserText) state = ScreenState::kOwn;
}

void MarkAll(bool changed) {
  for (auto& line : console.changed) {
    for (bool& cell : line) cell = changed;
  }
  console.anyChanged = changed;
}

void ForgetDrawn() {
  for (auto& line : drawing.known) {
    for (bool& cell : line) cell = false;
  }
}

// The terminal was blanked in the startup colours: every cell is known to
// show a blank.
void KnowBlankScreen(int lines) {
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < kScreenColumns; ++column) {
      drawing.drawn[line][column] = Cell{};
      drawing.known[line][column] = true;
    }
  }
  drawing.cursorColumn = 1;
  drawing.cursorLine = 1;
}

int TerminalColours(Attribute attribute) {
  return attribute == kStartupAttribute ? kTerminalDefaultColours : (attribute & 0xFF);
}

// What the terminal is sent for a cell's character: control characters and
// bytes beyond ASCII would move the terminal's cursor or join into one
// character of several bytes, so they show as a question mark.
char DrawableCharacter(char character) {
  auto code = static_cast<unsigned char>(character);
  return code >= 0x20 && code < 0x7F ? character : '?';
}

bool NeedsDrawing(int line, int column) {
  return console.changed[line][column] &&
         (!drawing.known[line][column] || !(drawing.drawn[line][column] == console.cells[line][column]));
}

// The first column from `column` on that needs drawing, within the bridge's
// reach and across cells that are known to be shown as they are; -1 if none.
int NextWithinBridge(int line, int column) {
  for (int next = column; next < kScreenColumns && next < column + kLongestBridge; ++next) {
    if (NeedsDrawing(line, next)) return next;
    if (!drawing.known[line][next]) return -1;
  }
  return -1;
}

void MoveTerminalCursor(int column, int line) {
  if (column == drawing.cursorColumn && line == drawing.cursorLine) return;
  TerminalMoveCursor(column, line);
  drawing.cursorColumn = column;
  drawing.cursorLine = line;
}

void DrawCell(int line, int column) {
  const Cell& cell = console.cells[line][column];
  TerminalSetColours(TerminalColours(cell.attribute));
  const char shown[] = {DrawableCharacter(cell.character)};
  TerminalWrite(std::string_view(shown, 1));
  drawing.drawn[line][column] = cell;
  drawing.known[line][column] = true;
  console.changed[line][column] = false;
  // After the last column the terminal's cursor waits at the edge.
  drawing.cursorColumn = column + 2 <= kScreenColumns ? column + 2 : 0;
}

void DrawCells() {
  if (console.blanked) {
    TerminalSetColours(TerminalColours(console.blankAttribute));
    TerminalClearScreen();
    drawing.cursorColumn = 1;
    drawing.cursorLine = 1;
    // Not every terminal blanks in the colours selected: blanks in colours
    // of the program's own are drawn cell by cell as well.
    const bool exact = console.blankAttribute == kStartupAttribute;
    for (int line = 0; line < console.lines; ++line) {
      for (int column = 0; column < kScreenColumns; ++column) {
        drawing.drawn[line][column] = Cell{' ', console.blankAttribute};
        drawing.known[line][column] = exact;
        if (!exact) console.changed[line][column] = true;
      }
    }
    if (!exact) console.anyChanged = true;
    console.blanked = false;
  }
  if (!console.anyChanged) return;
  for (int line = 0; line < console.lines; ++line) {
    int column = 0;
    while (column < kScreenColumns) {
      if (!NeedsDrawing(line, column)) {
        console.changed[line][column++] = false;
        continue;
      }
      MoveTerminalCursor(column + 1, line + 1);
      for (;;) {
        DrawCell(line, column++);
        int next = NextWithinBridge(line, column);
        if (next < 0) break;
        while (column < next) DrawCell(line, column++);
      }
    }
  }
  console.anyChanged = false;
}

// Puts the terminal's cursor at the start of the line after the lowest one
// the program wrote, visible, in the terminal's own colours, so that what
// comes next (the shell's prompt) comes below the program's screen. Where
// the terminal's cursor is known to be above that line it goes down by line
// feeds, which scroll the terminal when the line is past its last one.
void PlaceCursorBelowText() {
  TerminalSetColours(kTerminalDefaultColours);
  const int target = (state == ScreenState::kOwn ? LowestUsedLine() : 0) + 1;
  if (target > 1) {
    if (drawing.cursorLine < 1 || drawing.cursorLine > target) {
      TerminalMoveCursor(1, drawing.cursorLine < 1 ? target - 1 : target);
      drawing.cursorLine = drawing.cursorLine < 1 ? target - 1 : target;
    }
    TerminalWrite("\r");
    for (; drawing.cursorLine < target; ++drawing.cursorLine) TerminalWrite("\n");
    drawing.cursorColumn = 1;
  }
  TerminalShowCursor(true);
  TerminalFlush();
}

}  // namespace

Display CurrentDisplay() {
  if (state == ScreenState::kUndecided) {
    // A terminal that cannot draw gets plain text, as output that is no
    // terminal does.
    const bool fits = StdoutIsTerminal() && TerminalTypeDraws() && FitConsoleToTerminal();
    state = fits ? ScreenState::kUserText : ScreenState::kPlainText;
  }
  switch (state) {
    case ScreenState::kUndecided: return Display::kUndecided;
    case ScreenState::kGridOnly: return Display::kGridOnly;
    case ScreenState::kPlainText: return Display::kPlainText;
    case ScreenState::kUserText:
    case ScreenState::kOwn:
    case ScreenState::kBorrowed: return Display::kTerminal;
  }
  return Display::kPlainText;
}

void SetDisplay(Display display) {
  switch (display) {
    case Display::kUndecided: state = ScreenState::kUndecided; break;
    case Display::kTerminal: state = ScreenState::kUserText; break;
    case Display::kPlainText: state = ScreenState::kPlainText; break;
    case Display::kGridOnly: state = ScreenState::kGridOnly; break;
  }
}

bool DisplayIsTerminal() {
  return OnTerminal();
}

bool FitConsoleToTerminal() {
  int columns = 0;
  int lines = 0;
  if (!TerminalSize(columns, lines) || columns < kScreenColumns || lines < kLeastScreenLines) return false;
  console.lines = lines < kScreenLines ? lines : kScreenLines;
  return true;
}

void GiveUpScreen() {
  TakeBlankedScreen();
  if (DrawsOnTerminal()) {
    ReturnScreen();
    // What is still to be drawn is dropped: the terminal no longer holds
    // the screen.
    PlaceCursorBelowText();
  }
  state = ScreenState::kPlainText;
}

void DrawConsole() {
  TakeBlankedScreen();
  if (!DrawsOnTerminal()) return;
  const Window& active = console.active;
  const bool visible = active.cursorShape == CursorShape::kNormal;
  if (state != ScreenState::kUserText) {
    DrawCells();
    if (visible) {
      const int width = RectWidth(active.rect);
      const int x = active.x > width ? width : active.x;
      MoveTerminalCursor(active.rect.left + x - 1, active.rect.top + active.y - 1);
    }
  }
  TerminalShowCursor(visible);
  TerminalFlush();
}

void BorrowScreen() {
  TakeBlankedScreen();
  if (state != ScreenState::kUserText) return;
  state = ScreenState::kBorrowed;
  // Given up, the terminal gets the alternate screen when it is taken again.
  if (TerminalReleased()) return;
  TerminalEnterAlternateScreen();
  TerminalSetColours(kTerminalDefaultColours);
  TerminalClearScreen();
  KnowBlankScreen(kScreenLines);
  MarkAll(true);
  DrawConsole();
}

void ReturnScreen() {
  if (state != ScreenState::kBorrowed) return;
  TerminalLeaveAlternateScreen();
  state = ScreenState::kUserText;
  drawing.cursorColumn = 0;
  ForgetDrawn();
  MarkAll(false);
}

void LeaveConsole() {
  TakeBlankedScreen();
  if (!OnTerminal()) return;
  ReturnScreen();
  console.active.cursorShape = CursorShape::kNormal;
  if (!DrawsOnTerminal()) return;
  if (state == ScreenState::kOwn) {
    DrawCells();
    PlaceCursorBelowText();
  } else {
    // The user's own screen, where the program wrote plain lines only.
    TerminalShowCursor(true);
    TerminalFlush();
    EndOutputLine();
  }
}

void SuspendConsole() {
  TakeBlankedScreen();
  if (!DrawsOnTerminal()) return;
  // The alternate screen is left with the terminal; the program's own
  // screen stays, with the cursor below it.
  if (state == ScreenState::kOwn) {
    DrawCells();
    PlaceCursorBelowText();
  }
  drawing.cursorColumn = 0;
  drawing.cursorLine = 0;
}

void RedrawConsole() {
  TakeBlankedScreen();
  if (!DrawsOnTerminal()) return;
  if (state != ScreenState::kUserText) {
    if (state == ScreenState::kBorrowed) TerminalEnterAlternateScreen();
    TerminalSetColours(kTerminalDefaultColours);
    TerminalClearScreen();
    KnowBlankScreen(console.lines);
    console.blanked = false;
    MarkAll(true);
  }
  DrawConsole();
}

void ResetRenderer() {
  if (OnTerminal()) state = ScreenState::kUserText;
  drawing = Drawing{};
}
