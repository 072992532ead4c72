#include "convert/workers.h"

#include "platform/threads.h"
#include "run/options.h"

#include <algorithm>

namespace {

// Below this many lines the threads are not worth starting.
constexpr int kLeastLinesForWorkers = 64;

}  // namespace

int ConversionWorkers(const FileTotals& totals) {
  if (options.verbose || options.stopOnInvalid) return 0;
  if (totals.rowCount < kLeastLinesForWorkers) return 0;
  const int processors = AvailableProcessors();
  if (processors < 2) return 0;
  return std::min(kMaxWorkers, processors - 1);
}
