#pragma once
// What the lines hold in one field found by the guess: blanks, numbers as
// the number cells read them, and anything else, with what the numbers look
// like (a point, how many digits).

#include "guess/boundaries.h"
#include "guess/column_counts.h"

#include <climits>
#include <cstdint>
#include <string_view>

struct FieldTally {
  std::int64_t blank = 0;       // lines with only blanks in the field (or none of its columns)
  std::int64_t numbers = 0;     // lines whose text reads as a number cell
  std::int64_t others = 0;      // filled lines that do not
  std::int64_t firstOther = 0;  // the line number of the first of those; 0 when not known
  bool point = false;           // a number holds a point
  bool textOnly = false;        // the numbers are no longer counted: too few lines can be numbers
  int fewestDigits = INT_MAX;   // of the numbers
  int mostDigits = 0;
};

// Tallies the field's text on one line (the part of the line in the field's
// columns; shorter or empty where the line ends sooner). Once more than a
// tenth of `lines` are not numbers only blanks are told apart from the rest:
// the field is text, and too few of its values are numbers to say so.
void TallyField(FieldTally& tally, std::string_view text, std::int64_t lineNumber, std::int64_t lines);

// True when the counts show that more than a tenth of the lines hold, in
// one column of the span, a character no number has: the span is text, and
// TallyField need not read numbers in it.
bool IsPlainlyText(const ColumnCounts& counts, const ContentSpan& span);

// Tallies the field from the counts alone where they prove it: columns of
// digits, no blank after a digit, so that every filled line is blanks then
// digits, a number. False when the lines must be read.
bool TallyFromCounts(const ColumnCounts& counts, const ContentSpan& span, FieldTally& tally);
