#pragma once
// The layout file: one comma-separated line per field of the input record,
// read and validated into an array of FieldSpec.

#include "run/totals.h"

#include <cstdint>
#include <string>
#include <string_view>

// The widest field, and the widest input record, that a layout may describe,
// and the most implied decimals of a number.
inline constexpr long kMaxFieldLength = 240;
inline constexpr long kMaxRecordLength = 32000;
inline constexpr long kMaxDecimals = 15;

// Where the digits of a date lie within the field's text.
struct DateLayout {
  std::int16_t kind = 0;           // 0 day, month and year; 1 day and month; 2 month and year
  std::int16_t dayPos = 0;         // 0-based offset of the two digits of the day
  std::int16_t monthPos = 0;       // offset of the two digits of the month
  std::int16_t yearPos = 0;        // offset of the year: two digits, four when fourDigitYear is 1
  std::int16_t fourDigitYear = 0;  // 1 when the year is written with four digits
};

// Where the digits of a time lie within the field's text.
struct TimeLayout {
  std::int16_t kind = 0;        // 0 hours, minutes and seconds; 1 hours and minutes; 2 hours only
  std::int16_t hourPos = 0;     // 0-based offset of the two digits of the hour
  std::int16_t minutePos = 0;   // offset of the two digits of the minutes
  std::int16_t secondPos = 0;   // offset of the two digits of the seconds
  std::int16_t twelveHour = 0;  // 1 when the field carries an AM or PM mark
};

// One field of the input record, from one layout line.
struct FieldSpec {
  char label[30] = "label";  // heads the field's column; at most 29 characters
  std::int16_t length = 0;   // width in characters, 1 to 240
  char descriptor[30] = "";  // L, N<decimals>, D<pattern> or T<pattern>; later letters lower case
  std::uint8_t include = 1;  // 1: the field becomes a worksheet column
  std::int16_t column = 0;   // 0-based worksheet column of an included field
  DateLayout date;           // for D fields
  TimeLayout time;           // for T fields
};

// Reads and validates the layout file. Fills recordLength, fieldCount and
// includedCount of the zeroed totals and returns the array of fieldCount
// FieldSpec, which the caller gives back with ReleaseLayout. Returns only
// when the whole file is valid; a fault is reported and ends the run (252
// layout, 253 memory, 254 file) with a RunFault.
FieldSpec* ReadLayout(const std::string& layoutName, FileTotals& totals);

// Reads and validates a layout held in memory exactly as ReadLayout reads
// the same text from a file, with the same results, reports and errorlevels.
FieldSpec* ReadLayoutFromText(std::string_view text, FileTotals& totals);

// Turns the text of one record (its line end removed; the tokenising writes
// terminators into it) into `field`. A fault is reported and ends the run
// with 252 (RunFault). `recordNumber` counts from 1.
void ParseLayoutLine(char* record, FieldSpec& field, long recordNumber);

void ReleaseLayout(FieldSpec* fields);
