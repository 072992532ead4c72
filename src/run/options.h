#pragma once
// The run's settings and file names: one process-wide record, set from the
// command line and read-only for the rest of the run.

#include "run/output_kinds.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct Options {
  std::uint16_t verbose = 1;                 // console messages and screens are shown
  std::int16_t defaultDay = 1;               // day of dates that have only month and year
  std::int16_t defaultYear = -1;             // year since 1900 of dates that have only day and month; -1 not given
  std::int16_t defaultMinute = 0;            // minute of times that have none
  std::int16_t defaultSecond = 0;            // second of times that have none
  std::uint8_t dateFormat = 2;               // special-format code of date cells: 2, 3 or 4
  std::uint8_t timeFormat = 7;               // special-format code of time cells: 7 or 8
  char labelPrefix = '\'';                   // prefix of label cells: ' left, ^ centred, " right
  std::uint8_t numberFormat = 0x00;          // format-type bits of number cells
  std::int16_t centuryMin = 0;               // two-digit years below this have 100 added
  std::uint16_t titles = 1;                  // the worksheet gets a heading row
  std::uint16_t stopOnInvalid = 0;           // invalid data ends the run instead of giving an error cell
  std::uint16_t listLayout = 0;              // the layout listing is written
  std::uint16_t splitInput = 0;              // every worksheet's worth of input lines goes to a worksheet of their own
  OutputKind outputKind = OutputKind::kWk1;  // the kind of file written
  std::uint16_t utf8Input = 0;               // the input is read as UTF-8: widths count characters
  std::uint16_t standardInput = 0;           // the input is standard input: "-" before "--"

  std::string inputName;   // the fixed-width text file; empty when not given
  std::string layoutName;  // the layout file; empty when not given
  std::string outputName;  // the output file; empty until given or derived (with its kind's extension)
};

extern Options options;

// The most bytes a line of `characters` characters takes: as many, or four
// a character when the input is read as UTF-8.
inline std::size_t LineBytesOf(std::size_t characters) {
  return options.utf8Input ? characters * 4 : characters;
}

// The program title line.
inline constexpr const char* kProgramTitle = "Kolverta v1.1";
