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
  AddFileToRemoveOnSignal(StagedFileToRemove(out.file));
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
  if (out.open) {
    // What is written is removed next, so what is still buffered is dropped
    // and an earlier failure is forgotten.
    out.failed = false;
    out.used = 0;
    DiscardStagedFile(out.file);
    out.open = false;
  }
  for (StagedFile& finished : out.finished) DiscardStagedFile(finished);
  out.finished.clear();
  SetFileToRemoveOnSignal("");
}

void FinishOutput(Wk1Output& out) {
  if (!out.open) return;
  FlushOutput(out);
  if (out.failed || !CloseOutputFile(out.file.file)) FailOutput(out);
  out.finished.push_back(std::move(out.file));
  out.file = StagedFile{};
  out.open = false;
}

void PlaceOutputs(Wk1Output& out) {
  for (std::size_t placed = 0; placed < out.finished.size(); ++placed) {
    if (!CommitStagedFile(out.finished[placed])) {
      // The failed one becomes the worksheet that FailOutput names and
      // removes, with those after it; those before it are in place.
      out.file = std::move(out.finished[placed]);
      out.finished.erase(out.finished.begin(), out.finished.begin() + static_cast<long>(placed) + 1);
      out.open = true;
      FailOutput(out);
    }
    // A termination signal from here on leaves it in place.
    KeepFirstFilesOnSignal(placed + 1);
  }
  out.finished.clear();
  SetFileToRemoveOnSignal("");
}

void CloseOutput(Wk1Output& out) {
  FinishOutput(out);
  PlaceOutputs(out);
}
