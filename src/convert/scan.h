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

// Where the scan found lines to begin, so that the pass can read its lines
// from there: with /s into WK1 the first line of every worksheet after the
// first (the first of every LinesPerWorksheet() lines); else the line after
// every kMarkedLines lines of the first worksheet, up to kMostLineMarks
// marks.
// Each is a byte of the file, counted from its start.
struct InputMarks {
  std::vector<std::int64_t> worksheetStarts;
  std::vector<std::int64_t> lineStarts;
};

inline constexpr std::int64_t kMarkedLines = 16;
inline constexpr std::int64_t kMostLineMarks = 4096;

// Counts the input lines into rowCount and stores the file's length in
// inputSize, opening the input as the run reads it (OpenRunInput: a stream
// is copied on the way), and leaves its marks in `marks` when given.
// Returns 0 when done, 253 when no memory was available, 254 when the file
// cannot be opened, measured or read, or its copy written, with `fault`
// saying why. Without /s counting stops once the count is past the row
// limit, since nothing after that is converted.
std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, ScanFault& fault,
                       InputMarks* marks = nullptr);

// Test seam: from now on `hook` runs once every scan has counted the input,
// before anything else reads it (nullptr: nothing runs).
void RunAfterScan(void (*hook)());

// Test seam: an input is counted by stretches side by side (on two
// processors or more) from `bytes` on, instead of 4 MiB; -1 puts that
// back.
void CountInStretchesFrom(std::int64_t bytes);

// How many scans since the process began took their count from stretches
// side by side (not from the one reading, to which a stretch may leave it).
long CountsByStretches();
