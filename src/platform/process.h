#pragma once
// The life of the process: its one exit handler, the break (Ctrl-C at the
// terminal), the termination signals, stopping and going on as a job of the
// shell, and a change of the terminal's size. The signal handlers only note
// what arrived; the work is done where the program polls (PollBreak),
// between two complete operations. The program ends by returning from main,
// or, on a termination signal, with that signal.

#include <cstddef>
#include <string>

using ExitHandler = void (*)();

// Registers the exit handler, which LeaveTerminal runs first.
void SetExitHandler(ExitHandler handler);

// The end of a run at its terminal, and of the process on a termination
// signal: the exit handler runs, standard output is flushed and the
// terminal is put back as it was found.
void LeaveTerminal();

// The break handler decides what a break does: it returns to let the
// interrupted work go on, or ends the run by throwing, and the exception
// passes through PollBreak to the code that polled.
using BreakHandler = void (*)();

// Installs the break handler and the signal handling of the process, each
// acted on at the next poll: Ctrl-C (SIGINT) is a break; SIGTERM and SIGHUP
// remove the files named to the remove-on-abort registration (below), leave
// the terminal (LeaveTerminal) and end the process with the signal; SIGTSTP, SIGTTIN and SIGTTOU leave the screen readable (the suspend
// handler), give the terminal up and stop the process; after SIGCONT, once
// the process is in the foreground of its terminal, the terminal is taken
// again and the refresh handler paints the screen; after SIGWINCH the
// refresh handler paints it for the new size. A write beyond a file-size
// limit and a write to a closed pipe fail as ordinary write errors instead
// of killing the process.
void InstallBreakHandler(BreakHandler handler);

// What the screen does around a stop and when the terminal may have changed:
// `suspend` runs before the terminal is given up, `refresh` after it was
// taken again or its size changed. Either may be nullptr.
using ScreenHandler = void (*)();
void SetScreenHandlers(ScreenHandler suspend, ScreenHandler refresh);

// Acts on the signals that arrived since the last poll: the termination
// signals first, then a stop and a continue, a change of size, and last the
// break handler. Called at the program's safe points. A break that arrives
// while the break handler runs waits until the handler is over; the other
// signals are acted on there too.
void PollBreak();

// A break arrived and has not been handled yet.
bool BreakPending();

// For the platform's own write loops, after an interrupted write: a
// termination signal that arrived ends the process now, as at a poll.
void EndOnTerminationSignal();

// The process is ending on a termination signal (removing its files and
// putting the terminal back).
bool TerminationUnderway();

// What a termination signal removes (the partial worksheets; every other
// end of a run removes them itself): the files named here. At the start
// nothing is named.

// Names the file, in place of any named before; an empty name removes
// nothing.
void SetRemoveOnAbort(const std::string& name);

// One more file, after those named before (the next worksheet of a run that
// writes several). An empty name stands for a file that a signal is not to
// remove.
void AddRemoveOnAbort(const std::string& name);

// The first `count` files named are no longer removed by a signal: they are
// in place.
void KeepFirstFilesOnAbort(std::size_t count);

// For the keyboard: a descriptor that becomes readable when a signal
// arrives, so that a wait for a key can be woken by it.
int BreakWakeDescriptor();

// Around the start of a thread, which inherits the signal mask of the
// thread that starts it: the signals the program catches blocked in the
// calling thread, and its mask put back, so that the new thread never runs
// a handler and every handler runs on the main thread.
void BlockCaughtSignals();
void UnblockCaughtSignals();
