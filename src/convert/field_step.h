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
// four-digit year), the last two digits of a four-digit year. The value of
// each pair of digits is worked out for every byte of the two words at once
// and laid out in sixteen bytes, a byte a pair, with zeros after them: a
// group is one of those bytes.
//
// What the groups become is made once from the layout and the run's
// settings too, so that a whole field is read with sums and comparisons
// instead of questions about its kind: a group the field does not read is
// one of the zeros, and the default that stands for it is added.
struct DigitGroups {
  bool inWords = false;                   // every group the field reads lies within one word
  std::uint8_t secondWord = 0;            // offset of the second word
  std::uint8_t at[4] = {16, 16, 16, 16};  // the byte of the values that holds each group
  std::uint64_t digits[2] = {};           // the high bit of every byte of a group read, in each word
  // Of a time: added to the values of the digit pairs of each word, so
  // that the high bit of a group's byte is set when its value is above the
  // largest the group may hold (0x7F less it in the group's byte). Two
  // digits never reach 0x80 otherwise, and the sums carry into no other
  // byte.
  std::uint64_t limits[2] = {};
  std::uint64_t markBytes = 0;  // of a time with an AM or PM mark of two to eight characters: 0xFF
                                // in each byte of the field's first word that is the field's
  // A date: the day is its group plus dayDefault (a month-and-year date's
  // day), the year its groups times yearScale plus yearBias (100 and -1900
  // for four digits), then plus yearDefault (a day-and-month date's year),
  // then plus 100 when below centuryMin. A time: the hour, the minute and
  // the second must be no larger than `limits` says (the hour of a 12-hour
  // clock not 0 either); the minute and the second are their groups plus
  // their defaults, which the field is read in words only when they are
  // valid.
  std::int32_t dayDefault = 0;
  std::int32_t yearScale = 1;
  std::int32_t yearBias = 0;
  std::int32_t yearDefault = 0;
  std::int32_t centuryMin = -0x8000;
  std::int32_t minuteDefault = 0;
  std::int32_t secondDefault = 0;
};

// How the walk of a line that holds every included field whole converts a
// field, chosen once for the field so that the walk asks one question of
// each: a number field read as the word that ends with it (of up to eight
// characters: endWordKept; of nine to sixteen: leadBytes) or from its
// text, a date or time field read from its one word or its two
// (DigitGroups::inWords) or from its text.
enum class WholeStep : std::uint8_t {
  kShortLabel,  // of up to sixteen characters
  kLabel,
  kNumberInWord,
  kNumberInWords,
  kNumber,
  kDateInWord,
  kDateInWords,
  kDate,
  kTimeInWord,
  kTimeInWords,
  kTime
};

struct FieldStep {
  std::uint64_t head = 0;   // the head word of its cells (wk1/cells.h): a label's for an empty text, else a number's
  std::uint32_t start = 0;  // offset of the field in the line
  std::int16_t width = 0;   // the field's length
  std::int16_t column = 0;  // its worksheet column
  ConverterKind kind = ConverterKind::kLabel;
  WholeStep whole = WholeStep::kLabel;
  std::int16_t decimals = 0;  // implied decimal places of a number field
  // Of a number field of up to eight characters that ends eight characters
  // or more into its line: the bytes of the word of the eight characters up
  // to its end that are the field's (0xFF each), so that the field is read
  // as one word; 0 for every other field.
  std::uint64_t endWordKept = 0;
  // Of a field that ends eight characters or more into its line: the offset
  // in the line of the word of the eight characters up to its end.
  std::uint32_t lastWord = 0;
  // Of a number field of nine to sixteen characters: the bytes of its first
  // word that lie before its last eight (0xFF each), which must be blanks
  // for the field to be read as the word of its last eight; 0 for every
  // other field.
  std::uint64_t leadBytes = 0;
  // Of a label field of up to sixteen characters: the bytes of its first
  // word that are its own and lie before its last eight (0xFF each).
  std::uint64_t labelFirstKept = 0;
  DateLayout date;                   // the layout's, for a date field
  TimeLayout time;                   // the layout's, for a time field
  DigitGroups groups;                // for a date or time field
  const FieldSpec* field = nullptr;  // the layout entry: its label for the reports, its date or time for a
                                     // line walked by characters
};
