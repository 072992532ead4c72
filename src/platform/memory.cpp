#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

// Read and counted down by every thread that allocates.
std::atomic<long> allocationsUntilFailure{0};

constinit thread_local MemoryBlockHeader* keptMemoryBlock = nullptr;

namespace {

// Room for the exception that ends a run (well under a kilobyte). Larger
// than the blocks the allocator keeps per thread for requests of one size,
// so that given back it can be split for a request of any size.
constexpr std::size_t kEndReserve = 4096;
std::atomic<void*> endReserve{nullptr};

}  // namespace

void* AllocateMemoryBlock(std::size_t size) {
  if (allocationsUntilFailure.load(std::memory_order_relaxed) > 0 &&
      allocationsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1) {
    return nullptr;
  }
  if (size <= kSmallMemoryBlock && keptMemoryBlock) {
    MemoryBlockHeader* block = keptMemoryBlock;
    keptMemoryBlock = nullptr;
    return block + 1;
  }
  std::size_t capacity = size <= kSmallMemoryBlock ? kSmallMemoryBlock : size;
  if (capacity > static_cast<std::size_t>(-1) - sizeof(MemoryBlockHeader)) return nullptr;
  auto* block = static_cast<MemoryBlockHeader*>(std::malloc(sizeof(MemoryBlockHeader) + capacity));
  if (!block) return nullptr;
  block->capacity = capacity;
  return block + 1;
}

void ReleaseMemoryBlock(MemoryBlockHeader* block) {
  std::free(block);
}

void ReleaseKeptMemory() {
  if (keptMemoryBlock) ReleaseMemoryBlock(keptMemoryBlock);
  keptMemoryBlock = nullptr;
}

void FailAllocationNumber(long count) {
  allocationsUntilFailure.store(count);
}

bool KeepEndReserve() {
  if (endReserve.load() != nullptr) return true;
  void* block = std::malloc(kEndReserve);
  if (!block) return false;
  endReserve.store(block);
  return true;
}

void ReleaseEndReserve() {
  std::free(endReserve.exchange(nullptr));
}
