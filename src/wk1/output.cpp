#include "wk1/output.h"

#include "platform/process.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"

#include <cstring>

Wk1Output worksheet;

bool OpenOutput(Wk1Output& out, const std::string& name) {
  if (!OpenStagedFile(out.file, name)) return false;
  out.open = true;
  out.failed = false;
  out.used = 0;
  if (out.capacity < 1 || out.capacity > sizeof out.buffer) out.capacity = sizeof out.buffer;
  AddRemoveOnAbort(StagedFileToRemove(out.file));
  return true;
}

void FlushOutput(Wk1Output& out) {
  if (out.used == 0) return;
  if (!WriteOutputFile(out.file.file, out.buffer, out.used)) out.failed = true;
  out.used = 0;
}

namespace {

// A failed transfer: its owner told first, when it has one.
[[noreturn]] void FailTransfer(Wk1Output& out) {
  if (out.onFault) out.onFault(out);
  FailOutput(out);
}

}  // namespace

void SendFullBuffer(Wk1Output& out) {
  FlushOutput(out);
  if (out.failed) FailTransfer(out);
}

void PutBytes(Wk1Output& out, const Octet* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t room = out.capacity - out.used;
    if (size < room) {
      std::memcpy(out.buffer + out.used, bytes, size);
      out.used += size;
      return;
    }
    // A whole transfer: what waits in the buffer, then the first `room`
    // bytes of the cells.
    if (!WriteOutputFileParts(out.file.file, out.buffer, out.used, bytes, room)) out.failed = true;
    out.used = 0;
    if (out.failed) FailTransfer(out);
    bytes += room;
    size -= room;
  }
}

void FailOutput(Wk1Output& out) {
  if (options.verbose) {
    ShowStatusWord("Error - File I/O");
    WriteMessage("\nError writing to file ");
    WriteMessage(WithReason(out.file.name, out.file.file.error));
  }
  EndRun(kExitFileFault);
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
  SetRemoveOnAbort("");
}

namespace {

// Writes out and closes the open worksheet, which joins the finished ones.
// False when that fails; the worksheet is then still open for AbortOutput.
bool FinishOpenOutput(Wk1Output& out) {
  FlushOutput(out);
  if (out.failed || !CloseOutputFile(out.file.file)) return false;
  out.finished.push_back(std::move(out.file));
  out.file = StagedFile{};
  out.open = false;
  return true;
}

// Puts the finished worksheets in place, in order. False when a rename
// fails: that worksheet is then the open one again, for FailOutput to name
// and AbortOutput to remove with those after it; those before it are in
// place.
bool PlaceFinishedOutputs(Wk1Output& out) {
  for (std::size_t placed = 0; placed < out.finished.size(); ++placed) {
    if (!CommitStagedFile(out.finished[placed])) {
      out.file = std::move(out.finished[placed]);
      out.finished.erase(out.finished.begin(), out.finished.begin() + static_cast<long>(placed) + 1);
      out.open = true;
      return false;
    }
    // A termination signal from here on leaves it in place.
    KeepFirstFilesOnAbort(placed + 1);
  }
  out.finished.clear();
  SetRemoveOnAbort("");
  return true;
}

}  // namespace

bool CommitOutput(Wk1Output& out) {
  return (!out.open || FinishOpenOutput(out)) && PlaceFinishedOutputs(out);
}

void FinishOutput(Wk1Output& out) {
  if (out.open && !FinishOpenOutput(out)) FailOutput(out);
}

void PlaceOutputs(Wk1Output& out) {
  if (!PlaceFinishedOutputs(out)) FailOutput(out);
}

void CloseOutput(Wk1Output& out) {
  if (!CommitOutput(out)) FailOutput(out);
}
