#pragma once
// The first pass over the input: counts its lines and measures it.

#include "run/totals.h"

#include <cstdint>
#include <string>
#include <vector>

// Why the scan could not read the input: the system's error number (0 for a
// file the program refuses itself: a FIFO or a device), and whether it was
// the copy of an input that can be read only once that could not be made
// or written (RunInputCopyName, platform/run_input.h).
struct ScanFault {
  int error = 0;
  bool inCopy = false;
};

// Counts the input lines into rowCount and stores the file's length in
// inputSize, opening the input as the run reads it (OpenRunInput: a stream
// is copied on the way). Returns 0 when done, 253 when no memory was
// available, 254 when the file cannot be opened, measured or read, or its
// copy written, with `fault` saying why. Without /s counting stops once the
// count is past the row limit, since nothing after that is converted. With
// /s and `worksheetStarts` given, the byte each worksheet after the first
// begins at (the first of every LinesPerWorksheet() lines) is added to it,
// so that the worksheets can be read from there.
std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, ScanFault& fault,
                       std::vector<std::int64_t>* worksheetStarts = nullptr);
