#pragma once
// The life of the process: its one exit handler, ending with an errorlevel,
// the break (Ctrl-C at the terminal), the termination signals, stopping and
// going on as a job of the shell, and a change of the terminal's size. The
// signal handlers only note what arrived; the work is done where the program
// polls (PollBreak), between two complete operations.

#include <cstddef>
#include <string>

using ExitHandler = void (*)();

// Registers the exit handler. It runs at every normal end of the process,
// through ExitProcess or a return from main, before the terminal is put back
// as it was found.
void SetExitHandler(ExitHandler handler);

// Ends the process with the errorlevel: the exit handler runs, standard
// output is flushed and the terminal is restored. When an exit hook is set,
// standard output is flushed and the hook is called instead.
[[noreturn]] void ExitProcess(int errorlevel);

// Seam for the fuzz harnesses, which run many inputs in one process: the
// hook gets the errorlevel in place of the end of the process. The hook must
// not return; a harness's hook throws, and the harness catches the exception
// and goes on with its next input. Should it return all the same, the
// process ends as without a hook. Only the fuzzers set one; nullptr (the
// start) means none.
using ExitHook = void (*)(int errorlevel);
void SetExitHook(ExitHook hook);

// The break handler decides what a break does: it returns 0 to end the
// process, 1 to let the interrupted work go on.
using BreakHandler = int (*)();

// Installs the break handler and the signal handling of the process, each
// acted on at the next poll: Ctrl-C (SIGINT) is a break; SIGTERM and SIGHUP
// remove the files named to the remove-on-abort registration (below), run
// the exit handler, restore the terminal and end the process with the
// signal; SIGTSTP, SIGTTIN and SIGTTOU leave the screen readable (the suspend
// handler), give the terminal up and stop the process; after SIGCONT, once
// the process is in the foreground of its terminal, the terminal is taken
// again and the refresh handler paints the screen; after SIGWINCH the
// refresh handler paints it for the new size. A write beyond a file-size
// limit and a write to a closed pipe fail as ordinary write errors instead
// of killing the process. When the break handler returns 0 the process ends
// through ExitProcess with `cancelErrorlevel`.
void InstallBreakHandler(BreakHandler handler, int cancelErrorlevel);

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

// What an abort of the run removes (the partial worksheets): the files a
// termination signal unlinks, and the action that closes and removes them,
// which a confirmed cancel runs through RemoveOnAbort. At the start nothing
// is named and there is no action.
using RemoveAction = void (*)();

// Names the file, in place of any named before, and registers the action.
// An empty name and no action remove nothing.
void SetRemoveOnAbort(const std::string& name, RemoveAction remove);

// One more file, after those named before (the next worksheet of a run that
// writes several), and the action. An empty name stands for a file that a
// signal is not to remove.
void AddRemoveOnAbort(const std::string& name, RemoveAction remove);

// The first `count` files named are no longer removed by a signal: they are
// in place.
void KeepFirstFilesOnAbort(std::size_t count);

// Runs the registered action, if there is one.
void RemoveOnAbort();

// For the keyboard: a descriptor that becomes readable when a signal
// arrives, so that a wait for a key can be woken by it.
int BreakWakeDescriptor();
