#pragma once
// The run's totals: one record per run, created zeroed by the driver and
// filled by the layout reader and the input scan.

#include <cstdint>

struct FileTotals {
  std::int16_t recordLength = 0;   // width of one input record: the sum of all field lengths
  std::int64_t rowCount = 0;       // lines of the input; at most a worksheet's lines once the row
                                   // limit applies, unless /s gives every worksheet's worth of
                                   // lines a worksheet of their own
  std::int16_t fieldCount = 0;     // layout records, the number of FieldSpec entries
  std::int64_t inputSize = 0;      // length of the input file in bytes
  std::int16_t includedCount = 0;  // fields that become worksheet columns
};

// The limits of a WK1 worksheet (those of every kind: run/output_kinds.h).
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxRows = 8192;
