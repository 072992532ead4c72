#pragma once
// How every part of the run reports: a fault found before the screen is
// painted goes to standard output through ReportError; during the conversion
// messages go to the message window and status words to the status line.
// Declared here, below every subsystem, and implemented by the console, so
// that a subsystem reports without knowing the screen. Callers test `verbose`
// themselves, except for ReportError.

#include <cstdint>
#include <string_view>

// Column of the status words on line 2 of the status window, and the column
// of the three conversion failures.
inline constexpr int kStatusColumn = 24;
inline constexpr int kStatusFailureColumn = 20;

// When console messages are on: a line break, the message, one blank, the
// detail (nothing when there is none) and a line break on standard output.
// Prints nothing otherwise and never ends the process. Takes no memory, so
// that it can report that there is none.
void ReportError(std::string_view message, std::string_view detail = {});

// Shows the word on line 2 of the status window at the column and clears the
// rest of that line.
void ShowStatusWord(std::string_view word, int column = kStatusColumn);

// Shows the current row on line 4 of the status window. The terminal is
// sent the row at most kPaceMilliseconds apart; what is drawn next (a status
// word, a message, a question, the end of a worksheet) draws it with it.
void ShowCurrentRow(std::int64_t row);

// Draws what changed on the screen now: at the end of a worksheet.
void DrawScreen();

// The least time between two drawings of the row or of the scan's spinner:
// about thirty a second.
inline constexpr int kPaceMilliseconds = 33;

// Appends text to the message window (a "\n" goes to the next line).
void WriteMessage(std::string_view text);

// Appends a signed 16-bit number in decimal to the message window.
void WriteMessageNumber(std::int16_t number);
