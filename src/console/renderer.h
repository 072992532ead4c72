#pragma once
// Showing the console's grid (console/grid.h) on the terminal: the screen
// state the terminal is in, and the drawing of what changed. Nothing here
// polls for signals; the loops that wait or work do.

#include "console/grid.h"

// Where the console shows: drawn on the terminal, as plain text on standard
// output (no terminal, or one smaller than the console), or nowhere but the
// grid (the tests).
enum class Display {
  kUndecided,
  kTerminal,
  kPlainText,
  kGridOnly
};

// The display, decided on first use from standard output and its size.
Display CurrentDisplay();
void SetDisplay(Display display);

// Whether the display was decided to be the terminal; decides nothing.
bool DisplayIsTerminal();

// Reads the terminal's size again after it changed: true, with the lines of
// the screen set anew, while it still holds the panels; false when it has
// become too small.
bool FitConsoleToTerminal();

// For a terminal that has become too small: the screen left readable as at
// the end (the cursor visible below what the program wrote, the terminal's
// own colours) and plain text for the rest of the run.
void GiveUpScreen();

// Sends what changed in the grid since the last drawing to the terminal and
// puts the terminal's cursor where the state in effect has it. Until the
// program blanks the whole screen (the panels), the terminal shows the
// user's own text: nothing is drawn on it and the cursor stays where
// standard output left it. Nothing is sent unless the display is a terminal
// the process has not given up.
void DrawConsole();

// A screen of its own for a dialog while the screen is not the program's, so
// that the user's text comes back untouched: the grid is drawn on an
// alternate screen until ReturnScreen.
void BorrowScreen();
void ReturnScreen();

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

// Forgets what was drawn, and that the screen was the program's, for the
// tests; the display and the terminal are left alone.
void ResetRenderer();
