#pragma once
// The run's screen: the parameters panel, the status panel and the message
// window, the status words, and the output on standard output at the cursor
// (the scan's spinner). It implements the run's reporting (run/report.h). With
// standard output not a terminal the panels, the status words, the current
// row and the spinner are left out, and what would go to the message window
// is written to standard output as plain text. Callers test `verbose`
// themselves. Every operation draws what it changed before it returns.

#include "console/grid.h"
#include "run/report.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether the run's screen is shown: on the terminal, or in the grid alone
// (the tests). Otherwise messages are plain text.
bool ScreenShown();

// Where a question is asked.
enum class QuestionPlace {
  kQuestionLine,   // a line of its own where questions go: standard output, or the user's terminal
  kMessageWindow,  // the message window; as plain text where questions go when no screen is shown
  kBreakDialog,    // the break dialog its caller has drawn; as plain text where questions go when
                   // no screen is shown
};

// The yes-or-no questions of the run (overwrite, pause, break): asks
// `subject` and `question` (only on a question line has the question a
// subject; the break dialog's `question` is its plain-text form), reads the
// answer, one key, and drops the line end typed after it whenever it comes.
// A line feed typed before the answer to the overwrite or the pause
// question is not taken for it. True for Y or y; the end of the input is no.
bool AskYesNo(QuestionPlace place, std::string_view subject, std::string_view question);

// The pause, offered after a key press while the run converts or writes:
// the key is read, the status word "Paused" shown and "Cancel processing?
// (Y/N) " asked in the cleared message window. Y shows "Cancelled" and
// "\nCancelled at user request" and ends the run with 251; any other answer
// shows `resumeWord` again ("Running", "Writing").
void PauseRun(std::string_view resumeWord);

// Paints the parameters panel (clearing the whole screen first). Rows that
// fill more than one worksheet are shown with the number of worksheets.
void ShowParameters(std::int64_t rows, std::int16_t fields, std::int16_t includedFields);

// Paints the status panel with the total number of rows; hides the cursor.
void ShowStatusPanel(std::int64_t totalRows);

// Places the message window, ready for messages. From then on the run's
// messages belong in it (as plain text when no screen is shown).
void OpenMessageWindow();
bool MessageWindowOpen();

// Clears the message window and puts its cursor at (x, y).
void ClearMessageWindow();
void MoveMessageCursor(int x, int y);

// The display form of a path for a field of `limit` characters including the
// terminating NUL: the path itself when shorter than that, else ".." and its
// last limit - 3 characters.
std::string ShortenPath(const std::string& path, std::size_t limit);

// The scan's announcement cursor and spinner on standard output: hides the
// cursor, shows one spinner character at the cursor and returns to column 1
// (at most kPaceMilliseconds apart; EndSpinner always, the last one), gives
// the cursor its normal shape back.
void HideCursor();
void ShowSpinner(char character);
void EndSpinner(char character);
void ShowNormalCursor();

// Whether it is time to look for a key again: true at the first call, then
// once kKeyLookMilliseconds have passed since the last time it was true, so
// that a key pauses the run within a tenth of a second while the terminal
// is asked no more than that.
inline constexpr int kKeyLookMilliseconds = 20;
bool KeyLookDue();

// The exit handler: gives the console cursor its normal shape and leaves the
// screen readable: the cursor visible below the program's screen, or, as
// plain text, the last line ended.
void RestoreCursor();

// Around a stop of the process: leaves the screen readable before, paints
// it again after. After a change of the terminal's size the screen is
// painted again while the terminal holds the panels (80 x 24 at least);
// when it has become smaller the screen is left readable and the run goes
// on in plain text, a question that waits asked again there. A run that is
// plain text stays so.
void SuspendScreen();
void RefreshScreen();

// The three window objects of the run's screen, created with the process.
extern Window parametersWindow;
extern Window statusWindow;
extern Window messageWindow;

// Puts the console and the three windows back as they were at start-up,
// drawing nothing, and the pacing of the row, the spinner and the key looks
// (for the tests).
void ResetScreen();
