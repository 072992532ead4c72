/*
 * Keeps the console's cells and the state of the window in effect, and records which cells change.
 * Window operations first go through MakeCurrent, which swaps that state between window objects,
 * then work on console.active; text and fills reach the cells through PutCell, which does the
 * marking. Window coordinates count from 1 within the rectangle, screen coordinates from 1 on the
 * screen, and the arrays from 0.
 */
#include "console/grid.h"

#include <string>

Console console;

namespace {

bool ValidRect(const Rect& rect) {
  return rect.left >= 1 && rect.top >= 1 && rect.right <= kScreenColumns && rect.bottom <= kScreenLines &&
         rect.left <= rect.right && rect.top <= rect.bottom;
}

// Sets one cell of the grid; column and line are screen coordinates.
void PutCell(int column, int line, Cell cell) {
  // There is no bounds check here: callers stay inside a rectangle that ValidRect accepted or the
  // default one.
  Cell& target = console.cells[line - 1][column - 1];
  // Rewriting a cell with the same content adds no change mark, but a mark set earlier stays.
  if (target == cell) return;
  target = cell;
  console.changed[line - 1][column - 1] = true;
  console.anyChanged = true;
}

void FillLine(const Rect& rect, int line, int fromColumn, Attribute attribute) {
  for (int column = fromColumn; column <= rect.right; ++column) {
    PutCell(column, line, Cell{' ', attribute});
  }
}

// Makes the window object current, saving the state of the one that was.
void MakeCurrent(Window& window) {
  if (console.current == &window) return;
  // The cursor shape is not saved back, so one set by SetConsoleCursorShape lasts only until
  // another window becomes current.
  if (console.current) {
    console.current->rect = console.active.rect;
    console.current->attribute = console.active.attribute;
    console.current->x = console.active.x;
    console.current->y = console.active.y;
  }
  console.active = window;
  console.current = &window;
}

void ScrollUp() {
  const Rect& rect = console.active.rect;
  for (int line = rect.top; line < rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) {
      // The index `line` counts from 0 here, so it names the line below. Going from the top down,
      // each line is read before it is overwritten.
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
  // The wrap waits for the next character, so text that exactly fills the bottom line does not
  // scroll. In a window 41 wide, x is 42 after the 41st character.
  if (state.x > RectWidth(state.rect)) NewLine();
  PutCell(state.rect.left + state.x - 1, state.rect.top + state.y - 1, Cell{character, state.attribute});
  ++state.x;
}

}  // namespace

Rect ScreenRect() {
  return Rect{1, 1, kScreenColumns, console.lines};
}

void ResetConsole() {
  // The line count describes the screen, not its content, so it outlives the reset.
  const int lines = console.lines;
  console = Console{};
  console.lines = lines;
}

void PlaceWindow(Window& window, const Rect& rect) {
  MakeCurrent(window);
  // A bad rectangle leaves the old one in place, though the cursor still goes home.
  if (ValidRect(rect)) console.active.rect = rect;
  console.active.x = 1;
  console.active.y = 1;
}

void ClearWindow(Window& window) {
  MakeCurrent(window);
  const Rect& rect = console.active.rect;
  // A window 25 lines high also counts as the whole screen when the screen has 24.
  if (rect.left == 1 && rect.top == 1 && rect.right == kScreenColumns && rect.bottom >= console.lines) {
    console.blanked = true;
    console.blankAttribute = console.active.attribute;
  }
  for (int line = rect.top; line <= rect.bottom; ++line) FillLine(rect, line, rect.left, console.active.attribute);
  console.active.x = 1;
  console.active.y = 1;
}

void SetWindowAttribute(Window& window, Attribute attribute) {
  MakeCurrent(window);
  console.active.attribute = attribute;
}

void MoveWindowCursor(Window& window, int x, int y) {
  MakeCurrent(window);
  const Rect& rect = console.active.rect;
  if (x >= 1 && y >= 1 && x <= RectWidth(rect) && y <= RectHeight(rect)) {
    console.active.x = x;
    console.active.y = y;
  }
}

void WriteWindowText(Window& window, std::string_view text) {
  MakeCurrent(window);
  for (char character : text) PutCharacter(character);
}

void WriteWindowNumber(Window& window, std::int64_t number) {
  WriteWindowText(window, std::to_string(number));
}

void ClearToEndOfLine(Window& window) {
  MakeCurrent(window);
  const Window& state = console.active;
  if (state.x <= RectWidth(state.rect)) {
    // With the left edge at 20 and x at 7, blanking starts at screen column 26.
    FillLine(state.rect, state.rect.top + state.y - 1, state.rect.left + state.x - 1, state.attribute);
  }
}

void SetWindowCursorShape(Window& window, CursorShape shape) {
  MakeCurrent(window);
  window.cursorShape = shape;
  console.active.cursorShape = shape;
}

void ReleaseWindow(Window& window) {
  if (console.current != &window) return;
  window.rect = console.active.rect;
  window.attribute = console.active.attribute;
  window.x = console.active.x;
  window.y = console.active.y;
  // Without this, the next MakeCurrent would write into an object that may no longer exist.
  console.current = nullptr;
}

void SetConsoleCursorShape(CursorShape shape) {
  console.active.cursorShape = shape;
}

void SaveScreenRect(const Rect& rect, Cell* buffer) {
  if (!ValidRect(rect)) return;
  for (int line = rect.top; line <= rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) *buffer++ = console.cells[line - 1][column - 1];
  }
}

void RestoreScreenRect(const Rect& rect, const Cell* buffer) {
  if (!ValidRect(rect)) return;
  for (int line = rect.top; line <= rect.bottom; ++line) {
    for (int column = rect.left; column <= rect.right; ++column) PutCell(column, line, *buffer++);
  }
}

int LowestUsedLine() {
  const Cell blank{' ', console.blankAttribute};
  for (int line = console.lines; line >= 1; --line) {
    for (const Cell& cell : console.cells[line - 1]) {
      // A space in another attribute also counts as used.
      if (!(cell == blank)) return line;
    }
  }
  return 0;
}
