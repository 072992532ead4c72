#include "wk1/output.h"

#include "console/screen.h"
#include "driver/exit_codes.h"
#include "driver/options.h"
#include "platform/process.h"

Wk1Output worksheet;

bool OpenOutput(Wk1Output& out, const std::string& name) {
  if (!OpenStagedFile(out.file, name)) return false;
  out.open = true;
  out.failed = false;
  out.used = 0;
  if (out.capacity < 1 || out.capacity > sizeof out.buffer) out.capacity = sizeof out.buffer;
  SetFileToRemoveOnSignal(StagedFileToRemove(out.file));
  return true;
}

void FlushOutput(Wk1Output& out) {
  if (out.used == 0) return;
  if (!WriteOutputFile(out.file.file, out.buffer, out.used)) out.failed = true;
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
    WriteMessage(out.file.name);
  }
  AbortOutput(out);
  ExitProcess(kExitFileFault);
}

void AbortOutput(Wk1Output& out) {
  if (!out.open) return;
  // What is written is removed next, so what is still buffered is dropped
  // and an earlier failure is forgotten.
  out.failed = false;
  out.used = 0;
  DiscardStagedFile(out.file);
  out.open = false;
  SetFileToRemoveOnSignal("");
}

bool CommitOutput(Wk1Output& out) {
  if (!out.open) return true;
  FlushOutput(out);
  if (out.failed || !CommitStagedFile(out.file)) return false;
  out.open = false;
  // The finished worksheet stays even if a termination signal follows.
  SetFileToRemoveOnSignal("");
  return true;
}

void CloseOutput(Wk1Output& out) {
  if (!CommitOutput(out)) FailOutput(out);
}
