#include "platform/clock.h"

#include <ctime>

int CalendarYearSince1900() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year;
}
