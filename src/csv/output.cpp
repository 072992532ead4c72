/*
 * Gathers text in a buffer and passes it to a staged file in blocks. A failed transfer sets a flag
 * that bars the commit. After a failed commit the output is still open, and a discard must end it.
 */
#include "csv/output.h"

#include "platform/process.h"

#include <cstring>

namespace {

void Send(CsvOutput& out) {
  if (out.used == 0) return;
  if (!WriteOutputFile(out.file.file, out.buffer, out.used)) out.failed = true;
  // Emptied even after a failure, so that PutCsvText finds room and its loop ends.
  out.used = 0;
}

}  // namespace

bool OpenCsvOutput(CsvOutput& out, const std::string& name) {
  if (!OpenStagedFile(out.file, name)) return false;
  out.open = true;
  out.failed = false;
  out.used = 0;
  // A capacity of 0 would leave PutCsvText no room and loop forever.
  if (out.capacity < 1 || out.capacity > sizeof out.buffer) out.capacity = sizeof out.buffer;
  AddRemoveOnAbort(StagedFileToRemove(out.file));
  return true;
}

bool PutCsvText(CsvOutput& out, const char* text, std::size_t size) {
  while (size > 0) {
    const std::size_t room = out.capacity - out.used;
    const std::size_t part = size < room ? size : room;
    std::memcpy(out.buffer + out.used, text, part);
    out.used += part;
    text += part;
    size -= part;
    if (out.used >= out.capacity) Send(out);
  }
  return !out.failed;
}

bool CommitCsvOutput(CsvOutput& out) {
  if (!out.open) return false;
  Send(out);
  if (out.failed || !CommitStagedFile(out.file)) return false;
  out.open = false;
  SetRemoveOnAbort("");
  return true;
}

void DiscardCsvOutput(CsvOutput& out) {
  if (!out.open) return;
  out.used = 0;
  out.failed = false;
  DiscardStagedFile(out.file);
  out.open = false;
  SetRemoveOnAbort("");
}
