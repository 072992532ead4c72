#pragma once
// The number formats of the workbook's cells. A cell carries the format byte
// of its WK1 twin (the display format and the decimals of a number, the
// special format of a date or a time); the workbook shows it with the number
// format that 1-2-3 would show it with.

#include <cstdint>
#include <string>

// The number format of the WK1 format byte (its protection bit aside):
// fixed 0.00, scientific 0.00E+00, currency $#,##0.00_);($#,##0.00),
// percent 0.00%, punctuated #,##0.00_);(#,##0.00), with as many decimals as
// the byte holds (none: no full stop); the dates dd-mmm-yy, dd-mmm and
// mmm-yy; the times hh:mm:ss AM/PM and hh:mm AM/PM; General for any other.
std::string NumberFormatOf(std::uint8_t format);

// How a label is aligned in its cell, after its WK1 label prefix.
enum class TextAlignment {
  kLeft,    // ' and any prefix the program does not write
  kRight,   // "
  kCentre,  // ^
};

TextAlignment AlignmentOf(char prefix);
