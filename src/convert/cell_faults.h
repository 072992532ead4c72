#pragma once
// What a converter does with a field it cannot turn into its cell: invalid
// data, and no memory for the number field's working copy. In the
// worksheet stream, and in a line's cell buffer on the run's own thread
// (CellBuffer::reportsFaults), the field is reported where it is found and
// either ends the run or becomes an error cell. In a block's cell buffer,
// converted on whichever thread, nothing is reported and nothing ends: the
// field is noted in the buffer (an invalid field only when messages are on
// or it ends the run) for the run's thread to act on in the order of the
// lines, and an invalid field that does not end the run is an error cell.

#include "convert/invalid_fields.h"
#include "wk1/cells.h"
#include "wk1/output.h"

#include <cstdint>

// Invalid data: reported (ReportInvalidField: with messages on, the status
// word "Error - Data" and the message with the field's column from 1, its
// line and its label); then the end of the run with 250 when invalid data
// stops it, else an error cell with `format`, the format byte the cell
// would have had. In a block's cell buffer it is noted (NoteInCells).
[[gnu::cold, gnu::noinline]] void RejectField(Wk1Output& out, const char* message, std::uint8_t format,
                                              CellAddress cell, FieldPlace place);
[[gnu::cold, gnu::noinline]] void RejectField(CellBuffer& cells, const char* message, std::uint8_t format,
                                              CellAddress cell, FieldPlace place);

// No memory for a cell: with messages on, the status word "Error - Memory"
// and "\nMemory allocation error"; then the end of the run with 253. In a
// cell buffer: noted, with the bytes of the cells before it; what is
// converted after it counts for nothing.
[[noreturn, gnu::cold, gnu::noinline]] void FailCellMemory(Wk1Output& out);
[[gnu::cold, gnu::noinline]] void FailCellMemory(CellBuffer& cells);

// The report of no memory for a cell, and the end of the run with 253.
[[noreturn, gnu::cold, gnu::noinline]] void EndRunForCellMemory();
