#pragma once
// The second pass over the input: every line checked against the record
// width, cut into its fields, and every included field converted into a cell.

#include "convert/scan.h"
#include "convert/sheets.h"
#include "convert/side_by_side.h"
#include "layout/layout.h"
#include "run/totals.h"

#include <cstdint>
#include <string>

// Finishes the worksheet that holds LinesPerWorksheet() lines and begins
// the next one (its prologue written) in the same `out`: a further file for
// WK1, a further worksheet of the workbook for XLSX.
using NextWorksheet = void (*)(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals);

// Converts the first rowCount lines of the input into the output of the
// run's kind. Each worksheet takes LinesPerWorksheet() lines; when a line
// follows a full one, `next` is called and the rows start again under the
// heading row. The scan's `marks`, when given, let the lines be read from
// the places it found: with `parts` given too, the WK1 worksheets of /s
// may be converted side by side (convert/side_by_side.h), the first then
// finished here as well; else the worker threads may read blocks of the
// first worksheet's lines themselves. Returns only when the lines are
// converted; a fault or a cancel is reported and ends the run (RunFault),
// the worker threads joined on the way out.
void ConvertRows(const std::string& inputName, SheetOutput& out, const FieldSpec* fields,
                 const FileTotals& totals, std::uint16_t titles, NextWorksheet next,
                 const WorksheetParts* parts, const InputMarks* marks);
