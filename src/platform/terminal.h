#pragma once
// The terminal: whether standard input and output are one, the keyboard mode
// of the terminal, drawing on the screen of standard output with the standard
// VT/ANSI sequences, and putting the terminal back as it was found, at the
// end and whenever the process gives the terminal up for a while (a stop, a
// background job).

#include <string>
#include <string_view>

// Whether standard output (the screen) is a terminal.
bool StdoutIsTerminal();

// Settles the keyboard, before EnterKeyboardMode: standard input, unless
// that holds the data the run converts; then the controlling terminal
// (/dev/tty) when there is one and the data is not typed at a terminal,
// else none, so that the data is never read as keys.
void SettleKeyboard(bool standardInputHoldsData);

// The keyboard's descriptor; -1 when there is none.
int KeyboardDescriptor();

// Whether the keyboard is a terminal: keys can be typed while the run goes
// on, and asked for.
bool KeyboardIsTerminal();

// Whether the terminal type (TERM, the one setting the program reads from its
// environment) can draw: false when TERM is unset, empty, "dumb" or
// "unknown".
bool TerminalTypeDraws();

// Whether the process is in the foreground of its terminal, so that it may
// use it; true when none of its standard streams is a terminal.
bool InTerminalForeground();

// Switches the keyboard terminal to single keys without echo, Enter reading
// as a carriage return and Ctrl-J as a line feed, Ctrl-C still a break. Keys
// typed ahead are kept. A read of the terminal in that mode never waits: it
// gives what is queued, or nothing. Does nothing when the keyboard is no
// terminal.
void EnterKeyboardMode();

// True while the keyboard mode is set and the terminal not given up: a read
// of the keyboard that gives nothing is then no end of the input.
bool KeyboardReadsReturnAtOnce();

// Puts the terminal back as it was found: its keyboard mode, its colours and
// a visible cursor, on the user's own screen; also from the background. Safe
// to call more than once.
void RestoreTerminal();

// Gives the terminal up before the process stops: restores it, and from then
// on TerminalReleased holds until RetakeTerminal, so that nothing is drawn.
void ReleaseTerminal();
bool TerminalReleased();

// The same without touching the terminal, for a process that went on in the
// background: it is left as it is until it is taken again.
void LeaveTerminalAlone();

// Takes the terminal again after a stop, in the foreground: the keyboard
// mode again (as EnterKeyboardMode, the mode found now being the one to
// restore), the colours and the cursor as after a restore, so that a
// repaint sends them anew.
void RetakeTerminal();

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
