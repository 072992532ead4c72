#pragma once
// One included field as the conversion walks it: made once from the layout
// and the run's settings (convert/fields.h), read for every line by the
// converters of a field that lies wholly within its line.

#include "layout/layout.h"

#include <cstdint>

enum class ConverterKind : std::uint8_t {
  kLabel,
  kNumber,
  kDate,
  kTime
};

// Where the two-digit groups of a date or time field of at most sixteen
// characters lie, for reading them all at once: the field is taken as two
// words of eight characters, the first at its start, the second at
// `secondWord` (they overlap in a field of fewer than sixteen); each group
// is a byte pair of one of them. Groups, by slot: the day or the hour, the
// month or the minute, the year or the second (the first two digits of a
// four-digit year), the last two digits of a four-digit year.
struct DigitGroups {
  bool inWords = false;          // every group the field reads lies within one word
  std::uint8_t secondWord = 0;   // offset of the second word
  std::uint8_t word[4] = {};     // the word that holds each group
  std::uint8_t shift[4] = {};    // the bit offset of its first digit there
  std::uint64_t digits[2] = {};  // 0xFF in every byte of a group read, in each word
};

struct FieldStep {
  std::uint64_t head = 0;   // the head word of its cells (wk1/cells.h): a label's for an empty text, else a number's
  std::uint32_t start = 0;  // offset of the field in the line
  std::int16_t width = 0;   // the field's length
  std::int16_t column = 0;  // its worksheet column
  ConverterKind kind = ConverterKind::kLabel;
  std::int16_t decimals = 0;         // implied decimal places of a number field
  DateLayout date;                   // the layout's, for a date field
  TimeLayout time;                   // the layout's, for a time field
  DigitGroups groups;                // for a date or time field
  const FieldSpec* field = nullptr;  // the layout entry: its label for the reports, its date or time for a
                                     // line walked by characters
};
