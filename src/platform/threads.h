#pragma once
// Worker threads that never take a signal: the signals the program catches
// are blocked in a worker from its start, so that every signal handler runs
// on the main thread, which alone reads what the handlers note. A worker
// starts on a processor of its own where there is one, and a thread that
// hands work to its workers may keep its processor to itself meanwhile:
// the system here keeps a new thread on its creator's processor until the
// creator yields it, and moves a woken thread onto the processor of the
// thread that woke it, so that two threads that hand work to each other
// otherwise share one processor while the others idle.

#include <pthread.h>

struct WorkerStart;

struct WorkerThread {
  pthread_t handle{};
  bool started = false;
  WorkerStart* start = nullptr;
};

// Starts `body(argument)` on a new thread. False, with nothing started, when
// the system cannot start another thread. `place`, when not -1, is the
// thread's place among the threads its caller starts together, from 0: it
// starts on the processor `place` + 1 after the caller's own among those it
// may run on, and may then run on any of them; with -1 it starts where the
// system puts it.
bool StartWorkerThread(WorkerThread& worker, void (*body)(void*), void* argument, int place = -1);

// Waits for the thread to end. Does nothing for one that was not started.
void JoinWorkerThread(WorkerThread& worker);

// While the process may run on two processors or more: keeps the calling
// thread on the one it runs on, and the worker threads it starts until
// EndOwnProcessorHold off it, on all the others. Does nothing on one
// processor, or when the system refuses.
void HoldOwnProcessor();

// Gives the calling thread every processor it held before, once the
// workers started under the hold are joined.
void EndOwnProcessorHold();

// The processors the process may run on (its affinity mask), at least 1.
int AvailableProcessors();

// How many worker threads were started since the process began.
long WorkerThreadsStarted();

// Test seam: of the thread starts from now on, those after the first
// `passing` fail as a system without room for another thread would make
// them; -1 (the start) makes none fail.
void FailWorkerThreadStartsAfter(int passing);
