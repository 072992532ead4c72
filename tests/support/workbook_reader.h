#pragma once
// Workbooks (.xlsx) read back by independent readers: openpyxl, which gives
// the stored cells with their number formats and alignment, and LibreOffice
// headless, which gives the cells as it shows them. Gnumeric's ssconvert
// reads workbooks too (spreadsheet_reader.h).

#include <map>
#include <string>
#include <vector>

// One cell as openpyxl reads it.
struct WorkbookCell {
  std::string type;          // n number, s text, f formula
  std::string value;         // a number as Python's repr of a float, a text or formula as itself
  std::string numberFormat;  // General, 0.00, dd-mmm-yy, ...
  std::string alignment;     // left, right, center, or None
  bool operator==(const WorkbookCell&) const = default;
};

// One worksheet as openpyxl reads it.
struct WorkbookSheet {
  std::string name;
  std::string frozen;                         // the first cell below and right of the panes, or None
  std::map<std::string, double> widths;       // by column letter, the columns given a width
  std::map<std::string, WorkbookCell> cells;  // by coordinate (A1), the cells that hold anything
};

// True when Debian's Python has openpyxl; the tests that need it skip
// without it.
bool OpenpyxlAvailable();

// The worksheets of the workbook; false, with openpyxl's complaint in `why`,
// when it does not open. With `serials` dates and times are the numbers
// stored (repr of a float), not openpyxl's datetimes.
bool ReadWorkbook(const std::string& workbook, std::vector<WorkbookSheet>& sheets, std::string& why,
                  bool serials = false);

// The rows of comma-separated text as RFC 4180 reads them: a quoted field
// may hold commas, doubled quotes and line ends.
std::vector<std::vector<std::string>> CsvRows(const std::string& text);

// True when LibreOffice can be run headless.
bool LibreOfficeAvailable();

// The cells of the first worksheet of each workbook as LibreOffice shows
// them, row by row, in the order of the workbooks; a workbook it does not
// open gives no rows. One run of LibreOffice converts them all.
std::vector<std::vector<std::vector<std::string>>> ShownByLibreOffice(const std::vector<std::string>& workbooks);
