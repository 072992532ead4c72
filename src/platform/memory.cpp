#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace {

// Read and counted down by every thread that allocates.
std::atomic<long> allocationsUntilFailure{0};

// Room for the exception that ends a run (well under a kilobyte). Larger
// than the blocks the allocator keeps per thread for requests of one size,
// so that given back it can be split for a request of any size.
constexpr std::size_t kEndReserve = 4096;
std::atomic<void*> endReserve{nullptr};

// Small blocks are taken and given back once per number field, millions of
// times a run; the last small block given back is kept for the next request
// instead of going back to the heap, one for each thread. Every block carries its capacity in a
// header so that a kept block is only handed out when it is large enough.
constexpr std::size_t kSmallBlock = 256;

struct alignas(std::max_align_t) BlockHeader {
  std::size_t capacity;
};

thread_local BlockHeader* keptBlock = nullptr;

[[gnu::cold, gnu::noinline]] void ReturnToHeap(BlockHeader* block) {
  std::free(block);
}

// A block from the heap: the path of a request that the kept block does
// not serve.
[[gnu::cold, gnu::noinline]] void* AllocateFromHeap(std::size_t size) {
  std::size_t capacity = size <= kSmallBlock ? kSmallBlock : size;
  if (capacity > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
  auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + capacity));
  if (!block) return nullptr;
  block->capacity = capacity;
  return block + 1;
}

}  // namespace

void* AllocateMemory(std::size_t size) {
  if (allocationsUntilFailure.load(std::memory_order_relaxed) > 0 &&
      allocationsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1) [[unlikely]] {
    return nullptr;
  }
  if (size <= kSmallBlock && keptBlock) {
    BlockHeader* block = keptBlock;
    keptBlock = nullptr;
    return block + 1;
  }
  return AllocateFromHeap(size);
}

void ReleaseMemory(void* memory) {
  if (!memory) return;
  BlockHeader* block = static_cast<BlockHeader*>(memory) - 1;
  if (block->capacity == kSmallBlock && !keptBlock) {
    keptBlock = block;
    return;
  }
  ReturnToHeap(block);
}

void ReleaseKeptMemory() {
  if (keptBlock) ReturnToHeap(keptBlock);
  keptBlock = nullptr;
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
