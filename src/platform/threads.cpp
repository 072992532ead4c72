#include "platform/threads.h"

#include "platform/process.h"

#include <system_error>

namespace {

int startsUntilFailure = -1;

}  // namespace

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
  return started;
}

void JoinWorkerThread(WorkerThread& worker) {
  if (worker.thread.joinable()) worker.thread.join();
}

void FailWorkerThreadStartsAfter(int passing) {
  startsUntilFailure = passing;
}
