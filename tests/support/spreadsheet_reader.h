#pragma once
// Worksheets read back by an independent spreadsheet reader, Gnumeric's
// ssconvert: it turns a worksheet into comma-separated values, either the
// cells as the reader shows them or their stored values.

#include <string>
#include <vector>

// True when ssconvert can be run; the tests that need it skip without it.
bool SpreadsheetReaderAvailable();

enum class CellText {
  kShown,   // as formatted for display: dates as 2000/01/01, times as 12:00:00
  kStored,  // the stored values: dates and times as serial numbers
};

// The worksheet's cells as the reader gives them, row by row; no rows when
// the reader fails.
std::vector<std::vector<std::string>> ReadBackCells(const std::string& worksheet, CellText text);
