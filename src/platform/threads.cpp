#include "platform/threads.h"

#include "platform/process.h"

#include <atomic>
#include <sched.h>
#include <system_error>
#include <thread>

namespace {

int startsUntilFailure = -1;
std::atomic<long> threadsStarted{0};

}  // namespace

int AvailableProcessors() {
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

bool StartWorkerThread(WorkerThread& worker, void (*body)(void*), void* argument) {
  if (startsUntilFailure == 0) return false;
  if (startsUntilFailure > 0) --startsUntilFailure;
  BlockCaughtSignals();
  bool started = true;
  try {
    worker.thread = std::thread(body, argument);
  } catch (const std::system_error&) {
    started = false;
  }
  UnblockCaughtSignals();
  if (started) threadsStarted.fetch_add(1);
  return started;
}

void JoinWorkerThread(WorkerThread& worker) {
  if (worker.thread.joinable()) worker.thread.join();
}

void FailWorkerThreadStartsAfter(int passing) {
  startsUntilFailure = passing;
}
