#pragma once
// The keyboard. When standard input is a terminal a key is one byte as the
// terminal sends it (Enter 13, Ctrl-J 10). When it is not, there is no
// keyboard: no key is ever waiting, and an answer is read from standard
// input byte by byte.

// Value of ReadKey when standard input has ended.
constexpr int kNoKey = -1;

// True when a key is waiting to be read; never waits.
bool KeyWaiting();

// Waits for the next key and returns it (0 to 255), without echo; kNoKey at
// the end of standard input. A break that arrives while waiting is handled
// (PollBreak) and the wait goes on.
int ReadKey();

// The same, echoing the key on standard output.
int ReadKeyWithEcho();

// Called after the key that answers a question: the next key read or polled
// is dropped when it is a carriage return or a line feed (a carriage return
// and the line feed after it both), whenever it comes, so that the Enter
// that ends an answer is not taken for a key of its own.
void DropLineEndOfAnswer();
