#pragma once
// How many worker threads the conversion pass starts. With console messages
// off and invalid fields turned into error cells, converting a line does
// nothing but write its cells, so that blocks of lines can be converted on
// other threads and written out in their order.

#include "run/totals.h"

// Worker threads never outnumber this.
inline constexpr int kMaxWorkers = 4;

// The worker threads for the run's conversion, 0 to kMaxWorkers; 0 when the
// pass converts its blocks itself: console messages on, invalid data ending
// the run, an input too short to gain, or one processor in the process's
// affinity mask.
int ConversionWorkers(const FileTotals& totals);
