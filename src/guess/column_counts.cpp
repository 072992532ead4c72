/*
 * Turns each character into one of 16 classes through a fixed table and tallies, per column, how
 * often each class is followed by each other class. CountLine feeds narrow recent counters that
 * are folded into wide ones from time to time, and it records line lengths so that the blanks
 * after short lines can be added later in one sweep. FinishCounts does that last fold and sweep,
 * so it must run before the pair queries, which read only the wide counters. TotalClasses works
 * before or after it, and AddToTotals then extends such a summary line by line.
 */
#include "guess/column_counts.h"

#include <array>
#include <bit>
#include <limits>

namespace {

constexpr std::array<std::uint8_t, 256> MakeClassTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t charClass = kOther;
    if (c == ' ') {
      charClass = kBlank;
    } else if (c >= '0' && c <= '9') {
      // The digit's value is its offset, so '7' becomes class 1 + 7 = 8.
      charClass = static_cast<std::uint8_t>(kDigit0 + (c - '0'));
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128) {
      charClass = kLetter;
    } else if (c == '+' || c == '-') {
      charClass = kSign;
    } else if (c == '.') {
      charClass = kPoint;
    } else if (c < 32 || c == 127) {
      charClass = kControl;
    }
    table[static_cast<std::size_t>(c)] = charClass;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kClassTable = MakeClassTable();

constexpr std::size_t kPairsPerColumn = kClassCount * kClassCount;

// Makes room for lines of `width` characters.
void Grow(ColumnCounts& counts, int width) {
  const auto columns = static_cast<std::size_t>(width);
  // The column is the outermost index, so widening appends zeroed cells and leaves the existing
  // counts in place. Earlier, shorter lines need no update here: their lengths stand for the
  // blanks in the new columns.
  counts.pairs.resize(columns * kPairsPerColumn, 0);
  counts.recentPairs.resize(columns * kPairsPerColumn, 0);
  counts.letters.resize(columns, 0);
  counts.letterPairs.resize(columns);
  counts.lengthCounts.resize(columns + 1, 0);
  counts.width = width;
}

void CountLetterPair(ColumnCounts& counts, int column, unsigned char first, unsigned char second) {
  std::vector<std::uint32_t>& table = counts.letterPairs[static_cast<std::size_t>(column)];
  if (table.empty()) table.assign(kLetterKinds * kLetterKinds, 0);
  // The first letter picks the row: 'B' then 'd' goes to 1 * 27 + 3 = 30.
  std::uint32_t& count = table[static_cast<std::size_t>(LetterKind(first)) * kLetterKinds + static_cast<std::size_t>(LetterKind(second))];
  if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
}

// Adds the recent pairs to the whole counts.
void FoldRecentPairs(ColumnCounts& counts) {
  for (std::size_t i = 0; i < counts.recentPairs.size(); ++i) {
    counts.pairs[i] += counts.recentPairs[i];
    counts.recentPairs[i] = 0;
  }
}

// A line adds at most 1 to any one cell, so a 16-bit cell can't overflow within 65535 lines.
constexpr std::int64_t kFoldEvery = std::numeric_limits<std::uint16_t>::max();

}  // namespace

CharClass ClassOf(unsigned char c) {
  return static_cast<CharClass>(kClassTable[c]);
}

int LetterKind(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  // Anything that isn't an ASCII letter lands here, digits included, so callers check for kLetter
  // first.
  return static_cast<int>(kLetterKinds) - 1;
}

void CountLine(ColumnCounts& counts, std::string_view line) {
  const int length = static_cast<int>(line.size());
  if (length > counts.width) Grow(counts, length);
  // Needed when the first lines are empty: the width is still 0, Grow hasn't run, and entry 0
  // would not exist.
  if (counts.lengthCounts.empty()) counts.lengthCounts.assign(1, 0);
  // The fold comes before this line's own pairs are added, so at most 65535 lines lie between two
  // folds.
  if (++counts.lines % kFoldEvery == 0) FoldRecentPairs(counts);
  ++counts.lengthCounts[static_cast<std::size_t>(length)];
  if (length == 0) return;
  const auto* at = reinterpret_cast<const unsigned char*>(line.data());
  // Taken after Grow, which may move the storage.
  std::uint16_t* pairs = counts.recentPairs.data();
  std::size_t previous = kClassTable[at[0]];
  if (previous == kLetter) counts.letters[0] |= 1u << LetterKind(at[0]);
  for (int column = 1; column < length; ++column) {
    const std::size_t current = kClassTable[at[column]];
    // The pair belongs to its left column. For "A1" at the start of a line the cell is 0 * 256 +
    // 11 * 16 + 2 = 178.
    ++pairs[static_cast<std::size_t>(column - 1) * kPairsPerColumn + previous * kClassCount + current];
    if (current == kLetter) {
      counts.letters[static_cast<std::size_t>(column)] |= 1u << LetterKind(at[column]);
      if (previous == kLetter) CountLetterPair(counts, column - 1, at[column - 1], at[column]);
    }
    previous = current;
  }
  // The line's last character has no successor, so it is paired with a blank. Without this its
  // column would miss the line.
  ++pairs[static_cast<std::size_t>(length - 1) * kPairsPerColumn + previous * kClassCount + kBlank];
}

void FinishCounts(ColumnCounts& counts) {
  // A second run would add the short lines' blanks again.
  if (counts.finished) return;
  counts.finished = true;
  FoldRecentPairs(counts);
  counts.recentPairs = {};
  // A line of n characters leaves the columns from n on blank.
  std::int64_t shorter = 0;
  for (int column = 0; column < counts.width; ++column) {
    shorter += counts.lengthCounts[static_cast<std::size_t>(column)];
    // The first cell of a column's block is blank followed by blank. A line of 3 characters enters
    // `shorter` at column 3 and so counts there and in every later column, while columns 0 to 2
    // already hold its own pairs.
    counts.pairs[static_cast<std::size_t>(column) * kPairsPerColumn] += static_cast<std::uint64_t>(shorter);
  }
}

std::int64_t PairCount(const ColumnCounts& counts, int column, ClassSet first, ClassSet second) {
  std::uint64_t sum = 0;
  const std::uint64_t* pairs = counts.pairs.data() + static_cast<std::size_t>(column) * kPairsPerColumn;
  for (std::size_t a = 0; a < kClassCount; ++a) {
    if (!(first & Bit(static_cast<int>(a)))) continue;
    for (std::size_t b = 0; b < kClassCount; ++b) {
      if (second & Bit(static_cast<int>(b))) sum += pairs[a * kClassCount + b];
    }
  }
  return static_cast<std::int64_t>(sum);
}

std::int64_t ColumnCount(const ColumnCounts& counts, int column, ClassSet set) {
  // Accepting all 16 classes as the second one counts each line exactly once.
  return PairCount(counts, column, set, 0xFFFF);
}

double FilledShare(const ColumnCounts& counts, int column, ClassSet set) {
  const std::int64_t filled = FilledCount(counts, column);
  if (filled == 0) return 0;
  // Blanks are masked out of `set` because the divisor leaves them out too; the share thus stays
  // at most 1.
  return static_cast<double>(ColumnCount(counts, column, static_cast<ClassSet>(set & kNonBlankSet))) /
         static_cast<double>(filled);
}

ClassSet ClassesIn(const ColumnCounts& counts, int column) {
  ClassSet set = 0;
  for (int a = 1; a < static_cast<int>(kClassCount); ++a) {
    if (ColumnCount(counts, column, Bit(a)) > 0) set = static_cast<ClassSet>(set | Bit(a));
  }
  return set;
}

int LetterVariety(const ColumnCounts& counts, int column) {
  return std::popcount(counts.letters[static_cast<std::size_t>(column)]);
}

const std::vector<std::uint32_t>* LetterPairs(const ColumnCounts& counts, int column) {
  const std::vector<std::uint32_t>& table = counts.letterPairs[static_cast<std::size_t>(column)];
  // The pointer refers into `counts`, so it may dangle once a wider line makes the outer vector
  // grow.
  return table.empty() ? nullptr : &table;
}

std::int64_t ClassTotals::Count(int column, ClassSet set) const {
  if (column < 0 || column >= Width()) return 0;
  std::int64_t sum = 0;
  for (std::size_t k = 0; k < kClassCount; ++k) {
    if (set & Bit(static_cast<int>(k))) sum += columns[static_cast<std::size_t>(column)][k];
  }
  return sum;
}

ClassTotals TotalClasses(const ColumnCounts& counts) {
  ClassTotals totals;
  totals.lines = counts.lines;
  totals.columns.assign(static_cast<std::size_t>(counts.width), {});
  std::int64_t shorter = 0;
  for (int column = 0; column < counts.width; ++column) {
    const std::size_t base = static_cast<std::size_t>(column) * kPairsPerColumn;
    std::array<std::int64_t, kClassCount>& classes = totals.columns[static_cast<std::size_t>(column)];
    for (std::size_t a = 0; a < kClassCount; ++a) {
      for (std::size_t b = 0; b < kClassCount; ++b) {
        const std::size_t at = base + a * kClassCount + b;
        // Both stores are added because lines since the last fold are only in the recent one,
        // which is empty after FinishCounts.
        classes[a] += static_cast<std::int64_t>(counts.pairs[at]) + (counts.recentPairs.empty() ? 0 : counts.recentPairs[at]);
      }
    }
    // Unfinished counts hold the lines too short to reach the column apart.
    shorter += counts.lengthCounts.empty() ? 0 : counts.lengthCounts[static_cast<std::size_t>(column)];
    // Finished counts already hold these blanks in their pairs, so adding them again would count
    // them twice.
    if (!counts.finished) classes[kBlank] += shorter;
  }
  return totals;
}

void AddToTotals(ClassTotals& totals, std::string_view line) {
  if (static_cast<int>(line.size()) > totals.Width()) {
    const std::size_t before = totals.columns.size();
    totals.columns.resize(line.size());
    // Every earlier line was too short for the new columns and so counts as blank there. This
    // keeps the classes of each column summing to `lines`, which is why `lines` is raised only at
    // the end.
    for (std::size_t c = before; c < totals.columns.size(); ++c) totals.columns[c][kBlank] = totals.lines;
  }
  for (std::size_t c = 0; c < totals.columns.size(); ++c) {
    ++totals.columns[c][c < line.size() ? ClassOf(static_cast<unsigned char>(line[c])) : kBlank];
  }
  ++totals.lines;
}
