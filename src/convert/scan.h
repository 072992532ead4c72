#pragma once
// The first pass over the input: counts its lines and measures it.

#include "run/totals.h"

#include <cstdint>
#include <string>

// Counts the input lines into rowCount and stores the file's length in
// inputSize. Returns 0 when done, 253 when no memory was available, 254 when
// the file cannot be opened, measured or read, with the system's error
// number in `error` (0 for a file the program refuses itself: a FIFO or a
// device). Without /s counting stops once the count is past the row limit,
// since nothing after that is converted.
std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, int& error);
