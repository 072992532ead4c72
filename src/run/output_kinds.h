#pragma once
// The kinds of file a run writes, chosen with /o: a Lotus 1-2-3 worksheet
// (.WK1, the default), an Office Open XML workbook (.xlsx) and comma-
// separated text (.csv). Each holds at most so many columns and rows and
// says so in its own words; a table holds them.

#include <cstdint>
#include <string>

enum class OutputKind : std::uint8_t {
  kWk1,
  kXlsx,
  kCsv,
};

struct OutputKindInfo {
  OutputKind kind;
  char letter;            // the setting of /o (/ow, /ox, /oc), in lower case
  const char* extension;  // the extension of the file's name
  const char* name;       // the kind as messages name it: "Cannot open WK1 File"
  int mostColumns;        // included fields
  const char* columnsMessage;
  // The rows of a worksheet: input lines for WK1 (the heading row comes on
  // top), worksheet rows with the heading row for XLSX; 0 for no limit.
  std::int64_t mostRows;
  bool headingRowCounts;    // the heading row is one of mostRows
  const char* rowsMessage;  // when the input has more lines than are kept
  bool splits;              // /s gives every further mostRows a worksheet of their own
};

// The most included fields any kind holds.
inline constexpr int kMostColumns = 16384;

// The kind of the letter after /o (in either case); nullptr for a letter
// that names none.
const OutputKindInfo* OutputKindOfLetter(char letter);

// The kind the run writes (options.outputKind).
const OutputKindInfo& RunKind();

// The input lines one worksheet of the run's kind holds: 8192 for WK1,
// 1048576 less the heading row (with /t) for XLSX; INT64_MAX for CSV, which
// has no limit.
std::int64_t LinesPerWorksheet();

// The worksheets that `lines` input lines fill, LinesPerWorksheet() each;
// an input of no lines still gives one.
std::int64_t WorksheetCount(std::int64_t lines);

// "\nOutput file will contain the first N rows": the detail of the row
// limit's message, N the lines kept.
std::string KeptRowsDetail(std::int64_t lines);
