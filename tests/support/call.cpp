/*
 * Runs a callable and turns a RunFault into an errorlevel, either with descriptor 1 pointed at a
 * temporary file for the duration or in a child process that exits afterwards.
 */
#include "support/call.h"

#include "run/run_fault.h"
#include "support/run.h"
#include "wk1/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

CallOutcome CallCapturingOutput(const std::function<void()>& call) {
  TempFolder folder;
  const std::string path = folder / "stdout.txt";
  // Text still buffered from before would otherwise end up in the capture file.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int capture = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved < 0 || capture < 0 || dup2(capture, STDOUT_FILENO) < 0) {
    throw std::runtime_error("cannot capture standard output");
  }
  close(capture);
  CallOutcome outcome;
  try {
    call();
  } catch (const RunFault& fault) {
    outcome.errorlevel = fault.errorlevel;
  } catch (...) {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    throw;
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  outcome.output = ReadFile(path);
  return outcome;
}

void CallInChild(const std::function<void()>& call) {
  int errorlevel = 0;
  try {
    call();
  } catch (const RunFault& fault) {
    AbortOutput(worksheet);
    errorlevel = fault.errorlevel;
  }
  std::fflush(stdout);
  // _Exit runs no exit handlers or static destructors and need not flush streams, hence the fflush
  // before it.
  std::_Exit(errorlevel);
}
