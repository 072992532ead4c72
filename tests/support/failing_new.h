#pragma once
// The standard library's allocations in the test process: operator new is
// replaced by one that behaves as the standard one (the new handler is called
// while no memory is found, std::bad_alloc is thrown when there is none) but
// can be told to find no memory, so that a test can make a string or a
// container of the program fail where it would under a real shortage.

// The `count`-th allocation through operator new from now on fails, and so
// does every retry the new handler asks for (1 = the next one); 0 makes none
// fail.
void FailLibraryAllocationNumber(long count);
