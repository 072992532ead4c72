#include "convert/cell_faults.h"

#include "run/exit_codes.h"
#include "run/options.h"
#include "run/report.h"
#include "run/run_fault.h"

namespace {

// The report of an invalid field, and the end of the run when invalid data
// stops it.
void ReportInvalidField(const char* message, CellAddress cell) {
  if (options.verbose) {
    ShowStatusWord("Error - Data");
    WriteMessage(message);
    WriteMessageNumber(static_cast<std::int16_t>(cell.column + 1));
  }
  if (options.stopOnInvalid) EndRun(kExitInvalidData);
}

}  // namespace

void RejectField(Wk1Output& out, const char* message, std::uint8_t format, CellAddress cell) {
  ReportInvalidField(message, cell);
  WriteErrorRecord(out, cell, format);
}

void RejectField(CellBuffer& cells, const char* message, std::uint8_t format, CellAddress cell) {
  if (cells.reportsFaults) ReportInvalidField(message, cell);
  WriteErrorRecord(cells, cell, format);
}

void FailCellMemory(Wk1Output&) {
  EndRunForCellMemory();
}

void FailCellMemory(CellBuffer& cells) {
  if (cells.reportsFaults) EndRunForCellMemory();
  if (cells.memoryFaultAt == CellBuffer::kNoFault) cells.memoryFaultAt = cells.used;
}

void EndRunForCellMemory() {
  if (options.verbose) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  }
  EndRun(kExitNoMemory);
}
