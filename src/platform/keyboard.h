#pragma once
// The keyboard (KeyboardDescriptor, platform/terminal.h: standard input, or
// the terminal when standard input holds the data). When it is a terminal a
// key is what the terminal sends for it (Enter 13, Ctrl-J 10). When it is
// not, no key is ever waiting, and an answer is read from it byte by byte;
// without a keyboard every answer is the end of the input.
//
// A key that sends a sequence (a cursor or function key: Esc followed at once
// by "[" and its parameters up to a final byte, or by "O" and one byte) is
// read whole and counts as one key, Esc; so is a lone Esc.

// Value of ReadKey when standard input has ended.
constexpr int kNoKey = -1;

// The value of Esc and of a key that sends a sequence.
constexpr int kEscapeKey = 27;

// True when a key is waiting to be read; never waits. While the process has
// given its terminal up (a background job) no key is waiting: what is typed
// then is meant for the shell.
bool KeyWaiting();

// Waits for the next key and returns it (0 to 255), without echo; kNoKey at
// the end of the keyboard's input, or when there is no keyboard. A break
// that arrives while waiting is handled (PollBreak) and the wait goes on.
int ReadKey();

// Called after the key that answers a question: the next key read or polled
// is dropped when it is a carriage return or a line feed (a carriage return
// and the line feed after it both), whenever it comes, so that the Enter
// that ends an answer is not taken for a key of its own.
void DropLineEndOfAnswer();
