#pragma once
// Where the fields of a record begin, found from the column counts alone.
// Between two neighbouring columns that both hold characters, a field begins
// when the counts show one of these:
//
//   a number ends      a digit or a point, then a blank, on some line: a
//                      number is right-aligned, so no blank follows a digit
//                      inside one
//   digits, letters    a column of digits (never a letter) before a column of
//                      letters (never a digit)
//   a sign             a sign after a digit, opening digits
//   zeros              0 follows 1 to 9 on most lines: the leading zeros of
//                      the next field, where a digit inside a number would be
//                      0 on about one line in ten
//   no zero            0 never follows 1 to 9, on 30 lines or more
//   values drop        a column of any digit, then one of few values
//   letters apart      the letters of two columns of letter codes do not
//                      depend on each other
//   a number starts    a letter, then the blanks of a right-aligned number
//   a text starts      a blank, then a letter (outside free text)
//   flags              a run of columns that hold only 0, 1 or 2, ending
//                      where a field ends: one field a column
//   a gap              a column blank on every line lies between them
//
// Inside free text (columns of many letters, with words of varied length)
// only a column where nearly every line starts after blanks begins a field;
// inside left-aligned numbers (a point in several places, values of varied
// length that all start in one column) a blank after a digit ends nothing.
// A verified date or time is one field.

#include "guess/column_counts.h"

#include <cstdint>
#include <vector>

// The reasons, in the order the report prefers them where several hold.
enum class EdgeReason : std::uint8_t {
  kNone,
  kGap,
  kDate,
  kAfterDate,
  kNumberEnds,
  kSign,
  kDigitsLetters,
  kFlags,
  kZeros,
  kNoZero,
  kValuesDrop,
  kLettersApart,
  kNumberStarts,
  kTextStarts,
};

// Why a field begins at a column, for the report: the reason and the
// count of lines that show it (or, for letters apart, the dependence in
// hundredths).
struct FieldEdge {
  EdgeReason reason = EdgeReason::kNone;
  std::int64_t count = 0;
};

struct Boundaries {
  int width = 0;
  std::vector<bool> filled;     // filled[c]: some line has a character in column c
  std::vector<FieldEdge> edge;  // edge[c]: a field begins at column c (from the first filled column on)
};

// The columns where fields begin, dates and times aside.
Boundaries FindBoundaries(const ColumnCounts& counts);

// A verified date or time over columns [start, start + width) is one field.
void MarkDateSpan(Boundaries& boundaries, int start, int width);

// A run of filled columns that is one field: [start, end), first and last
// column filled.
struct ContentSpan {
  int start = 0;
  int end = 0;
};

// The fields the boundaries give, each cut to its filled columns.
std::vector<ContentSpan> ContentSpans(const Boundaries& boundaries);
