#pragma once
// The calendar.

// The current calendar year minus 1900 (so the 2000s give 100 or more).
int CalendarYearSince1900();
