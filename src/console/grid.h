#pragma once
// The text console the run's screens are made of, as a plain model: a grid
// of 80 x 25 cells, each a character and a PC text attribute, and window
// objects that write into it. Nothing here draws or reads anything: the
// grid notes which cells changed (and whether the whole screen was blanked)
// for the renderer (console/renderer.h), which shows it on the terminal.

#include <cstdint>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenLines = 25;

// The fewest lines a terminal may have for the panels: every window lies
// within the first 24 lines, and on a terminal of exactly 24 lines the
// whole-screen operations cover those 24.
inline constexpr int kLeastScreenLines = 24;

// A PC text attribute byte (bits 0 to 3 foreground, 4 to 6 background, bit 7
// blinking), or kStartupAttribute: the colours the console had when the
// program started, which on a terminal are its own default colours.
using Attribute = std::uint16_t;
inline constexpr Attribute kStartupAttribute = 0x100;

struct Cell {
  char character = ' ';
  Attribute attribute = kStartupAttribute;
  bool operator==(const Cell&) const = default;
};

// A rectangle of the screen, all four edges included; the top-left cell of
// the screen is (1, 1).
struct Rect {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenLines;
};
inline constexpr Rect kWholeScreen{};

constexpr int RectWidth(const Rect& rect) {
  return rect.right - rect.left + 1;
}
constexpr int RectHeight(const Rect& rect) {
  return rect.bottom - rect.top + 1;
}

enum class CursorShape {
  kNormal,
  kHidden
};

// A window object: a text window and its state. A new one covers the whole
// screen in the startup attribute with the normal cursor shape.
struct Window {
  Rect rect;
  Attribute attribute = kStartupAttribute;
  int x = 1;  // cursor inside the window, (1, 1) top-left; x is one past the
  int y = 1;  // right edge when a write ended in the last column
  CursorShape cursorShape = CursorShape::kNormal;
};

struct Console {
  Cell cells[kScreenLines][kScreenColumns];
  int lines = kScreenLines;  // the lines the screen has: 25, or 24 on a terminal of 24

  Window active;              // the rectangle, attribute, cursor and shape in effect
  Window* current = nullptr;  // the window object whose state is in effect

  // What changed since the renderer last took the changes.
  bool changed[kScreenLines][kScreenColumns] = {};
  bool anyChanged = false;
  bool blanked = false;  // the whole screen was blanked, in blankAttribute
  Attribute blankAttribute = kStartupAttribute;
};

extern Console console;

// The whole screen: 80 columns and the lines the screen has.
Rect ScreenRect();

// Blanks the grid, forgets its changes and makes no window current.
void ResetConsole();

// The operations on a window object. Each makes the object current first: the
// object that was current gets its rectangle, attribute and cursor saved into
// it, and this object's rectangle, attribute, cursor and cursor shape come
// into effect.
void PlaceWindow(Window& window, const Rect& rect);  // cursor to (1, 1)
void ClearWindow(Window& window);                    // blanks in its attribute, cursor to (1, 1)
void SetWindowAttribute(Window& window, Attribute attribute);
void MoveWindowCursor(Window& window, int x, int y);  // ignored outside the window
// Writes at the cursor in the window's attribute, going on at the start of the
// next line after the right edge and scrolling the window up one line past
// its bottom line; "\n" goes to column 1 of the next line.
void WriteWindowText(Window& window, std::string_view text);
void WriteWindowNumber(Window& window, std::int64_t number);
void ClearToEndOfLine(Window& window);  // from the cursor to the right edge; cursor stays
void SetWindowCursorShape(Window& window, CursorShape shape);
// The object goes out of use; if it was current, no object is current now.
void ReleaseWindow(Window& window);

// The cursor shape of the console itself, whichever window is current.
void SetConsoleCursorShape(CursorShape shape);

// Saves the cells of a screen rectangle into `buffer` (width x height cells,
// line by line) and puts them back.
void SaveScreenRect(const Rect& rect, Cell* buffer);
void RestoreScreenRect(const Rect& rect, const Cell* buffer);

// The lowest line that shows anything: a character, or colours other than
// those the whole screen was last blanked in; 0 when there is none.
int LowestUsedLine();
