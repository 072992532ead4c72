#pragma once
// What one pass over the data counts, column by column: for every column the
// classes of its character and of the next one's on every line (blank, each
// digit, letter, sign, point, other), which letters it holds, and for
// neighbouring letters which pairs of letters. Memory grows with the width
// of the widest line, never with the number of lines. Every layout guess is
// drawn from these counts; the lines themselves are read again only to check
// a few candidates (dates, times, the kinds of the fields found).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The character classes counted.
enum CharClass : std::uint8_t {
  kBlank = 0,     // the space, also beyond the end of a short line
  kDigit0 = 1,    // '0'; '1' to '9' are kDigit0 + 1 to kDigit0 + 9
  kLetter = 11,   // A to Z, a to z, and the bytes from 128 up (letters of a code page)
  kSign = 12,     // + or -
  kPoint = 13,    // .
  kOther = 14,    // any other printable character
  kControl = 15,  // a tab or another control character
};
inline constexpr std::size_t kClassCount = 16;

// Sets of classes, one bit a class.
using ClassSet = std::uint16_t;
inline constexpr ClassSet Bit(int charClass) { return static_cast<ClassSet>(1u << charClass); }
inline constexpr ClassSet kBlankSet = Bit(kBlank);
inline constexpr ClassSet kZeroSet = Bit(kDigit0);
inline constexpr ClassSet kDigitSet = 0x7FE;    // '0' to '9'
inline constexpr ClassSet kNonZeroSet = 0x7FC;  // '1' to '9'
inline constexpr ClassSet kLetterSet = Bit(kLetter);
inline constexpr ClassSet kSignSet = Bit(kSign);
inline constexpr ClassSet kPointSet = Bit(kPoint);
inline constexpr ClassSet kNonBlankSet = static_cast<ClassSet>(0xFFFF & ~kBlankSet);

// The class of one byte.
CharClass ClassOf(unsigned char c);

// Letters are told apart in 27 kinds: A to Z without regard to case, and
// one kind for every byte from 128 up.
inline constexpr std::size_t kLetterKinds = 27;
int LetterKind(unsigned char c);

struct ColumnCounts {
  std::int64_t lines = 0;  // lines counted
  int width = 0;           // the widest line counted
  // pairs[column * 256 + first * 16 + second]: lines with a character of
  // class `first` in the column and of class `second` in the next column.
  // The pairs of the last column have a blank second (beyond every line).
  // Lines too short to reach a column are counted by lengthCounts instead,
  // until FinishCounts adds them as blank pairs.
  std::vector<std::uint64_t> pairs;
  // The pairs of the latest lines, in narrow counts that stay in the cache,
  // added to `pairs` before they can overflow and at the end.
  std::vector<std::uint16_t> recentPairs;
  // letters[column]: one bit a letter kind seen in the column.
  std::vector<std::uint32_t> letters;
  // letterPairs[column]: empty, or 27 x 27 counts of the letter kinds in the
  // column and the next one, on lines where both hold letters (a count stops
  // at its largest value).
  std::vector<std::vector<std::uint32_t>> letterPairs;
  // lengthCounts[n]: lines of n characters.
  std::vector<std::int64_t> lengthCounts;
  bool finished = false;
};

// Counts one line (its line end removed). The width grows with the line.
void CountLine(ColumnCounts& counts, std::string_view line);

// Adds the blanks beyond the end of the short lines to the pairs; after it
// no more lines are counted.
void FinishCounts(ColumnCounts& counts);

// Lines with a character of a class in `first` in the column and of a class
// in `second` in the next column (finished counts).
std::int64_t PairCount(const ColumnCounts& counts, int column, ClassSet first, ClassSet second);

// Lines with a character of class `first` in the column and of class
// `second` in the next one.
inline std::int64_t PairOf(const ColumnCounts& counts, int column, int first, int second) {
  const std::size_t at = static_cast<std::size_t>(column) * kClassCount * kClassCount + static_cast<std::size_t>(first) * kClassCount + static_cast<std::size_t>(second);
  return static_cast<std::int64_t>(counts.pairs[at]);
}

// Lines with a character of a class in `set` in the column.
std::int64_t ColumnCount(const ColumnCounts& counts, int column, ClassSet set);

// Lines whose character in the column is not a blank.
inline std::int64_t FilledCount(const ColumnCounts& counts, int column) {
  return ColumnCount(counts, column, kNonBlankSet);
}

// The share of the column's non-blank characters that are of a class in
// `set`; 0 for a column blank on every line.
double FilledShare(const ColumnCounts& counts, int column, ClassSet set);

// The classes the column holds on some line, blanks left out.
ClassSet ClassesIn(const ColumnCounts& counts, int column);

// The letter kinds the column holds.
int LetterVariety(const ColumnCounts& counts, int column);

// The 27 x 27 letter pair counts of the column and the next, or nullptr
// when no line has letters in both.
const std::vector<std::uint32_t>* LetterPairs(const ColumnCounts& counts, int column);

// The lines with a character of each class in every column: a light summary
// of counts, finished or not, for holding a few lines against the others.
struct ClassTotals {
  std::int64_t lines = 0;
  std::vector<std::array<std::int64_t, kClassCount>> columns;

  // Lines with a character of a class in `set` in the column (none beyond
  // the widest line).
  std::int64_t Count(int column, ClassSet set) const;
  std::int64_t Filled(int column) const { return Count(column, kNonBlankSet); }
  int Width() const { return static_cast<int>(columns.size()); }
};

ClassTotals TotalClasses(const ColumnCounts& counts);

// Adds one line to the totals.
void AddToTotals(ClassTotals& totals, std::string_view line);
