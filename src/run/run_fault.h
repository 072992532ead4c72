#pragma once
// How a run ends early. A fault is reported where it is found (its message
// and status word, as the screen shows it then); the code that found it
// then calls EndRun with the run's errorlevel, and the RunFault it throws
// travels up to the one place in the driver that ends the run: the block
// pass closed, the output aborted, the terminal put back, the errorlevel
// returned. Nothing below the driver ends the process.

struct RunFault {
  int errorlevel;  // one of ExitCode (run/exit_codes.h)
};

// Throws RunFault{errorlevel}. The memory kept for the end of the run is
// given back first, so that the exception can be made even when memory has
// run out.
[[noreturn]] void EndRun(int errorlevel);

// The new-handler of a run: when the standard library finds no memory for a
// string or a container, the memory kept for the end of the run is given
// back and std::bad_alloc is thrown, to end the run with 253 at the same one
// place.
[[noreturn]] void EndRunForMemory();
