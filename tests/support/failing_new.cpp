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

// The other forms go through the two above, so that every block of the
// process is taken and given back by one pair (a sanitizer's own forms of
// them would not match free).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
