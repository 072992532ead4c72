#pragma once
// A row of the worksheet as a line of comma-separated text, made from the
// WK1 cell records the conversion gave for it: a field for every column
// from the first to the last, in column order, whatever order the records
// came in; a label as its text, a number, date or time as its format byte
// shows it, and the error cell, like a column without a cell, as an empty
// field. Nothing here asks for memory or can fail: the caller gives room for
// the most bytes the line can take.

#include "run/code_page.h"
#include "wk1/output.h"

#include <cstddef>

// Writes the line of the records at `records` (`size` bytes, all of one
// row) for the columns 0 to `columns` - 1, and its line feed, at `at`, which
// has room for every field's most bytes (MostCsvLabelBytes for a label,
// kMostCsvValueBytes for any other) and `columns` bytes more. `slots` has
// room for `columns` entries, all nullptr, and is left so. Returns the end.
char* PutCsvLine(char* at, const Octet* records, std::size_t size, int columns, const Octet** slots,
                 LabelEncoding encoding);
