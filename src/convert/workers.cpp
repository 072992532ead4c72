/*
 * Works out thread counts as the smallest of several limits, either within one worksheet or across
 * worksheets; a forced count, shared by both, replaces the look at the processors.
 */
#include "convert/workers.h"

#include "platform/threads.h"
#include "run/options.h"
#include "run/output_kinds.h"

#include <algorithm>
#include <cstdint>

namespace {

int forced = -1;

}  // namespace

int ConversionWorkers(const FileTotals& totals) {
  if (forced >= 0) return std::min(forced, kMaxWorkers);
  const int processors = AvailableProcessors();
  if (processors < 2) return 0;
  const std::int64_t lines = std::min(totals.rowCount, LinesPerWorksheet());
  const std::int64_t cells = lines * totals.includedCount;
  // The division rounds down: 600,000 cells on eight processors give min(2, 7, 2) = 2, and 200,000
  // give 0.
  return static_cast<int>(std::min<std::int64_t>({kMaxWorkers, processors - 1, cells / kCellsPerWorker}));
}

int SideBySideWorksheets(const FileTotals& totals) {
  const std::int64_t worksheets = WorksheetCount(totals.rowCount);
  // Tested before the forced count, so forcing cannot bring side-by-side work to a run of another
  // kind.
  if (!options.splitInput || options.outputKind != OutputKind::kWk1 || worksheets < 2) return 0;
  if (forced >= 0) return static_cast<int>(std::min<std::int64_t>({forced, kMaxSideBySide, worksheets}));
  const int processors = AvailableProcessors();
  if (processors < 2) return 0;
  return static_cast<int>(std::min<std::int64_t>({processors, kMaxSideBySide, worksheets}));
}

void ForceConversionWorkers(int count) {
  forced = count;
}
