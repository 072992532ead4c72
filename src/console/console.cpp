#include "console/console.h"

#include "platform/output.h"
#include "platform/process.h"
#include "platform/terminal.h"

Console console;

namespace {

// What the terminal shows in the console's area, as far as it is known, and
// which cells were changed since the last drawing.
struct Drawing {
  Cell drawn[kScreenLines][kScreenColumns];
  bool known[kScreenLines][kScreenColumns] = {};
  bool dirty[kScreenLines][kScreenColumns] = {};
  bool anyDirty = false;
  bool clearPending = false;  // the whole screen was blanked in clearAttribute
  Attribute clearAttribute = kStartupAttribute;
  bool owned = false;
  bool borrowed = false;
  int cursorColumn = 0;  // where the terminal's cursor is; 0 when not known
  int cursorLine = 0;
};

// Unchanged cells between two changed ones on a line are sent along when that
// is shorter than moving the cursor over them.
constexpr int kLongestBridge = 6;

Drawing drawing;

// Whether drawing reaches the terminal now: the display is the terminal and
// the process has not given it up (stopped, or a background job).
bool DrawsOnTerminal() {
  return console.display == Display::kTerminal && !TerminalReleased();
}

bool ValidRect(const Rect& rect) {
  return rect.left >= 1 && rect.top >= 1 && rect.right <= kScreenColumns &&
         rect.bottom <= kScreenLines && rect.left <= rect.right && rect.top <= rect.bottom;
}

void MarkAll(bool dirty) {
  for (auto& line : drawing.dirty) {
    for (bool& cell : line) cell = dirty;
  }
  drawing.anyDirty = dirty;
}

void ForgetDrawn() {
  for (auto& line : drawing.known) {
    for (bool& cell : line) cell = false;
  }
}

// Sets one cell of the grid; column and line are screen coordinates.
void PutCell(int column, int line, Cell cell) {
  Cell& target = console.cells[line - 1][column - 1];
  if (target == cell) return;
  target = cell;
  drawing.dirty[line - 1][column - 1] = true;
  drawing.anyDirty = true;
}

void FillLine(const Rect& rect, int line, int fromColumn, Attribute attribute) {
  for (int column = fromColumn; column <= rect.right; ++column) {
    PutCell(column, line, Cell{' ', attribute});
  }
}

// Makes the window object current, saving the state of the one that was.
void MakeCurrent(Window& window) {
  if (console.current == &window) return;
  if (console.current) {
    console.current->rect = console.active.rect;
    console.current->attribute = console.active.attribute;
    console.current->x = console.active.x;
    console.current->y = console.active.y;
  }
  console.active = window;
  console.current = &window;
}

// Gives a pending break its chance, then makes the window current. Every
// window operation starts here, so that the dialog finds the state as the
// last complete operation left it.
void Begin(Window& window) {
  PollBreak();
  MakeCurrent(window);
}

void ScrollUp() {
  const Rect& rect = console.active.rect;
  for (int line = rect.top; line < rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) {
      PutCell(column, line, console.cells[line][column - 1]);
    }
  }
  FillLine(rect, rect.bottom, rect.left, console.active.attribute);
}

void NewLine() {
  Window& state = console.active;
  state.x = 1;
  if (state.y < RectHeight(state.rect)) {
    ++state.y;
  } else {
    ScrollUp();
  }
}

void PutCharacter(char character) {
  Window& state = console.active;
  if (character == '\n') {
    NewLine();
    return;
  }
  if (state.x > RectWidth(state.rect)) NewLine();
  PutCell(state.rect.left + state.x - 1, state.rect.top + state.y - 1,
          Cell{character, state.attribute});
  ++state.x;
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
  return drawing.dirty[line][column] &&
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
  drawing.dirty[line][column] = false;
  // After the last column the terminal's cursor waits at the edge.
  drawing.cursorColumn = column + 2 <= kScreenColumns ? column + 2 : 0;
}

void DrawCells() {
  if (drawing.clearPending) {
    TerminalSetColours(TerminalColours(drawing.clearAttribute));
    TerminalClearScreen();
    drawing.cursorColumn = 1;
    drawing.cursorLine = 1;
    // Not every terminal blanks in the colours selected: blanks in colours
    // of the program's own are drawn cell by cell as well.
    bool exact = drawing.clearAttribute == kStartupAttribute;
    for (int line = 0; line < console.lines; ++line) {
      for (int column = 0; column < kScreenColumns; ++column) {
        drawing.drawn[line][column] = Cell{' ', drawing.clearAttribute};
        drawing.known[line][column] = exact;
        if (!exact) drawing.dirty[line][column] = true;
      }
    }
    if (!exact) drawing.anyDirty = true;
    drawing.clearPending = false;
  }
  if (!drawing.anyDirty) return;
  for (int line = 0; line < console.lines; ++line) {
    int column = 0;
    while (column < kScreenColumns) {
      if (!NeedsDrawing(line, column)) {
        drawing.dirty[line][column++] = false;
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
  drawing.anyDirty = false;
}

// The lowest line of the program's screen that shows anything of the
// program's: a character, or colours other than those the whole screen was
// last blanked in; 0 when there is none.
int LowestUsedLine() {
  if (!drawing.owned) return 0;
  const Cell blank{' ', drawing.clearAttribute};
  for (int line = console.lines; line >= 1; --line) {
    for (const Cell& cell : console.cells[line - 1]) {
      if (!(cell == blank)) return line;
    }
  }
  return 0;
}

// Puts the terminal's cursor at the start of the line after the lowest one
// the program wrote, visible, in the terminal's own colours, so that what
// comes next (the shell's prompt) comes below the program's screen. Where
// the terminal's cursor is known to be above that line it goes down by line
// feeds, which scroll the terminal when the line is past its last one.
void PlaceCursorBelowText() {
  TerminalSetColours(kTerminalDefaultColours);
  int target = LowestUsedLine() + 1;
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
  if (console.display == Display::kUndecided) {
    // A terminal that cannot draw gets plain text, as output that is no
    // terminal does.
    bool fits = StdoutIsTerminal() && TerminalTypeDraws() && FitConsoleToTerminal();
    console.display = fits ? Display::kTerminal : Display::kPlainText;
  }
  return console.display;
}

Rect ScreenRect() {
  return Rect{1, 1, kScreenColumns, console.lines};
}

bool FitConsoleToTerminal() {
  int columns = 0;
  int lines = 0;
  if (!TerminalSize(columns, lines) || columns < kScreenColumns || lines < kLeastScreenLines) {
    return false;
  }
  console.lines = lines < kScreenLines ? lines : kScreenLines;
  return true;
}

void GiveUpScreen() {
  if (DrawsOnTerminal()) {
    ReturnScreen();
    // What is still to be drawn is dropped: the terminal no longer holds
    // the screen.
    PlaceCursorBelowText();
  }
  console.display = Display::kPlainText;
}

void SetDisplay(Display display) {
  console.display = display;
}

void ResetConsole() {
  for (auto& line : console.cells) {
    for (Cell& cell : line) cell = Cell{};
  }
  console.active = Window{};
  console.current = nullptr;
  drawing = Drawing{};
}

void PlaceWindow(Window& window, const Rect& rect) {
  Begin(window);
  if (ValidRect(rect)) console.active.rect = rect;
  console.active.x = 1;
  console.active.y = 1;
  DrawConsole();
}

void ClearWindow(Window& window) {
  Begin(window);
  const Rect& rect = console.active.rect;
  bool wholeScreen = rect.left == 1 && rect.top == 1 && rect.right == kScreenColumns &&
                     rect.bottom >= console.lines;
  if (wholeScreen) {
    // Blanking the whole screen is one request to the terminal, and it makes
    // the screen the program's.
    drawing.clearPending = true;
    drawing.clearAttribute = console.active.attribute;
    if (!drawing.borrowed) drawing.owned = true;
  }
  for (int line = rect.top; line <= rect.bottom; ++line) {
    FillLine(rect, line, rect.left, console.active.attribute);
  }
  console.active.x = 1;
  console.active.y = 1;
  DrawConsole();
}

void SetWindowAttribute(Window& window, Attribute attribute) {
  Begin(window);
  console.active.attribute = attribute;
  DrawConsole();
}

void MoveWindowCursor(Window& window, int x, int y) {
  Begin(window);
  const Rect& rect = console.active.rect;
  if (x >= 1 && y >= 1 && x <= RectWidth(rect) && y <= RectHeight(rect)) {
    console.active.x = x;
    console.active.y = y;
  }
  DrawConsole();
}

void WriteWindowText(Window& window, std::string_view text) {
  Begin(window);
  for (char character : text) PutCharacter(character);
  DrawConsole();
}

void WriteWindowNumber(Window& window, std::int64_t number) {
  WriteWindowText(window, std::to_string(number));
}

void ClearToEndOfLine(Window& window) {
  Begin(window);
  const Window& state = console.active;
  if (state.x <= RectWidth(state.rect)) {
    FillLine(state.rect, state.rect.top + state.y - 1, state.rect.left + state.x - 1,
             state.attribute);
  }
  DrawConsole();
}

void SetWindowCursorShape(Window& window, CursorShape shape) {
  Begin(window);
  window.cursorShape = shape;
  console.active.cursorShape = shape;
  DrawConsole();
}

void ReleaseWindow(Window& window) {
  if (console.current != &window) return;
  window.rect = console.active.rect;
  window.attribute = console.active.attribute;
  window.x = console.active.x;
  window.y = console.active.y;
  console.current = nullptr;
}

void SetConsoleCursorShape(CursorShape shape) {
  PollBreak();
  console.active.cursorShape = shape;
  DrawConsole();
}

void SaveScreenRect(const Rect& rect, Cell* buffer) {
  PollBreak();
  if (!ValidRect(rect)) return;
  for (int line = rect.top; line <= rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) {
      *buffer++ = console.cells[line - 1][column - 1];
    }
  }
}

void RestoreScreenRect(const Rect& rect, const Cell* buffer) {
  PollBreak();
  if (!ValidRect(rect)) return;
  for (int line = rect.top; line <= rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) PutCell(column, line, *buffer++);
  }
  DrawConsole();
}

void DrawConsole() {
  if (!DrawsOnTerminal()) return;
  const Window& state = console.active;
  bool visible = state.cursorShape == CursorShape::kNormal;
  // Until the screen is the program's, it shows the user's text: nothing is
  // drawn on it and the cursor stays where standard output left it.
  if (drawing.owned || drawing.borrowed) {
    DrawCells();
    if (visible) {
      int width = RectWidth(state.rect);
      int x = state.x > width ? width : state.x;
      MoveTerminalCursor(state.rect.left + x - 1, state.rect.top + state.y - 1);
    }
  }
  TerminalShowCursor(visible);
  TerminalFlush();
}

bool ScreenOwned() {
  return drawing.owned;
}

bool ScreenBorrowed() {
  return drawing.borrowed;
}

void BorrowScreen() {
  if (console.display != Display::kTerminal || drawing.owned || drawing.borrowed) return;
  drawing.borrowed = true;
  // Given up, the terminal gets the alternate screen when it is taken again.
  if (TerminalReleased()) return;
  TerminalEnterAlternateScreen();
  TerminalSetColours(kTerminalDefaultColours);
  TerminalClearScreen();
  for (int line = 0; line < kScreenLines; ++line) {
    for (int column = 0; column < kScreenColumns; ++column) {
      drawing.drawn[line][column] = Cell{};
      drawing.known[line][column] = true;
    }
  }
  drawing.cursorColumn = 1;
  drawing.cursorLine = 1;
  MarkAll(true);
  DrawConsole();
}

void ReturnScreen() {
  if (!drawing.borrowed) return;
  TerminalLeaveAlternateScreen();
  drawing.borrowed = false;
  drawing.cursorColumn = 0;
  ForgetDrawn();
  MarkAll(false);
}

void LeaveConsole() {
  if (console.display != Display::kTerminal) return;
  ReturnScreen();
  console.active.cursorShape = CursorShape::kNormal;
  if (!DrawsOnTerminal()) return;
  if (drawing.owned) {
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
  if (!DrawsOnTerminal()) return;
  // The alternate screen is left with the terminal; the program's own
  // screen stays, with the cursor below it.
  if (drawing.owned && !drawing.borrowed) {
    DrawCells();
    PlaceCursorBelowText();
  }
  drawing.cursorColumn = 0;
  drawing.cursorLine = 0;
}

void RedrawConsole() {
  if (!DrawsOnTerminal()) return;
  if (drawing.owned || drawing.borrowed) {
    if (drawing.borrowed) TerminalEnterAlternateScreen();
    TerminalSetColours(kTerminalDefaultColours);
    TerminalClearScreen();
    drawing.cursorColumn = 1;
    drawing.cursorLine = 1;
    for (int line = 0; line < console.lines; ++line) {
      for (int column = 0; column < kScreenColumns; ++column) {
        drawing.drawn[line][column] = Cell{};
        drawing.known[line][column] = true;
      }
    }
    drawing.clearPending = false;
    MarkAll(true);
  }
  DrawConsole();
}
