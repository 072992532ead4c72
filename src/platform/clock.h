#pragma once
// The calendar, and a steady clock for pacing what a run draws and looks at.

#include <cstdint>

// The current calendar year minus 1900 (so the 2000s give 100 or more).
int CalendarYearSince1900();

// Milliseconds of a clock that only goes forward, from an arbitrary start.
std::int64_t SteadyMilliseconds();

// Test seam: the steady clock reads `now()` instead; nullptr puts the real
// clock back.
void SetSteadyClock(std::int64_t (*now)());
