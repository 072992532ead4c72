// The counts of one pass over the data: pairs of classes of neighbouring
// columns, blanks beyond the end of short lines, letters and letter pairs.

#include "guess/column_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ColumnCounts Counted(const std::vector<std::string>& lines) {
  ColumnCounts counts;
  for (const std::string& line : lines) CountLine(counts, line);
  FinishCounts(counts);
  return counts;
}

TEST(ColumnCounts, ClassesOfCharacters) {
  EXPECT_EQ(ClassOf(' '), kBlank);
  EXPECT_EQ(ClassOf('0'), kDigit0);
  EXPECT_EQ(ClassOf('7'), kDigit0 + 7);
  EXPECT_EQ(ClassOf('q'), kLetter);
  EXPECT_EQ(ClassOf('Q'), kLetter);
  EXPECT_EQ(ClassOf(0xE9), kLetter);  // a letter of a code page
  EXPECT_EQ(ClassOf('-'), kSign);
  EXPECT_EQ(ClassOf('+'), kSign);
  EXPECT_EQ(ClassOf('.'), kPoint);
  EXPECT_EQ(ClassOf('/'), kOther);
  EXPECT_EQ(ClassOf('\t'), kControl);
  EXPECT_EQ(LetterKind('a'), LetterKind('A'));
  EXPECT_EQ(LetterKind(0xE9), LetterKind(0xFF));
}

TEST(ColumnCounts, CountsPairsOfNeighboursAndTheBlanksBeyondShortLines) {
  const ColumnCounts counts = Counted({"12 a", "3", "", "45"});
  EXPECT_EQ(counts.lines, 4);
  EXPECT_EQ(counts.width, 4);
  EXPECT_EQ(PairOf(counts, 0, kDigit0 + 1, kDigit0 + 2), 1);
  EXPECT_EQ(PairOf(counts, 0, kDigit0 + 3, kBlank), 1);
  EXPECT_EQ(PairOf(counts, 0, kBlank, kBlank), 1);  // the empty line
  EXPECT_EQ(PairCount(counts, 1, kDigitSet, kBlankSet), 2);
  EXPECT_EQ(PairCount(counts, 2, kBlankSet, kLetterSet), 1);
  EXPECT_EQ(PairOf(counts, 3, kLetter, kBlank), 1);
  // Every column counts every line.
  for (int c = 0; c < counts.width; ++c) EXPECT_EQ(ColumnCount(counts, c, 0xFFFF), 4) << c;
  EXPECT_EQ(FilledCount(counts, 1), 2);
  EXPECT_DOUBLE_EQ(FilledShare(counts, 3, kLetterSet), 1.0);
  EXPECT_EQ(ClassesIn(counts, 0), Bit(kDigit0 + 1) | Bit(kDigit0 + 3) | Bit(kDigit0 + 4));
}

TEST(ColumnCounts, LinesWiderThanTheFirstWidenTheCounts) {
  const ColumnCounts counts = Counted({"1", "1", "12345678"});
  EXPECT_EQ(counts.width, 8);
  EXPECT_EQ(FilledCount(counts, 7), 1);
  EXPECT_EQ(PairOf(counts, 7, kBlank, kBlank), 2);
  EXPECT_EQ(PairOf(counts, 7, kDigit0 + 8, kBlank), 1);
}

TEST(ColumnCounts, TellsLettersAndPairsOfLettersApart) {
  const ColumnCounts counts = Counted({"MW1", "fb2", "MB3", "M 4"});
  EXPECT_EQ(LetterVariety(counts, 0), 2);  // M and F, whatever their case
  EXPECT_EQ(LetterVariety(counts, 1), 2);
  EXPECT_EQ(LetterVariety(counts, 2), 0);
  const std::vector<std::uint32_t>* pairs = LetterPairs(counts, 0);
  ASSERT_NE(pairs, nullptr);
  const auto at = [](char a, char b) { return static_cast<std::size_t>(LetterKind(a)) * kLetterKinds + static_cast<std::size_t>(LetterKind(b)); };
  EXPECT_EQ((*pairs)[at('M', 'W')], 1u);
  EXPECT_EQ((*pairs)[at('F', 'B')], 1u);
  EXPECT_EQ((*pairs)[at('M', 'B')], 1u);
  EXPECT_EQ(LetterPairs(counts, 1), nullptr);
}

// The counts of many lines pass through narrow counts that are added up
// before they can overflow.
TEST(ColumnCounts, CountsMoreLinesThanANarrowCountHolds) {
  ColumnCounts counts;
  for (int i = 0; i < 200000; ++i) CountLine(counts, i % 2 ? "1 " : "12");
  FinishCounts(counts);
  EXPECT_EQ(PairOf(counts, 0, kDigit0 + 1, kBlank), 100000);
  EXPECT_EQ(PairOf(counts, 0, kDigit0 + 1, kDigit0 + 2), 100000);
  EXPECT_EQ(PairOf(counts, 1, kBlank, kBlank), 100000);
}

// The totals of each class in each column, from counts finished or not, and
// with a line added.
TEST(ColumnCounts, TotalsOfTheClassesOfEveryColumn) {
  ColumnCounts counts;
  for (const char* line : {"12 a", "3", "", "45"}) CountLine(counts, line);
  ClassTotals early = TotalClasses(counts);
  FinishCounts(counts);
  const ClassTotals late = TotalClasses(counts);
  EXPECT_EQ(early.columns, late.columns);
  EXPECT_EQ(late.lines, 4);
  EXPECT_EQ(late.Filled(0), 3);
  EXPECT_EQ(late.Count(3, kLetterSet), 1);
  EXPECT_EQ(late.Count(1, kBlankSet), 2);
  EXPECT_EQ(late.Filled(9), 0);
  AddToTotals(early, "123456");
  EXPECT_EQ(early.lines, 5);
  EXPECT_EQ(early.Width(), 6);
  EXPECT_EQ(early.Count(5, kBlankSet), 4);
  EXPECT_EQ(early.Count(5, Bit(kDigit0 + 6)), 1);
  EXPECT_EQ(early.Filled(0), 4);
}

}  // namespace
