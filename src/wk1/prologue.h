#pragma once
// The records around the cells of every worksheet: BOF, RANGE, the cell
// pointer index, the column widths, the settings block, the heading row and
// EOF.

#include "layout/layout.h"
#include "run/totals.h"
#include "wk1/output.h"

#include <cstddef>
#include <cstdint>

// Writes BOF: the revision of Release 2 worksheet files.
void WriteBof(Wk1Output& out);

// Writes RANGE: the active area, from A1 to the last column and row.
void WriteRange(Wk1Output& out, std::int16_t rows, std::int16_t columns);

// Writes the cell pointer index: first and last row of every column.
void WriteCellIndex(Wk1Output& out, std::int16_t rows, std::int16_t columns);

// Writes one COLW1 per included field, in layout order.
void WriteColumnWidths(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals);

// The width of an included field's column, in characters: 13 for a date or
// a time, else the field's length and 2; at least its label's length and 2;
// at most 240. Every kind of output gives its columns this width.
int ColumnWidth(const FieldSpec& field);

// Writes the constant block of 27 settings records.
void WriteSettingsBlock(Wk1Output& out);

// Writes the heading row: one label per included field in row 0, into the
// worksheet stream or into a cell buffer, which then needs TitleRowBytes.
void WriteTitleRow(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals);
void WriteTitleRow(CellBuffer& cells, const FieldSpec* fields, const FileTotals& totals);
std::size_t TitleRowBytes(const FieldSpec* fields, const FileTotals& totals);

// Writes EOF.
void WriteEof(Wk1Output& out);
