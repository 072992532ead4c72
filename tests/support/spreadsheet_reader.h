#pragma once
// Worksheets and workbooks read back by an independent spreadsheet reader,
// Gnumeric's ssconvert: it turns one into comma-separated values, the cells
// as the reader shows them by default, as their own number formats show
// them, or their stored values.

#include <string>
#include <vector>

// True when ssconvert can be run; the tests that need it skip without it.
bool SpreadsheetReaderAvailable();

enum class CellText {
  kShown,      // as formatted for display: dates as 2000/01/01, times as 12:00:00
  kFormatted,  // as the cells' own number formats show them: 31-Dec-93, 1,234.50
  kStored,     // the stored values: dates and times as serial numbers
};

// The worksheet's cells as the reader gives them, row by row; no rows when
// the reader fails.
std::vector<std::vector<std::string>> ReadBackCells(const std::string& worksheet, CellText text);
