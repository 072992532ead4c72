#pragma once
// Writing workbooks in-process for the tests of the workbook module: a
// workbook of one or more worksheets, each a list of cells.

#include "xlsx/workbook.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One cell: a label (its prefix and bytes), a number with its WK1 format
// byte, or the error cell with the format byte it would have carried.
struct SampleCell {
  enum Kind {
    kText,
    kNumber,
    kError
  } kind;
  int column;
  std::int64_t row;
  char prefix = '\'';
  std::string bytes;
  std::uint8_t format = 0;
  double value = 0;
};

inline SampleCell Text(int column, std::int64_t row, std::string bytes, char prefix = '\'') {
  return SampleCell{SampleCell::kText, column, row, prefix, std::move(bytes)};
}
inline SampleCell Number(int column, std::int64_t row, std::uint8_t format, double value) {
  return SampleCell{SampleCell::kNumber, column, row, '\'', "", format, value};
}
inline SampleCell Error(int column, std::int64_t row, std::uint8_t format) {
  return SampleCell{SampleCell::kError, column, row, '\'', "", format};
}

struct SampleSheet {
  std::string name;
  std::vector<int> widths;  // of columns 0, 1, ...
  bool frozen = false;
  std::vector<SampleCell> cells;
};

inline bool WriteCell(Workbook& book, const SampleCell& cell) {
  switch (cell.kind) {
    case SampleCell::kText: return WriteWorkbookText(book, cell.column, cell.row, cell.prefix, cell.bytes);
    case SampleCell::kNumber: return WriteWorkbookNumber(book, cell.column, cell.row, cell.format, cell.value);
    case SampleCell::kError: return WriteWorkbookError(book, cell.column, cell.row, cell.format);
  }
  return false;
}

// Writes the sheets into `book`, opened at `path` (shown by `shownName`,
// when one is given), and closes it; false at the first call that fails,
// with the workbook discarded.
inline bool WriteSampleWorkbook(Workbook& book, const std::string& path, const std::vector<SampleSheet>& sheets,
                                bool zip64 = false, const std::string& shownName = "") {
  if (!OpenWorkbook(book, path, shownName.empty() ? path : shownName, zip64)) return false;
  for (const SampleSheet& sheet : sheets) {
    bool written = AddWorksheet(book, sheet.name);
    for (std::size_t column = 0; written && column < sheet.widths.size(); ++column) {
      written = SetColumnWidth(book, static_cast<int>(column), sheet.widths[column]);
    }
    if (written && sheet.frozen) written = FreezeHeadingRow(book);
    for (std::size_t i = 0; written && i < sheet.cells.size(); ++i) written = WriteCell(book, sheet.cells[i]);
    if (!written) {
      DiscardWorkbook(book);
      return false;
    }
  }
  return CloseWorkbook(book);
}

// A label's text as the library stores it in the file: the text it is
// handed (MakeWorkbookText) with the control characters other than tab and
// line feed escaped, as the library escapes them.
inline std::string LibraryStoredText(const std::string& handed) {
  std::string stored;
  for (char c : handed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "_x%04X_", byte);
      stored += escape;
    } else {
      stored += c;
    }
  }
  return stored;
}
