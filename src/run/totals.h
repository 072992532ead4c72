#pragma once
// The run's totals: one record per run, created zeroed by the driver and
// filled by the layout reader and the input scan.

#include <cstdint>

struct FileTotals {
  std::int16_t recordLength = 0;   // width of one input record: the sum of all field lengths
  std::int64_t rowCount = 0;       // lines of the input; at most 8192 once the row limit applies,
                                   // unless /s gives every 8192 lines a worksheet of their own
  std::int16_t fieldCount = 0;     // layout records, the number of FieldSpec entries
  std::int64_t inputSize = 0;      // length of the input file in bytes
  std::int16_t includedCount = 0;  // fields that become worksheet columns
};

// Worksheet limits of the format.
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxRows = 8192;

// The worksheets that `rows` input lines fill, kMaxRows lines each; an input
// of no lines still gives one.
inline std::int64_t WorksheetCount(std::int64_t rows) {
  return rows <= kMaxRows ? 1 : (rows + kMaxRows - 1) / kMaxRows;
}
