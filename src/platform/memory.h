#pragma once
// Working memory. Every heap block the program takes for its own work (the
// layout array, the mark table, the line buffers, the number text) comes
// through here, so that running out of memory is reported as such and so that
// a test can make any one allocation fail.

#include <cstddef>

// A block of `size` bytes, or nullptr when no memory is available.
void* AllocateMemory(std::size_t size);
void ReleaseMemory(void* block);

// Gives the calling thread's kept small block back to the heap; a thread
// that released small blocks calls it before it ends.
void ReleaseKeptMemory();

// Test seam: the `count`-th allocation from now on fails (1 = the next one);
// 0 makes none fail.
void FailAllocationNumber(long count);

// True while the seam has an allocation still to fail.
bool AllocationFailureArmed();
