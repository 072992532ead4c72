#pragma once
// The terminal: whether standard input and output are one, the keyboard mode
// of the terminal, and putting the terminal back as it was found.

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
