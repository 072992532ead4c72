#pragma once
// Plain text on standard output, and the questions the program asks the
// user, written where the user reads them.

#include <string_view>

// Writes text to standard output at once.
void WriteOutput(std::string_view text);

// Whether the last text written to standard output ended its line; true
// when nothing was written.
bool OutputLineEnded();

// Ends the line on standard output when text was written there and its last
// character was not a line feed.
void EndOutputLine();

// Writes a question. It goes to standard output, unless standard input is a
// terminal and standard output is not: then it goes to that terminal, as
// standard error when that is the same terminal, else as the controlling
// terminal, so that a user whose output is redirected still sees it. The
// echo of the answer goes to the same place.
void WriteQuestion(std::string_view text);

// Whether questions go to standard output.
bool QuestionsOnOutput();

// Echoes the answer after its question when it is a printable character; a
// control key or the end of the input shows nothing.
void EchoAnswer(int key);

// Ends the question's line.
void EndQuestionLine();
