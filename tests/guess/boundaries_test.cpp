// Where fields begin, from the counts: a case for every reason, for the
// places where a reason must not cut (free text, left-aligned numbers,
// columns that cannot tell) and for a verified date.

#include "guess/boundaries.h"

#include "guess/column_counts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A value right-aligned (or left-aligned) in `width` characters.
std::string Right(const std::string& value, std::size_t width) {
  return std::string(width - value.size(), ' ') + value;
}
std::string Left(const std::string& value, std::size_t width) {
  return value + std::string(width - value.size(), ' ');
}
std::string Zeros(long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}

// Lines made by `make` from a seeded generator, always the same.
std::vector<std::string> Lines(int count, const std::function<std::string(std::mt19937&)>& make) {
  std::mt19937 random(25);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(make(random));
  return lines;
}

int Pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

const char* const kNames[] = {"ANNA", "BERT", "CARL", "DORA", "EMIL", "FRIDA", "GUSTAV", "HANNA", "IVAR", "JONAS",
                              "KARIN", "LARS", "MARIA", "NILS", "OLGA", "PETER", "RUTH", "SVEN", "TORA", "VERA"};

struct BoundaryCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<int> starts;  // the first column of every field found
  EdgeReason reason;        // why the second field begins
};

// clang-format off
std::vector<BoundaryCase> Cases() {
  return {
      {"ANumberEndsWhereABlankFollowsADigit", Lines(100, [](std::mt19937& r) {
         return Right(std::to_string(Pick(r, 0, 999)), 3) + Right(std::to_string(Pick(r, 0, 99)), 2);
       }),
       {0, 3}, EdgeReason::kNumberEnds},
      {"DigitsThenLetters", {"12AB", "34CD", "56EF"}, {0, 2}, EdgeReason::kDigitsLetters},
      {"ASignAfterADigitOpensANumber", {"123+45", "456-78", "789+01"}, {0, 3}, EdgeReason::kSign},
      {"LeadingZerosOfTheNextField", Lines(100, [](std::mt19937& r) { return Zeros(Pick(r, 100, 999), 3) + Zeros(Pick(r, 0, 9), 4); }),
       {0, 3}, EdgeReason::kZeros},
      {"NoZeroEverFollowsADigit", Lines(60, [](std::mt19937& r) { return std::to_string(Pick(r, 1, 5)) + std::to_string(Pick(r, 1, 5)); }),
       {0, 1}, EdgeReason::kNoZero},
      {"AnyDigitThenFewValues", Lines(100, [](std::mt19937& r) { return Zeros(Pick(r, 10, 99), 2) + std::to_string(Pick(r, 0, 1)); }),
       {0, 2}, EdgeReason::kValuesDrop},
      {"LettersThatDoNotDependOnEachOther", Lines(100, [](std::mt19937& r) {
         return std::string(1, "FM"[Pick(r, 0, 1)]) + std::string(1, "WBAIU"[Pick(r, 0, 4)]);
       }),
       {0, 1}, EdgeReason::kLettersApart},
      {"BlanksAfterALetterOpenANumber", Lines(50, [](std::mt19937& r) {
         return std::string(1, "AB"[Pick(r, 0, 1)]) + Right(std::to_string(Pick(r, 1, 99)), 2);
       }),
       {0, 1}, EdgeReason::kNumberStarts},
      {"ATextStartsAfterTheBlanksOfACode", Lines(50, [](std::mt19937& r) {
         const char* const codes[] = {"NAN", "DKD", "Y Y", "N N"};
         return std::string(codes[Pick(r, 0, 3)]);
       }),
       {0, 2}, EdgeReason::kTextStarts},
      {"ARowOfFlagsIsAFieldAColumn", Lines(50, [](std::mt19937& r) {
         std::string flags;
         for (int i = 0; i < 5; ++i) flags += Pick(r, 0, 9) == 0 ? '1' : '0';
         return flags + "  " + Right(std::to_string(Pick(r, 0, 999)), 3);
       }),
       {0, 1, 2, 3, 4, 7}, EdgeReason::kFlags},
      {"AColumnBlankOnEveryLine", {"12  34", "56  78"}, {0, 4}, EdgeReason::kGap},
      // Free text holds together: its words end and begin anywhere.
      {"FreeTextIsOneField", Lines(60, [](std::mt19937& r) {
         return Left(std::string(kNames[Pick(r, 0, 19)]) + " " + kNames[Pick(r, 0, 19)], 16);
       }),
       {0}, EdgeReason::kNone},
      // ... but a column where nearly every line starts after blanks begins
      // another one.
      {"FreeTextThenACodeOnEveryLine", Lines(60, [](std::mt19937& r) {
         const bool longest = Pick(r, 0, 29) == 0;
         const char* const cities[] = {"HOOVER", "TUCSON", "MESA", "PHOENIX", "GLENDALE", "YUMA", "FLAGSTAFF"};
         return Left(longest ? "NAVAJO NATION" : cities[Pick(r, 0, 6)], 13) + (Pick(r, 0, 1) ? "ALA" : "ARIZ");
       }),
       {0, 13}, EdgeReason::kTextStarts},
      // Left-aligned decimals and long numbers end anywhere and are one field.
      {"LeftAlignedDecimals", Lines(60, [](std::mt19937& r) {
         static const int scales[] = {1, 10, 100, 1000, 10000};
         return Left(std::to_string(Pick(r, 1, 9) * scales[Pick(r, 0, 4)]) + "." + Zeros(Pick(r, 0, 99), 2), 9);
       }),
       {0}, EdgeReason::kNone},
      {"LeftAlignedLongNumbers", Lines(200, [](std::mt19937& r) {
         return Left(std::to_string(std::uniform_int_distribution<long>(1, 9999999999L)(r) >> Pick(r, 0, 30)), 11);
       }),
       {0}, EdgeReason::kNone},
      // Codes of a skip pattern, blank where an earlier one is: each its own.
      {"CodesBlankInTurnAreApart", Lines(60, [](std::mt19937& r) {
         const int filled = Pick(r, 0, 3);
         std::string codes;
         for (int i = 0; i < 3; ++i) codes += i < filled ? "135"[Pick(r, 0, 2)] : ' ';
         return codes;
       }),
       {0, 1, 2}, EdgeReason::kNumberEnds},
      // The same characters on every line: nothing tells fields apart.
      {"ColumnsThatCannotTell", {"9074110", "9074110", "9074110"}, {0}, EdgeReason::kNone},
  };
}
// clang-format on

TEST(Boundaries, FindTheFieldsOfEveryCase) {
  for (const BoundaryCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ColumnCounts counts;
    for (const std::string& line : c.lines) CountLine(counts, line);
    FinishCounts(counts);
    const Boundaries boundaries = FindBoundaries(counts);
    std::vector<int> starts;
    for (const ContentSpan& span : ContentSpans(boundaries)) starts.push_back(span.start);
    EXPECT_EQ(starts, c.starts);
    if (c.starts.size() >= 2) {
      EXPECT_EQ(static_cast<int>(boundaries.edge[static_cast<std::size_t>(c.starts[1])].reason), static_cast<int>(c.reason));
    }
  }
}

TEST(Boundaries, ADateIsOneFieldWithEdgesOnBothSides) {
  ColumnCounts counts;
  for (const char* line : {"1220010420AB", "3419991231CD", "5620000101EF"}) CountLine(counts, line);
  FinishCounts(counts);
  Boundaries boundaries = FindBoundaries(counts);
  MarkDateSpan(boundaries, 2, 8);
  std::vector<int> starts;
  for (const ContentSpan& span : ContentSpans(boundaries)) starts.push_back(span.start);
  EXPECT_EQ(starts, (std::vector<int>{0, 2, 10}));
  EXPECT_EQ(boundaries.edge[2].reason, EdgeReason::kDate);
  EXPECT_EQ(boundaries.edge[10].reason, EdgeReason::kAfterDate);
}

}  // namespace
