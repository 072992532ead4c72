#include "convert/cell_faults.h"

#include "run/exit_codes.h"
#include "run/options.h"
#include "run/report.h"
#include "run/run_fault.h"

void RejectField(Wk1Output& out, const char* message, std::uint8_t format, CellAddress cell, FieldPlace place) {
  ReportInvalidField(InvalidField{message, cell.column, place});
  if (options.stopOnInvalid) EndRun(kExitInvalidData);
  WriteErrorRecord(out, cell, format);
}

// Converted on a worker, with messages off: nothing is shown, so nothing of
// the field is kept but its error cell.
void RejectField(CellBuffer& cells, const char*, std::uint8_t format, CellAddress cell, FieldPlace) {
  WriteErrorRecord(cells, cell, format);
}

void FailCellMemory(Wk1Output&) {
  if (options.verbose) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  }
  EndRun(kExitNoMemory);
}

void FailCellMemory(CellBuffer& cells) {
  if (cells.memoryFaultAt == CellBuffer::kNoFault) cells.memoryFaultAt = cells.used;
}
