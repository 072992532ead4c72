#pragma once
// The fields of comma-separated text: a label quoted where it must be, and
// numbers, dates and times in the plain forms that every reader of such text
// understands, the same in every locale. Each is written at a place that has
// room for the most bytes it can take, so that writing one never fails and
// never asks for memory (the conversion's worker threads write them).

#include "run/code_page.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The most bytes a label of `size` bytes takes as a field: a byte of code
// page 850 becomes at most three bytes of UTF-8 and a double quote two,
// and two quotes may enclose it; UTF-8 keeps its bytes.
constexpr std::size_t MostCsvLabelBytes(std::size_t size, LabelEncoding encoding) {
  return 2 + size * (encoding == LabelEncoding::kUtf8 ? 2 : kMostUtf8BytesOfCodePage850);
}

// The most bytes a number, a date or a time takes as a field
// (-1.7976931348623157e+308).
inline constexpr std::size_t kMostCsvValueBytes = 24;

// Writes the label's bytes at `at` as a field, in UTF-8; quoted, with every
// double quote doubled, when it holds a comma, a double quote, a carriage
// return or a line feed. Returns the end.
char* PutCsvLabel(char* at, std::string_view bytes, LabelEncoding encoding);

// Writes the value as the WK1 format byte shows it: a date (special formats
// 2, 3 and 4) as YYYY-MM-DD, a time (7 and 8) as HH:MM:SS on the 24-hour
// clock, any other number as PutCsvNumber writes it. Returns the end.
char* PutCsvValue(char* at, std::uint8_t format, double value);

// Writes the shortest text that reads back as the same double, with a full
// stop and without thousands separators; inf, -inf and nan for the values
// that are no number.
char* PutCsvNumber(char* at, double value);

// Writes the date of a serial day number of the 1900 date system: 1 is
// 1900-01-01, 60 the 29 February 1900 that the system counts, 61 is
// 1900-03-01.
char* PutCsvDate(char* at, double serial);

// Writes the time of a fraction of a day, to the nearest second.
char* PutCsvTime(char* at, double fraction);
