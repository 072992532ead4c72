#include "platform/threads.h"

#include "platform/process.h"

#include <atomic>
#include <new>
#include <sched.h>
#include <thread>

// What a worker starts with: its body, and the processors it keeps to
// once it runs (unless they are not known).
struct WorkerStart {
  void (*body)(void*) = nullptr;
  void* argument = nullptr;
  bool keepsTo = false;
  cpu_set_t allowed;
};

namespace {

int startsUntilFailure = -1;
std::atomic<long> threadsStarted{0};

// The calling thread's hold on its processor (HoldOwnProcessor): what it
// may run on when the hold ends, and what the workers started meanwhile
// run on. Only the run's own thread holds and starts workers.
bool held = false;
cpu_set_t heldAllowed;
cpu_set_t othersAllowed;

// The set of the one processor.
cpu_set_t OnlyProcessor(int processor) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  return one;
}

// The processor `place` + 1 after `own` among `allowed`, counting round;
// -1 when `own` is not known or `allowed` holds no other.
int ProcessorAfter(const cpu_set_t& allowed, int own, int place) {
  const int count = CPU_COUNT(&allowed);
  if (own < 0 || own >= CPU_SETSIZE || count < 1 || (count == 1 && CPU_ISSET(own, &allowed))) return -1;
  int steps = place % count;
  for (int processor = own + 1;; ++processor) {
    if (processor >= CPU_SETSIZE) processor = 0;
    if (CPU_ISSET(processor, &allowed) && steps-- == 0) return processor;
  }
}

// The thread's start; a body never lets an exception out (as under
// std::thread, one would end the program).
void* RunWorker(void* argument) noexcept {
  WorkerStart& start = *static_cast<WorkerStart*>(argument);
  if (start.keepsTo) sched_setaffinity(0, sizeof start.allowed, &start.allowed);
  start.body(start.argument);
  return nullptr;
}

// Creates the thread of `start`, to begin on `processor` (-1: where the
// system puts it).
bool CreateThread(pthread_t& handle, WorkerStart* start, int processor) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  if (processor >= 0) {
    const cpu_set_t one = OnlyProcessor(processor);
    pthread_attr_setaffinity_np(&attributes, sizeof one, &one);
  }
  const bool created = pthread_create(&handle, &attributes, RunWorker, start) == 0;
  pthread_attr_destroy(&attributes);
  return created;
}

}  // namespace

int AvailableProcessors() {
  // During a hold the calling thread keeps to one: the process has them all.
  if (held) return CPU_COUNT(&heldAllowed);
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? static_cast<int>(reported) : 1;
}

long WorkerThreadsStarted() {
  return threadsStarted.load();
}

bool StartWorkerThread(WorkerThread& worker, void (*body)(void*), void* argument, int place) {
  if (startsUntilFailure == 0) return false;
  if (startsUntilFailure > 0) --startsUntilFailure;
  auto* start = new (std::nothrow) WorkerStart;
  if (!start) return false;
  start->body = body;
  start->argument = argument;
  CPU_ZERO(&start->allowed);
  const bool known = held || sched_getaffinity(0, sizeof start->allowed, &start->allowed) == 0;
  if (held) start->allowed = othersAllowed;
  const int first = place >= 0 && known ? ProcessorAfter(start->allowed, sched_getcpu(), place) : -1;
  // A thread started where the system puts it, outside a hold, has the
  // process's processors already.
  start->keepsTo = held || first >= 0;
  BlockCaughtSignals();
  bool started = CreateThread(worker.handle, start, first);
  // A processor taken from the process meanwhile is no place to start on.
  if (!started && first >= 0) started = CreateThread(worker.handle, start, -1);
  UnblockCaughtSignals();
  if (!started) {
    delete start;
    return false;
  }
  worker.started = true;
  worker.start = start;
  threadsStarted.fetch_add(1);
  return true;
}

void JoinWorkerThread(WorkerThread& worker) {
  if (!worker.started) return;
  pthread_join(worker.handle, nullptr);
  delete worker.start;
  worker.start = nullptr;
  worker.started = false;
}

void HoldOwnProcessor() {
  if (held) return;
  CPU_ZERO(&heldAllowed);
  const int own = sched_getcpu();
  if (own < 0 || sched_getaffinity(0, sizeof heldAllowed, &heldAllowed) != 0 || CPU_COUNT(&heldAllowed) < 2 ||
      !CPU_ISSET(own, &heldAllowed)) {
    return;
  }
  const cpu_set_t one = OnlyProcessor(own);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  othersAllowed = heldAllowed;
  CPU_CLR(own, &othersAllowed);
  held = true;
}

void EndOwnProcessorHold() {
  if (!held) return;
  sched_setaffinity(0, sizeof heldAllowed, &heldAllowed);
  held = false;
}

void FailWorkerThreadStartsAfter(int passing) {
  startsUntilFailure = passing;
}
