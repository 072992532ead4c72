#pragma once
// Working memory. Every heap block the program takes for its own work (the
// layout array, the mark table, the line buffers, the number text) comes
// through here, so that running out of memory is reported as such and so that
// a test can make any one allocation fail.

#include <cstddef>

// A block of `size` bytes, or nullptr when no memory is available.
void* AllocateMemory(std::size_t size);
void ReleaseMemory(void* block);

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
