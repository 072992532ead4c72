#include "convert/cell_faults.h"

#include "run/exit_codes.h"
#include "run/options.h"
#include "run/report.h"
#include "run/run_fault.h"

namespace {

// The report of an invalid field (ReportInvalidField), and the end of the
// run when invalid data stops it.
void ReportAndStop(const char* message, CellAddress cell, FieldPlace place) {
  ReportInvalidField(InvalidField{message, cell.column, place});
  if (options.stopOnInvalid) EndRun(kExitInvalidData);
}

}  // namespace

void RejectField(Wk1Output& out, const char* message, std::uint8_t format, CellAddress cell, FieldPlace place) {
  ReportAndStop(message, cell, place);
  WriteErrorRecord(out, cell, format);
}

// A block's buffer, converted on a worker with messages off, keeps nothing
// of the field but its error cell; a line's buffer on the run's own thread
// reports it as the stream does.
void RejectField(CellBuffer& cells, const char* message, std::uint8_t format, CellAddress cell, FieldPlace place) {
  if (cells.reportsFaults) ReportAndStop(message, cell, place);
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
