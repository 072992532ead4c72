#pragma once
// The text console the run's screens are made of: a grid of 80 x 25 cells,
// each a character and a PC text attribute, and window objects that write
// into it. The grid is the truth; when the display is a terminal, the cells an
// operation changed are drawn on it at the end of the operation. Every
// operation first gives a pending break its chance (the break dialog draws
// through the same console), and only then changes anything.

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

// Where the console shows: drawn on the terminal, as plain text on standard
// output (no terminal, or one smaller than the console), or nowhere but the
// grid (the tests).
enum class Display {
  kUndecided,
  kTerminal,
  kPlainText,
  kGridOnly
};

struct Console {
  Cell cells[kScreenLines][kScreenColumns];
  int lines = kScreenLines;  // the lines the screen has: 25, or 24 on a terminal of 24

  Window active;              // the rectangle, attribute, cursor and shape in effect
  Window* current = nullptr;  // the window object whose state is in effect
  Display display = Display::kUndecided;
};

extern Console console;

// The display, decided on first use from standard output and its size.
Display CurrentDisplay();
void SetDisplay(Display display);

// The whole screen: 80 columns and the lines the screen has.
Rect ScreenRect();

// Reads the terminal's size again after it changed: true, with the lines of
// the screen set anew, while it still holds the panels; false when it has
// become too small.
bool FitConsoleToTerminal();

// For a terminal that has become too small: the screen left readable as at
// the end (the cursor visible below what the program wrote, the terminal's
// own colours) and plain text for the rest of the run.
void GiveUpScreen();

// Blanks the grid and makes no window current; the terminal is left alone.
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

// Sends what changed since the last drawing to the terminal and puts the
// terminal's cursor where the state in effect has it. Every operation above
// ends with it; nothing is sent unless the display is a terminal.
void DrawConsole();

// Whether the program has taken the terminal's screen for itself (it blanked
// the whole screen); before that the screen shows the user's own text.
bool ScreenOwned();

// A screen of its own for a dialog while the screen is not the program's, so
// that the user's text comes back untouched: the grid is drawn on an
// alternate screen until ReturnScreen.
void BorrowScreen();
void ReturnScreen();
bool ScreenBorrowed();

// At the end of the process: the cursor visible with the normal shape, in
// the terminal's own colours, and, when the program's screen is shown, at
// the start of the line after the lowest line the program wrote, so that
// what comes next (the shell's prompt) comes below it. After the whole
// screen was blanked (the break dialog's cancel) the cursor stays where it
// is.
void LeaveConsole();

// Before the process stops: the screen left readable as at the end, the
// state in effect kept for RedrawConsole.
void SuspendConsole();

// Paints the whole screen again from the grid, with the cursor as the state
// in effect has it: after the terminal was taken back, when whatever the
// shell wrote meanwhile is on it.
void RedrawConsole();
