// The writer's check: a layout is read back by kolverta's own layout reader,
// which must accept it and read every line as written; its refusal comes
// back with the reader's own report and the line it names.

#include "layout_tool/layout_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last member is 1 for each line made here, so the record number 2 expected of some refusals
// comes from the place in the text, not from this value.
LayoutLine Line(const std::string& label, long width, const std::string& descriptor, bool include = true) {
  return LayoutLine{label, width, descriptor, include, 1};
}

TEST(LayoutWriter, WritesALineAField) {
  std::vector<LayoutLine> lines = {Line("NAME", 10, "L"), Line("FILLER", 2, "L", false), Line("AMT", 7, "N2")};
  EXPECT_EQ(LayoutText(lines), "NAME,10,L,Y\nFILLER,2,L,N\nAMT,7,N2,Y\n");
}

TEST(LayoutWriter, AcceptsWhatTheReaderReadsAsWritten) {
  // The literal is in two pieces because a hex escape takes in every hex digit that follows:
  // joined up, the b would become part of \xE9. Lower case and bytes above 7F have to come back
  // unchanged.
  std::vector<LayoutLine> lines = {Line("caseid", 12, "L"), Line("B\xE9"
                                                                 "b\xA0",
                                                                 3, "N0"),
                                   Line("x", 240, "N15")};
  // Width 240 and 15 decimals are the largest accepted; the refusals below use 241 and N16.
  LayoutCheck check = CheckLayout(LayoutText(lines), lines);
  EXPECT_TRUE(check.accepted) << check.message;
}

// record is the layout line at fault, counted from 1, or 0 when the report is about the layout as
// a whole.
struct RefusalCase {
  const char* name;
  std::vector<LayoutLine> lines;
  long record;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

// 134 lines of 240 make 32160 characters, just past the limit of 32000, while 133 would make 31920
// and fit.
std::vector<LayoutLine> Wide(int count) {
  return std::vector<LayoutLine>(static_cast<std::size_t>(count), Line("W", 240, "L"));
}

class LayoutRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LayoutRefusal, IsToldWithTheReadersReport) {
  const RefusalCase& c = GetParam();
  // The same lines serve as the text and as what it should read back as. A refusal thus comes
  // either from the reader, or from the comparison when the reader accepts a line but changes it,
  // as with a label of 30 characters. A comma in a label shifts the values: A,B,1,L,Y has L where
  // Y or N belongs.
  LayoutCheck check = CheckLayout(LayoutText(c.lines), c.lines);
  EXPECT_FALSE(check.accepted);
  EXPECT_EQ(check.record, c.record);
  EXPECT_EQ(check.message, c.message);
  // The next check starts afresh.
  std::vector<LayoutLine> good = {Line("A", 1, "L")};
  EXPECT_TRUE(CheckLayout(LayoutText(good), good).accepted);
}

// clang-format off
const RefusalCase kRefusals[] = {
    {"RecordTooLong", Wide(134), 0, "Layout file syntax error: Maximum record length of 32000 exceeded"},
    {"NothingIncluded", {Line("A", 1, "L", false)}, 0, "Layout file syntax error: No fields specified to include in target WK1 file"},
    {"WidthOutOfRange", {Line("A", 1, "L"), Line("B", 241, "L")}, 2, "File layout syntax error: Invalid field length or format descriptor in record 2"},
    {"DecimalsOutOfRange", {Line("A", 3, "N16")}, 1, "File layout syntax error: Number of decimal places specified outside allowed range [0..15] in record 1"},
    {"LabelCutByTheReader", {Line("A", 1, "L"), Line(std::string(30, 'x'), 1, "L")}, 2, "the layout line 2 reads back otherwise than it is written"},
    {"CommaInALabel", {Line("A,B", 1, "L")}, 1, "File layout syntax error: Include field value not 'Y' or 'N' in record 1"},
    {"ControlCharacterInALabel", {Line("A\rB", 1, "L")}, 1, "the layout line 1 reads back otherwise than it is written"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LayoutRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The number is the one right after "in record", whatever follows it: the order value 5 is passed
// over for 3. Without those words, or without digits after them, the result is 0, so 32000 is not
// taken for a record.
TEST(LayoutWriter, FindsTheRecordAReportNames) {
  EXPECT_EQ(RecordOfReport("File layout syntax error: Cannot find field label in record 7"), 7);
  EXPECT_EQ(RecordOfReport("Layout file syntax error: Order field value 5 in record 3 exceeds # of fields in file"), 3);
  EXPECT_EQ(RecordOfReport("Layout file syntax error: Maximum record length of 32000 exceeded"), 0);
  EXPECT_EQ(RecordOfReport("in record "), 0);
}

}  // namespace
