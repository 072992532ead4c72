#pragma once
// Plain text on standard output, and the questions the program asks the
// user, written where the user reads them. When the worksheet itself goes
// to standard output, the text goes to standard error instead.

#include <string_view>

// Writes text to standard output (or standard error, below) at once.
void WriteOutput(std::string_view text);

// From now on the text of WriteOutput, and the questions that went with it,
// go to standard error (standard output carries the worksheet), or, with
// false, to standard output again.
void SendOutputToErrorStream(bool toError);

// Whether the text goes to standard error.
bool OutputToErrorStream();

// Whether the last text written to standard output ended its line; true
// when nothing was written.
bool OutputLineEnded();

// Ends the line on standard output when text was written there and its last
// character was not a line feed.
void EndOutputLine();

// Writes a question. It goes with the text of WriteOutput, unless the
// keyboard is a terminal and that text does not go to one: then it goes to
// that terminal, as standard error when that is the same terminal, else as
// the controlling terminal, so that a user whose output is redirected still
// sees it. The echo of the answer goes to the same place.
void WriteQuestion(std::string_view text);

// Whether questions go with the text of WriteOutput.
bool QuestionsOnOutput();

// Echoes the answer after its question when it is a printable character; a
// control key or the end of the input shows nothing.
void EchoAnswer(int key);

// Ends the question's line.
void EndQuestionLine();
