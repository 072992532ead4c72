#pragma once
// How many worker threads the conversion pass starts: as many as pay for
// themselves, on the processors the process may run on. Converting a block
// only writes its cells and notes, whatever the switches, so that every
// kind of run may convert on workers.

#include "run/totals.h"

// Worker threads of one worksheet's conversion never outnumber this.
inline constexpr int kMaxWorkers = 2;

// A worker pays for its start and its hand-overs from about this many cells
// of a worksheet on.
inline constexpr long kCellsPerWorker = 1L << 18;

// The worker threads that convert blocks of lines while the pass reads and
// writes, 0 to kMaxWorkers: none on one processor or for a worksheet too
// small to gain, else one for every kCellsPerWorker cells of a worksheet,
// with one processor left for the pass itself.
int ConversionWorkers(const FileTotals& totals);

// Worksheets converted side by side never outnumber this.
inline constexpr int kMaxSideBySide = 16;

// The WK1 worksheets of a /s run converted side by side, each on a worker
// thread of its own while the pass shows and checks them in order: 0 (they
// are converted one after the other) for another kind of output, a single
// worksheet or one processor; else one for every processor, up to
// kMaxSideBySide and the worksheets.
int SideBySideWorksheets(const FileTotals& totals);

// Test seam: ConversionWorkers and SideBySideWorksheets give `count` from
// now on (capped as above), whatever the processors; -1 lets them decide
// again.
void ForceConversionWorkers(int count);
