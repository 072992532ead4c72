// Label and number cells: what a field's text becomes in the worksheet.

#include "convert/label_number.h"

#include "convert/converted_cells.h"
#include "convert/fields.h"
#include "layout/layout.h"
#include "platform/memory.h"
#include "run/options.h"
#include "run/run_fault.h"
#include "run/totals.h"
#include "wk1/cells.h"
#include "wk1/output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Expect {
  kNoCell,
  kNumber,
  kError,
  kLabel
};

struct NumberCase {
  const char* text;
  std::int16_t width;
  std::int16_t decimals;
  std::uint8_t numberFormat;
  Expect expect;
  std::uint8_t format;
  double value;
};

const NumberCase kNumberCases[] = {
    {"  123", 5, 0, 0x00, Expect::kNumber, 0x80, 123},
    {"123  ", 5, 0, 0x00, Expect::kError, 0x80, 0},
    {"-0012", 5, 0, 0x00, Expect::kNumber, 0x80, -12},
    {"  1e3", 5, 0, 0x00, Expect::kNumber, 0x80, 1000},
    {"  12E", 5, 0, 0x00, Expect::kNumber, 0x80, 12},
    {" 12E+", 5, 0, 0x00, Expect::kNumber, 0x80, 12},
    {"1,234", 5, 0, 0x00, Expect::kError, 0x80, 0},
    {" 12-3", 5, 0, 0x00, Expect::kError, 0x80, 0},
    {"     ", 5, 0, 0x00, Expect::kNoCell, 0, 0},
    {"", 5, 0, 0x00, Expect::kNoCell, 0, 0},
    {"\t", 1, 0, 0x00, Expect::kError, 0x80, 0},
    {"\t5", 2, 0, 0x00, Expect::kNumber, 0x80, 5},
    {"123", 3, 2, 0x00, Expect::kNumber, 0x82, 1.23},
    {"1.5", 3, 2, 0x00, Expect::kNumber, 0x82, 1.5},
    {"150.", 4, 2, 0x00, Expect::kNumber, 0x82, 150},
    {"12345", 5, 2, 0x20, Expect::kNumber, 0xA2, 123.45},
    {"abc", 3, 2, 0x20, Expect::kError, 0xA2, 0},
    // Each division by ten is rounded on its own.
    {"7", 1, 3, 0x00, Expect::kNumber, 0x83, 0.006999999999999999},
    {"7", 1, 15, 0x30, Expect::kNumber, 0xBF, 6.999999999999999e-15},
    {"1", 1, 15, 0x10, Expect::kNumber, 0x9F, 1e-15},
    {"  42", 4, 0, 0x40, Expect::kNumber, 0xC0, 42},
    {"-0", 2, 0, 0x00, Expect::kNumber, 0x80, -0.0},
    {"-0", 2, 3, 0x00, Expect::kNumber, 0x83, -0.0},
    {"+INF", 4, 0, 0x00, Expect::kNumber, 0x80, kInf},
    {"-INF", 4, 2, 0x00, Expect::kNumber, 0x82, -kInf},
    {"INF", 3, 0, 0x00, Expect::kError, 0x80, 0},
    {"inf", 3, 0, 0x00, Expect::kError, 0x80, 0},
    {"+INFINITY", 9, 0, 0x00, Expect::kError, 0x80, 0},
    {"0x1A", 4, 0, 0x00, Expect::kError, 0x80, 0},
    {"$12", 3, 0, 0x00, Expect::kError, 0x80, 0},
    {"12%", 3, 0, 0x00, Expect::kError, 0x80, 0},
    {"1e999", 5, 0, 0x00, Expect::kNumber, 0x80, std::numeric_limits<double>::max()},
    {"-1e999", 6, 1, 0x00, Expect::kNumber, 0x81, -std::numeric_limits<double>::max() / 10},
    // The text of the last field on a short line is shorter than the width.
    {"12", 5, 0, 0x00, Expect::kNumber, 0x80, 12},
};

TEST(NumberCell, ConvertsTheTableOfTexts) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" decimals " + std::to_string(c.decimals));
    OptionsGuard guard;
    options.verbose = 0;
    options.numberFormat = c.numberFormat;
    auto cells = ConvertedCells(
        [&](Wk1Output& out) { WriteNumberCell(out, c.text, c.width, c.decimals, CellAddress{2, 7}, FieldPlace{}); });
    if (c.expect == Expect::kNoCell) {
      EXPECT_TRUE(cells.empty());
      continue;
    }
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells.count({2, 7}), 1u);
    const Wk1Cell& cell = cells.at({2, 7});
    EXPECT_EQ(cell.kind, c.expect == Expect::kNumber ? CellKind::kNumber : CellKind::kError);
    EXPECT_EQ(cell.format, c.format);
    if (c.expect == Expect::kNumber) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.value), std::bit_cast<std::uint64_t>(c.value))
          << cell.value;
    }
  }
}

TEST(NumberCell, ReadsNoFurtherThanTheWidth) {
  OptionsGuard guard;
  options.verbose = 0;
  const std::string line = "123456";
  auto cells = ConvertedCells([&](Wk1Output& out) { WriteNumberCell(out, line, 3, 0, CellAddress{0, 0}, FieldPlace{}); });
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells.begin()->second.value, 123);
}

TEST(NumberCell, ShowsTheColumnLineAndLabelOfAnInvalidNumber) {
  OptionsGuard guard;
  options.verbose = 1;
  PlainTextScreen screen;
  testing::internal::CaptureStdout();
  auto cells = ConvertedCells([](Wk1Output& out) { WriteNumberCell(out, "12 ", 3, 0, CellAddress{2, 4}, FieldPlace{4, "Qty"}); });
  std::fflush(stdout);
  std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_NE(shown.find("\nInvalid number in field 3 (line 4, Qty)"), std::string::npos) << shown;
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells.begin()->second.kind, CellKind::kError);
}

TEST(NumberCell, ShowsNothingWhenMessagesAreOff) {
  OptionsGuard guard;
  options.verbose = 0;
  PlainTextScreen screen;
  testing::internal::CaptureStdout();
  ConvertedCells([](Wk1Output& out) { WriteNumberCell(out, "12 ", 3, 0, CellAddress{2, 4}, FieldPlace{}); });
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The errorlevel of the fault that writing the cells ends the run with; 0
// when they are written. The worksheet is aborted afterwards, as the end of
// a run does.
int FaultOfWriting(const std::function<void(Wk1Output&)>& write) {
  int errorlevel = 0;
  OpenOutput(worksheet, options.outputName);
  try {
    write(worksheet);
    CloseOutput(worksheet);
  } catch (const RunFault& fault) {
    errorlevel = fault.errorlevel;
  }
  AbortOutput(worksheet);
  return errorlevel;
}

TEST(NumberCell, StopsOnAnInvalidNumber) {
  OptionsGuard guard;
  TempFolder folder;
  options.verbose = 0;
  options.stopOnInvalid = 1;
  options.outputName = folder / "out.wk1";
  EXPECT_EQ(FaultOfWriting([](Wk1Output& out) {
              WriteNumberCell(out, "12", 2, 0, CellAddress{0, 1}, FieldPlace{});
              WriteNumberCell(out, "1x", 2, 0, CellAddress{0, 2}, FieldPlace{});
            }),
            250);
  EXPECT_FALSE(PathExists(options.outputName));
}

TEST(NumberCell, EndsWithoutMemoryForTheCopy) {
  OptionsGuard guard;
  TempFolder folder;
  options.verbose = 0;
  options.outputName = folder / "out.wk1";
  EXPECT_EQ(FaultOfWriting([](Wk1Output& out) {
              FailAllocationNumber(1);
              WriteNumberCell(out, "12", 2, 0, CellAddress{0, 1}, FieldPlace{});
            }),
            253);
  FailAllocationNumber(0);
  EXPECT_FALSE(PathExists(options.outputName));
}

// Plans a line of two fields, the first (`skipped` characters) left out,
// the second of `width` characters read by `descriptor` into column 3.
void PlanSecondField(FieldPlan& plan, FieldSpec (&fields)[2], int skipped, int width, const char* descriptor) {
  fields[0].include = 0;
  std::strcpy(fields[0].descriptor, "L");
  fields[0].length = static_cast<std::int16_t>(skipped);
  fields[1].length = static_cast<std::int16_t>(width);
  std::snprintf(fields[1].descriptor, sizeof fields[1].descriptor, "%s", descriptor);
  fields[1].column = 3;
  FileTotals totals;
  totals.fieldCount = 2;
  PlanFields(plan, fields, totals);
}

// A whole number field, read in words from its line, writes what the reader
// of its text writes: fields of 1 to 20 characters anywhere in the line
// (those of up to eight in the word that ends with them, those of nine to
// sixteen in their last word when the rest is blanks), with implied
// decimal places, and texts of digits among blanks, signs, full stops,
// exponents and other characters, from 0x80 on too.
TEST(NumberCell, AWholeFieldIsReadAsItsText) {
  OptionsGuard guard;
  options.verbose = 1;
  std::mt19937 random(1993);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char characters[] = "0123456789012345678901234567890123456789          +-.eE\tx\x8a\xff";
  FieldPlan plan;  // large: made once, each field's plan made into it
  for (int i = 0; i < 50000; ++i) {
    const int start = 1 + below(12);
    const int width = 1 + below(20);
    const int decimals = below(4);
    FieldSpec fields[2];
    PlanSecondField(plan, fields, start, width, ("N" + std::to_string(decimals)).c_str());
    char line[64];
    for (char& c : line) c = characters[below(sizeof characters - 1)];
    // Often blanks before a short number, as right-aligned numbers have.
    if (below(2) == 0) {
      const int digits = 1 + below(8);
      for (int at = start; at < start + width - digits; ++at) line[at] = ' ';
    }
    const std::string_view text(line + start, static_cast<std::size_t>(width));
    TwoWaysCells cells;
    ConvertLine(cells.whole, plan, line, static_cast<std::size_t>(start + width), 5, 9);
    WriteNumberCell(cells.text, text, fields[1].length, static_cast<std::int16_t>(decimals), CellAddress{3, 5},
                    FieldPlace{9, fields[1].label});
    ExpectSameCells(cells, std::string(text));
  }
}

struct LabelCase {
  const char* text;
  std::int16_t width;
  char prefix;
  const char* label;
};

const LabelCase kLabelCases[] = {
    {"ABC  ", 5, '\'', "ABC"},
    {"  ABC", 5, '\'', "  ABC"},
    {" A B ", 5, '^', " A B"},
    {"     ", 5, '"', " "},
    {" ", 1, '\'', " "},
    {"", 5, '\'', ""},
    {"AB\t ", 4, '\'', "AB\t"},
    {"\t\t", 2, '\'', "\t\t"},
    {"x\xE9\x81", 3, '\'', "x\xE9\x81"},
};

TEST(LabelCell, TrimsTrailingBlanksOnly) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    OptionsGuard guard;
    options.labelPrefix = c.prefix;
    auto cells = ConvertedCells([&](Wk1Output& out) { WriteLabelCell(out, c.text, c.width, CellAddress{1, 3}, options.labelPrefix); });
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells.count({1, 3}), 1u);
    const Wk1Cell& cell = cells.at({1, 3});
    EXPECT_EQ(cell.kind, CellKind::kLabel);
    EXPECT_EQ(cell.format, 0xFF);
    EXPECT_EQ(cell.prefix, c.prefix);
    EXPECT_EQ(cell.text, c.label);
  }
}

// A whole label field, read in words from its line, writes what the label
// of its text writes: fields of 1 to 40 characters anywhere in the line,
// texts of letters among runs of blanks.
TEST(LabelCell, AWholeFieldIsWrittenAsItsText) {
  OptionsGuard guard;
  std::mt19937 random(1993);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  FieldPlan plan;  // large: made once, each field's plan made into it
  for (int i = 0; i < 20000; ++i) {
    const int start = 1 + below(12);
    const int width = 1 + below(40);
    FieldSpec fields[2];
    PlanSecondField(plan, fields, start, width, "L");
    char line[96];
    for (char& c : line) c = below(3) == 0 ? 'x' : ' ';
    // Often blanks from some character to the end of the field.
    if (below(2) == 0) {
      for (int at = start + below(width); at < start + width; ++at) line[at] = ' ';
    }
    const std::string_view text(line + start, static_cast<std::size_t>(width));
    TwoWaysCells cells;
    ConvertLine(cells.whole, plan, line, static_cast<std::size_t>(start + width), 5, 9);
    WriteLabelCell(cells.text, text, fields[1].length, CellAddress{3, 5}, options.labelPrefix);
    ExpectSameCells(cells, std::string(text));
  }
}

TEST(LabelCell, IsWrittenByteForByte) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, [](Wk1Output& out) {
    WriteLabelCell(out, "abc  ", 5, CellAddress{2, 5}, options.labelPrefix);
    WriteLabelCell(out, "", 5, CellAddress{2, 6}, options.labelPrefix);
  });
  EXPECT_WORKSHEET(bytes,
                   "0F 00 0A 00 FF 02 00 05 00 27 61 62 63 00 "
                   "0F 00 07 00 FF 02 00 06 00 27 00");
}

TEST(BlankField, IsMadeOfSpacesOnly) {
  EXPECT_TRUE(IsBlankField(""));
  EXPECT_TRUE(IsBlankField(" "));
  EXPECT_TRUE(IsBlankField("     "));
  EXPECT_FALSE(IsBlankField("\t"));
  EXPECT_FALSE(IsBlankField("  x  "));
  EXPECT_FALSE(IsBlankField("    0"));
  EXPECT_FALSE(IsBlankField(std::string_view("  \0 ", 4)));
}

}  // namespace
