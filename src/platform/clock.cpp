/*
 * Reads the local calendar year and the system's monotonic clock, which a replaceable function can
 * stand in for.
 */
#include "platform/clock.h"

#include <ctime>

namespace {

std::int64_t (*steadyClock)() = nullptr;

}  // namespace

int CalendarYearSince1900() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year;
}

std::int64_t SteadyMilliseconds() {
  if (steadyClock) return steadyClock();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Fractions are cut: 2 s and 999999 ns give 2000.
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void SetSteadyClock(std::int64_t (*now)()) {
  steadyClock = now;
}
