#pragma once
// The terminal: whether standard input and output are one, the keyboard mode
// of the terminal, drawing on the screen of standard output with the standard
// VT/ANSI sequences, and putting the terminal back as it was found.

#include <string>
#include <string_view>

// Whether standard input (the keyboard) and standard output (the screen) are
// a terminal.
bool StdinIsTerminal();
bool StdoutIsTerminal();

// Switches the keyboard terminal to single keys without echo, Enter reading
// as a carriage return and Ctrl-J as a line feed, Ctrl-C still a break. Keys
// typed ahead are kept. Does nothing when standard input is no terminal.
void EnterKeyboardMode();

// Puts the terminal back as it was found: its keyboard mode, its colours and
// a visible cursor. Safe to call more than once.
void RestoreTerminal();

// The same from inside a signal handler: only async-signal-safe calls.
void RestoreTerminalFromSignal();

// The size of the terminal on standard output in character cells; false when
// standard output is no terminal or its size is unknown.
bool TerminalSize(int& columns, int& lines);

// The colours of a PC text attribute byte (bits 0 to 3 the foreground, 4 to 6
// the background, bit 7 blinking), or the terminal's own default colours.
inline constexpr int kTerminalDefaultColours = -1;

// The sequence that selects the colours of `attribute` (a PC attribute byte
// or kTerminalDefaultColours), starting from a reset so that it does not
// depend on what was selected before.
std::string ColourSequence(int attribute);

// Drawing on standard output. The output is buffered until TerminalFlush.
// Colours and cursor visibility are remembered, so that a request that
// changes nothing sends nothing, and so that the terminal can be restored.
void TerminalWrite(std::string_view text);
void TerminalMoveCursor(int column, int line);  // 1-based, top-left is (1, 1)
void TerminalSetColours(int attribute);
void TerminalShowCursor(bool visible);
// Blanks the whole terminal in the colours selected last; the cursor goes to
// the top-left corner.
void TerminalClearScreen();
// A screen of its own for a moment, the user's screen and cursor coming back
// untouched when it is left.
void TerminalEnterAlternateScreen();
void TerminalLeaveAlternateScreen();
void TerminalFlush();
