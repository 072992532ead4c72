#pragma once
// The fields of one input line cut out and converted into cells. A plan of
// the included fields (where each starts, which converter takes it, its
// decimal places) is made once from the layout; every line is then walked
// by the plan instead of by the layout's descriptors.

#include "convert/field_step.h"
#include "layout/layout.h"
#include "run/output_kinds.h"
#include "run/totals.h"
#include "wk1/output.h"

#include <cstddef>
#include <cstdint>

struct FieldPlan {
  const FieldSpec* fields = nullptr;  // the layout the plan was made from
  int fieldCount = 0;
  char labelPrefix = '\'';      // the run's alignment of label cells
  bool utf8 = false;            // the lines are read as UTF-8 (/u): the widths count characters
  bool labelsInUtf8 = false;    // and the labels stay UTF-8 (every kind of output but WK1)
  std::size_t wholeLength = 0;  // a line at least this long holds every included field whole
  std::size_t numberCopy = 0;   // the largest working copy of a number field: its width and a 0
  int stepCount = 0;
  FieldStep steps[kMostColumns];  // the included fields in layout order
};

// Makes the plan of the layout and the run's settings; the driver has
// refused more included fields than the run's kind holds. Fields of a kind
// no converter takes get no step.
void PlanFields(FieldPlan& plan, const FieldSpec* fields, const FileTotals& totals);

// The most bytes the cells of one line of the layout can take: a label's
// record and its text, an error cell for any other field.
std::size_t MostLineBytes(const FieldSpec* fields, int fieldCount);

// The most bytes the comma-separated line of one line of the layout can
// take: each field's most (csv/fields.h) and a comma or the line feed after
// each of the `columns` columns.
std::size_t MostCsvLineBytes(const FieldSpec* fields, int fieldCount, int columns);

// Converts the included fields of a line of `length` bytes, input line
// `lineNumber` (from 1, which a field that cannot be read is reported
// with), into row `row` of the worksheet stream or of a block's cell buffer
// (Wk1Output or CellBuffer). A field is reached when every field before it
// lies wholly within the line; the first one that does not is still given
// the part of it that does (possibly nothing), and the walk ends there.
// Read as UTF-8 (/u) the fields' widths count characters; a label that is
// not well-formed UTF-8 is invalid ("\nInvalid text in field "), and in WK1
// a label's characters are written as code page 850.
void ConvertLine(Wk1Output& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber);
void ConvertLine(CellBuffer& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber);
