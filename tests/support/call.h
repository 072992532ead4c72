#pragma once
// Calling a part of the program in-process as a run would: what it prints
// on standard output, and the errorlevel of the fault it ends the run with.

#include <functional>
#include <string>

struct CallOutcome {
  int errorlevel = -1;  // the RunFault's errorlevel; -1 when the call returned
  std::string output;   // everything written to standard output meanwhile
};

// Runs `call` with standard output going to a file of its own, catching the
// RunFault that ends a run; standard output is put back afterwards.
CallOutcome CallCapturingOutput(const std::function<void()>& call);

// For the child of a death test: calls `call` as a run would. A RunFault it
// throws aborts the run's worksheet, as the end of a run does, and ends the
// child with the fault's errorlevel; a call that returns ends it with 0.
// Standard output is flushed either way.
[[noreturn]] void CallInChild(const std::function<void()>& call);
