#pragma once
// Working memory. Every heap block the program takes for its own work (the
// layout array, the mark table, the line buffers, the number text) comes
// through here, so that running out of memory is reported as such and so that
// a test can make any one allocation fail.
//
// Small blocks are taken and given back once per number field, millions of
// times a run: the last small block given back is kept, one for each thread,
// and handed out again, or lent where it lies, by the inline paths below
// without a call.

#include <atomic>
#include <cstddef>

// The state of the inline path, and the calls it makes when it cannot serve
// a request; for this header's own use.
struct alignas(std::max_align_t) MemoryBlockHeader {
  std::size_t capacity;  // every block carries it, so that a kept block is only handed out when large enough
};
inline constexpr std::size_t kSmallMemoryBlock = 256;
extern std::atomic<long> allocationsUntilFailure;
extern constinit thread_local MemoryBlockHeader* keptMemoryBlock;
void* AllocateMemoryBlock(std::size_t size);
void ReleaseMemoryBlock(MemoryBlockHeader* block);

// A block of `size` bytes, or nullptr when no memory is available.
inline void* AllocateMemory(std::size_t size) {
  MemoryBlockHeader* kept = keptMemoryBlock;
  if (kept && size <= kSmallMemoryBlock && allocationsUntilFailure.load(std::memory_order_relaxed) == 0) {
    keptMemoryBlock = nullptr;
    return kept + 1;
  }
  return AllocateMemoryBlock(size);
}

inline void ReleaseMemory(void* memory) {
  if (!memory) return;
  MemoryBlockHeader* block = static_cast<MemoryBlockHeader*>(memory) - 1;
  if (block->capacity == kSmallMemoryBlock && !keptMemoryBlock) {
    keptMemoryBlock = block;
    return;
  }
  ReleaseMemoryBlock(block);
}

// A block of `size` bytes for the span of one call that takes and gives
// back no other block meanwhile (the number field's working copy), or
// nullptr when no memory is available; given back with ReturnBorrowedMemory.
// The calling thread's kept small block is lent where it lies, so that
// neither call moves it; else it is a block of AllocateMemory's.
inline void* BorrowMemory(std::size_t size) {
  MemoryBlockHeader* kept = keptMemoryBlock;
  if (kept && size <= kSmallMemoryBlock && allocationsUntilFailure.load(std::memory_order_relaxed) == 0) {
    return kept + 1;
  }
  return AllocateMemoryBlock(size);
}

// True when BorrowMemory(size) would lend the calling thread's kept block,
// which neither it nor ReturnBorrowedMemory then moves: a caller that
// borrows for many fields in turn, and takes or gives back no other block
// meanwhile, may ask once and borrow only for the fields that use the copy.
inline bool LendsKeptMemory(std::size_t size) {
  return keptMemoryBlock && size <= kSmallMemoryBlock && allocationsUntilFailure.load(std::memory_order_relaxed) == 0;
}

inline void ReturnBorrowedMemory(void* memory) {
  MemoryBlockHeader* kept = keptMemoryBlock;
  if (kept && memory == kept + 1) return;
  ReleaseMemory(memory);
}

// Gives a block back when its holder (a std::unique_ptr) goes, however the
// holder's scope is left.
struct MemoryRelease {
  void operator()(void* block) const { ReleaseMemory(block); }
};

// The memory kept for the end of a run: a block held from the start of the
// run, not counted by the seam below, and given back just before the run
// ends early, so that what the end needs (the exception that carries the
// fault up, the report) finds room even when memory has run out. False
// when it cannot be had; it is taken once and held until released.
bool KeepEndReserve();
void ReleaseEndReserve();

// Gives the calling thread's kept small block back to the heap; a thread
// that released small blocks calls it before it ends.
void ReleaseKeptMemory();

// Test seam: the `count`-th allocation from now on fails (1 = the next one),
// whichever thread makes it; 0 makes none fail.
void FailAllocationNumber(long count);
