/*
 * Two ways to unwind a run, told apart by the exception thrown.
 */
#include "run/run_fault.h"

#include "platform/memory.h"

#include <new>

void EndRun(int errorlevel) {
  ReleaseEndReserve();
  throw RunFault{errorlevel};
}

void EndRunForMemory() {
  ReleaseEndReserve();
  throw std::bad_alloc();
}
