#include "wk1/output.h"

#include "console/screen.h"
#include "driver/exit_codes.h"
#include "driver/options.h"
#include "platform/process.h"

Wk1Output worksheet;

bool OpenOutput(Wk1Output& out, const std::string& name) {
  if (!CreateOutputFile(out.file, name)) return false;
  out.open = true;
  out.failed = false;
  out.used = 0;
  if (out.capacity < 1 || out.capacity > sizeof out.buffer) out.capacity = sizeof out.buffer;
  SetFileToRemoveOnSignal(name);
  return true;
}

void FlushOutput(Wk1Output& out) {
  if (out.used == 0) return;
  if (!WriteOutputFile(out.file, out.buffer, out.used)) out.failed = true;
  out.used = 0;
}

void SendFullBuffer(Wk1Output& out) {
  FlushOutput(out);
  if (out.failed) FailOutput(out);
}

void FailOutput(Wk1Output& out) {
  if (options.verbose) {
    ShowStatusWord("Error - File I/O");
    WriteMessage("\nError writing to file ");
    WriteMessage(options.outputName);
  }
  AbortOutput(out);
  ExitProcess(kExitFileFault);
}

void AbortOutput(Wk1Output& out) {
  if (!out.open) return;
  // The file is deleted next, so what is still buffered is dropped and the
  // close is not refused because of an earlier failure.
  out.failed = false;
  out.used = 0;
  CloseOutputFile(out.file);
  DeleteFileNamed(options.outputName);
  out.open = false;
  SetFileToRemoveOnSignal("");
}

void CloseOutput(Wk1Output& out) {
  if (!out.open) return;
  FlushOutput(out);
  if (!CloseOutputFile(out.file)) out.failed = true;
  if (out.failed) FailOutput(out);
  out.open = false;
  // The finished worksheet stays even if a termination signal follows.
  SetFileToRemoveOnSignal("");
}
