#include "platform/memory.h"

#include <cstdlib>

namespace {
long allocationsUntilFailure = 0;
}

void* AllocateMemory(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void ReleaseMemory(void* block) {
  std::free(block);
}

void FailAllocationNumber(long count) {
  allocationsUntilFailure = count;
}
