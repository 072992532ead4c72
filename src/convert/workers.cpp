#include "convert/workers.h"

#include "run/options.h"

#include <algorithm>
#include <thread>

namespace {

// Below this many lines the threads are not worth starting.
constexpr int kLeastLinesForWorkers = 64;

}  // namespace

int ConversionWorkers(const FileTotals& totals) {
  if (options.verbose || options.stopOnInvalid) return 0;
  if (totals.rowCount < kLeastLinesForWorkers) return 0;
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors < 2) return 0;
  return static_cast<int>(std::min<unsigned>(kMaxWorkers, processors - 1));
}
