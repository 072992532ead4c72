#pragma once
// Work done in a child process beside the program: the program goes on with
// its screen, its keys and its signals while the child works, and can stop
// the work at once by ending the child, which a thread cannot be made to do
// in the middle of a library's call. The child is the program's copy at the
// moment it starts; it reports nothing but what its work writes to its
// report, acts on no signal the program acts on (it ignores Ctrl-C; a
// termination signal ends it and a stop stops it as any process), and ends
// when the program ends. It is started only while the program runs no
// other thread.

#include <string>

struct ChildTask {
  int pid = -1;     // the child; -1 when none was started or it has been waited for
  int report = -1;  // the read end of its report
  bool ended = false;
  bool exited = false;     // it ended by returning from its work (not by a signal)
  int exitCode = 0;        // what its work returned
  std::string reportText;  // what it wrote to its report
};

using ChildWork = int (*)(void* argument, int reportDescriptor);

// Starts `work(argument, report)` in a child process, which ends with what
// `work` returns (0 to 255); `report` is a descriptor the work may write its
// report to. False, with nothing started, when no process can be made.
bool StartChildTask(ChildTask& task, ChildWork work, void* argument);

// Waits up to `milliseconds` for the child to end, and less when a signal
// arrives for the program to poll; true once it has ended, with its result
// and report in `task`.
bool WaitChildTask(ChildTask& task, int milliseconds);

// Waits for the child to end, whatever arrives meanwhile.
void AwaitChildTask(ChildTask& task);

// Stops the child's work, and lets it go on (while a question waits).
void StopChildTask(const ChildTask& task);
void ContinueChildTask(const ChildTask& task);

// Ends the child at once, if it still runs, and waits for its end.
void EndChildTask(ChildTask& task);

// Test seam: the next start fails as a system without room for another
// process would make it fail.
void FailNextChildTaskStart();
