#pragma once
// The fields of comma-separated text: a label quoted where it must be, and
// numbers, dates and times in the plain forms that every reader of such text
// understands, the same in every locale.

#include <cstdint>
#include <string>
#include <string_view>

// Appends the label's bytes as a field: read as code page 850 where they are
// 128 or more, in UTF-8; quoted, with every double quote doubled, when it
// holds a comma, a double quote, a carriage return or a line feed.
void AppendCsvLabel(std::string& out, std::string_view bytes);

// Appends the value as the WK1 format byte shows it: a date (special formats
// 2, 3 and 4) as YYYY-MM-DD, a time (7 and 8) as HH:MM:SS on the 24-hour
// clock, any other number as AppendCsvNumber writes it.
void AppendCsvValue(std::string& out, std::uint8_t format, double value);

// Appends the shortest text that reads back as the same double, with a full
// stop and without thousands separators; inf, -inf and nan for the values
// that are no number.
void AppendCsvNumber(std::string& out, double value);

// Appends the date of a serial day number of the 1900 date system: 1 is
// 1900-01-01, 60 the 29 February 1900 that the system counts, 61 is
// 1900-03-01.
void AppendCsvDate(std::string& out, double serial);

// Appends the time of a fraction of a day, to the nearest second.
void AppendCsvTime(std::string& out, double fraction);
