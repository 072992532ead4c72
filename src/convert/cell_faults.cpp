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

// A line's buffer on the run's own thread reports the field as the stream
// does. A block's buffer notes it where the run is to act on it (messages
// on, or invalid data ending the run, which stops the cells there) and
// keeps its error cell unless it stopped.
void RejectField(CellBuffer& cells, const char* message, std::uint8_t format, CellAddress cell, FieldPlace place) {
  if (cells.reportsFaults) {
    ReportAndStop(message, cell, place);
  } else if (options.stopOnInvalid) {
    NoteInCells(cells, message, cell.column, place.label, true);
    return;
  } else if (options.verbose) {
    NoteInCells(cells, message, cell.column, place.label, false);
  }
  WriteErrorRecord(cells, cell, format);
}

void FailCellMemory(Wk1Output&) {
  EndRunForCellMemory();
}

void FailCellMemory(CellBuffer& cells) {
  if (cells.reportsFaults) EndRunForCellMemory();
  NoteInCells(cells, nullptr, 0, "", true);
}

void EndRunForCellMemory() {
  if (options.verbose) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  }
  EndRun(kExitNoMemory);
}
