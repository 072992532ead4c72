#include "support/failing_new.h"

#include <cstdlib>
#include <new>

namespace {

long allocationsUntilFailure = 0;
bool failingNow = false;

}  // namespace

void FailLibraryAllocationNumber(long count) {
  allocationsUntilFailure = count;
  failingNow = false;
}

void* operator new(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) failingNow = true;
  for (;;) {
    if (!failingNow) {
      if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
