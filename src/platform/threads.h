#pragma once
// Worker threads that never take a signal: the signals the program catches
// are blocked in a worker from its start, so that every signal handler runs
// on the main thread, which alone reads what the handlers note.

#include <thread>

struct WorkerThread {
  std::thread thread;
};

// Starts `body(argument)` on a new thread. False, with nothing started, when
// the system cannot start another thread.
bool StartWorkerThread(WorkerThread& worker, void (*body)(void*), void* argument);

// Waits for the thread to end. Does nothing for one that was not started.
void JoinWorkerThread(WorkerThread& worker);

// The processors the process may run on (its affinity mask), at least 1.
int AvailableProcessors();

// How many worker threads were started since the process began.
long WorkerThreadsStarted();

// Test seam: of the thread starts from now on, those after the first
// `passing` fail as a system without room for another thread would make
// them; -1 (the start) makes none fail.
void FailWorkerThreadStartsAfter(int passing);
