// What a guessed field holds: numbers read as the number cells read them,
// tallied line by line or, for plain digits, from the counts alone.

#include "guess/field_tally.h"

#include "convert/converted_cells.h"
#include "convert/label_number.h"
#include "guess/column_counts.h"
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// clang-format off
const char* const kTexts[] = {
    "", "   ", "  12", "12", "12  ", "-12", " +7", "- 7", "007", "1.5", " .5", "5.", ".", "1.2.3", "1e5", "12E", "1E+",
    "1,234", "+INF", "INF", "-NAN", "\t5", "5\t", "12-3", "0x1F", "1 2", "+", "-.5", "9999999999999999999999",
};
// clang-format on

TEST(FieldTally, ReadsANumberWhereTheNumberCellReadsOne) {
  for (const char* text : kTexts) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    OptionsGuard guard;
    options.verbose = 0;
    const std::string field = text;
    // The cell writer is the reference: each text goes through it and through TallyField, and no
    // expected result is listed by hand.
    const auto cells = ConvertedCells([&](Wk1Output& out) {
      WriteNumberCell(out, field, static_cast<std::int16_t>(field.size()), 0, CellAddress{0, 0}, FieldPlace{});
    });
    FieldTally tally;
    // One line of 1000 is far under a tenth, so a text that is no number does not switch the tally
    // to text only. The 7 is the line number expected back in firstOther.
    TallyField(tally, field, 7, 1000);
    // No cell at all means a blank field; a cell of another kind than a number must land in
    // others.
    if (cells.empty()) {
      EXPECT_EQ(tally.blank, 1);
    } else if (cells.begin()->second.kind == CellKind::kNumber) {
      EXPECT_EQ(tally.numbers, 1);
    } else {
      EXPECT_EQ(tally.others, 1);
      EXPECT_EQ(tally.firstOther, 7);
    }
  }
}

TEST(FieldTally, KnowsThePointsAndDigitsOfTheNumbers) {
  FieldTally tally;
  // abc leaves the digit range alone, which runs from the two digits of 12, its blanks not
  // counted, to the five of 12345.
  for (const char* text : {"  12", "12345", " 1.5", "abc"}) TallyField(tally, text, 1, 1000);
  EXPECT_EQ(tally.numbers, 3);
  EXPECT_TRUE(tally.point);
  EXPECT_EQ(tally.fewestDigits, 2);
  EXPECT_EQ(tally.mostDigits, 5);
}

// Once more than a tenth of all lines are no numbers, numbers are no longer
// read: the field is text either way.
TEST(FieldTally, StopsReadingNumbersInText) {
  FieldTally tally;
  // The words come first, and the eleventh passes a tenth of 100 lines. The nine 12s after it are
  // then counted as others without being read: 11 + 9 = 20.
  for (int i = 0; i < 20; ++i) TallyField(tally, i < 11 ? "word" : "12", 1, 100);
  // Blank fields are still counted apart once the tally is text only.
  TallyField(tally, "   ", 1, 100);
  EXPECT_TRUE(tally.textOnly);
  EXPECT_EQ(tally.numbers, 0);
  EXPECT_EQ(tally.others, 20);
  EXPECT_EQ(tally.blank, 1);
}

struct CountsCase {
  const char* name;
  std::vector<std::string> lines;
  bool fromCounts;  // the counts prove the field a number on every filled line
};

// clang-format off
const CountsCase kCountsCases[] = {
    {"RightAlignedDigits", {"  12", " 345", "   ", "6789", "   0"}, true},
    {"SignsAfterBlanks", {"  -8", " +45", "-123", "   9"}, true},
    {"OnePointColumn", {" 12.5", "  3.0", "100.1", "     "}, true},
    {"APointLastAfterADigit", {" 12.", "345.", "  7."}, true},
    {"PointsInTwoColumns", {" 1.25", "12.5 ", "125.0"}, false},
    {"ABlankAfterADigit", {"12 ", " 34"}, false},
    {"ASignAfterADigit", {"1-2", " 34"}, false},
    {"ASignLast", {" 1-", "  -"}, false},
    {"APointAlone", {"  .", " 1."}, false},
    {"ALetter", {" 12", "1e5"}, false},
};
// clang-format on

TEST(FieldTally, FromTheCountsWhereTheyProveEveryValueANumber) {
  for (const CountsCase& c : kCountsCases) {
    SCOPED_TRACE(c.name);
    ColumnCounts counts;
    for (const std::string& line : c.lines) CountLine(counts, line);
    FinishCounts(counts);
    // The span takes in the full width, so each line is tallied as one field.
    const ContentSpan span{0, counts.width};
    FieldTally fromCounts;
    ASSERT_EQ(TallyFromCounts(counts, span, fromCounts), c.fromCounts);
    if (!c.fromCounts) continue;
    FieldTally read;
    for (const std::string& line : c.lines) TallyField(read, line, 0, counts.lines);
    EXPECT_EQ(fromCounts.numbers, read.numbers);
    EXPECT_EQ(fromCounts.blank, read.blank);
    EXPECT_EQ(read.others, 0);
    EXPECT_EQ(fromCounts.point, read.point);
    // The counts give the width of the span as the most digits, an upper bound: OnePointColumn
    // gets 5, though its longest value, 100.1, has 4 digits.
    EXPECT_EQ(fromCounts.mostDigits, span.end - span.start);
  }
}

TEST(FieldTally, PlainDigitsFromTheCountsGiveTheirDigits) {
  ColumnCounts counts;
  for (const char* line : {"   12", "12345", "  345"}) CountLine(counts, line);
  FinishCounts(counts);
  FieldTally tally;
  // The last two columns hold a digit on every line, so no value has fewer than two; the first
  // holds one only in 12345, which gives five.
  ASSERT_TRUE(TallyFromCounts(counts, ContentSpan{0, 5}, tally));
  EXPECT_EQ(tally.fewestDigits, 2);
  EXPECT_EQ(tally.mostDigits, 5);
}

TEST(FieldTally, TextPlainFromTheCounts) {
  const auto plainlyText = [](const std::vector<std::string>& lines) {
    ColumnCounts counts;
    for (const std::string& line : lines) CountLine(counts, line);
    FinishCounts(counts);
    return IsPlainlyText(counts, ContentSpan{0, counts.width});
  };
  // BERT has letters beyond those of 1E5, INF and NAN, and one line in three is well over a tenth.
  EXPECT_TRUE(plainlyText({"ANNA", "BERT", "1234"}));
  EXPECT_FALSE(plainlyText({"1E5 ", "+INF", "-NAN"}));  // letters a number may have
  EXPECT_FALSE(plainlyText(std::vector<std::string>(20, "1234")));
  std::vector<std::string> mostlyNumbers(19, "1234");
  mostlyNumbers.push_back("12AB");
  EXPECT_FALSE(plainlyText(mostlyNumbers));  // one line in twenty: the numbers are counted
}

}  // namespace
