// The records around the cells: BOF, RANGE, the cell pointer index, the
// column widths, the settings block, the heading row and EOF.

#include "wk1/prologue.h"

#include "support/run.h"
#include "support/wk1_reader.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the records that surround the cells, partly as literal hex and partly by parsing the
// output and looking at single fields. Every test sends one or more writers through WrittenBytes
// and compares what reached the file. Row and column counts go in, while the records hold the last
// index, so most range expectations are one less than the argument. The settings block has its own
// fixture, which writes the block once before each test and lets the tests look records up by
// opcode.
const std::string kEmptyRange = HexBytes("FF FF 00 00 FF FF 00 00");

// Each empty range is eight bytes, the words FFFF, 0, FFFF, 0, so a count of 3 gives 24 bytes.
std::string EmptyRanges(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += kEmptyRange;
  return bytes;
}

// Turns a string into the element type of a parsed body so the two compare directly; bytes above
// 127 keep their value even where char is signed.
std::vector<std::uint8_t> Body(const std::string& bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Reads a word low byte first: 00 20 gives 8192. The checked at() makes a body that is too short
// throw instead of being read past its end.
std::uint16_t WordAt(const std::vector<std::uint8_t>& body, std::size_t at) {
  return static_cast<std::uint16_t>(body.at(at) | (body.at(at + 1) << 8));
}

TEST(Prologue, BeginsWithBofRangeAndCellIndex) {
  OptionsGuard guard;
  TempFolder folder;
  // Headings on, 3 input rows and 2 included fields.
  std::string bytes = WrittenBytes(folder, [](Wk1Output& out) {
    WriteBof(out);
    // Four rows are the heading and three input rows, so the last row is 3; two columns make the
    // last column 1. The index then holds six bytes per column (column, first row, last row), 12
    // in all.
    WriteRange(out, 4, 2);
    WriteCellIndex(out, 4, 2);
  });
  EXPECT_WORKSHEET(bytes,
                   "00 00 02 00 06 04 "
                   "06 00 08 00 00 00 00 00 01 00 03 00 "
                   "96 00 0C 00 00 00 00 00 03 00 01 00 00 00 03 00");
}

// The last row is the count less one, so zero rows wrap to FFFF in both records, while the single
// column still gets its index entry.
TEST(Prologue, NoRowsGiveLastRowFFFF) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, [](Wk1Output& out) {
    WriteRange(out, 0, 1);
    WriteCellIndex(out, 0, 1);
  });
  EXPECT_WORKSHEET(bytes,
                   "06 00 08 00 00 00 00 00 00 00 FF FF "
                   "96 00 06 00 00 00 00 00 FF FF");
}

// 256 columns of six bytes make a body of 1536, a length that needs both bytes of the frame's
// length word. Row 8192 is the last of 8193, counted from zero.
TEST(Prologue, CellIndexCoversTheLargestWorksheet) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, [](Wk1Output& out) {
    WriteRange(out, 8193, 256);
    WriteCellIndex(out, 8193, 256);
  });
  auto records = ParseWk1(bytes);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  const auto& range = (*records)[0].body;
  EXPECT_EQ(WordAt(range, 4), 255);
  EXPECT_EQ(WordAt(range, 6), 8192);
  const auto& index = (*records)[1].body;
  ASSERT_EQ(index.size(), 256u * 6);
  for (std::size_t c = 0; c < 256; ++c) {
    EXPECT_EQ(WordAt(index, c * 6), c);
    EXPECT_EQ(WordAt(index, c * 6 + 2), 0);
    EXPECT_EQ(WordAt(index, c * 6 + 4), 8192);
  }
}

TEST(Prologue, EofIsFourBytes) {
  OptionsGuard guard;
  TempFolder folder;
  EXPECT_WORKSHEET(WrittenBytes(folder, WriteEof), "01 00 00 00");
}

// One included field and the width expected for it. The cases show the larger of field length and
// label length plus 2, so a 22-letter label gives 24; the short date and time fields get 13, and
// 240 is the ceiling, reached by lengths 238, 239 and 240 alike.
struct WidthCase {
  const char* name;
  FieldSpec field;
  int width;
};

class ColumnWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidth, FitsContentsAndLabelUpTo240) {
  OptionsGuard guard;
  TempFolder folder;
  FieldSpec field = GetParam().field;
  FileTotals totals;
  // The writer gets a pointer to a single field, so the count must be 1 to match.
  totals.fieldCount = 1;
  std::string bytes =
      WrittenBytes(folder, [&](Wk1Output& out) { WriteColumnWidths(out, &field, totals); });
  // The frame announces three body bytes: the column as a word, low byte first, and the width in
  // one byte, which 240 still fits.
  std::string expected = HexBytes("08 00 03 00");
  expected += static_cast<char>(field.column & 0xFF);
  expected += static_cast<char>(field.column >> 8);
  expected += static_cast<char>(GetParam().width);
  EXPECT_EQ(bytes, expected) << FirstDifference(expected, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnWidth,
    ::testing::Values(WidthCase{"Text", Field("Name", 10, "L", 0), 12},
                      WidthCase{"Date", Field("Date", 6, "Dddmmyy", 3), 13},
                      WidthCase{"LowerCaseTime", Field("At", 4, "thhmm", 1), 13},
                      WidthCase{"DateWithLongLabel",
                                Field("Date of the last visit", 6, "Dddmmyy", 1), 24},
                      WidthCase{"LongLabel", Field("Sixteen letters.", 5, "L", 2), 18},
                      WidthCase{"Number", Field("N", 7, "N2", 255), 9},
                      WidthCase{"Length238", Field("x", 238, "L", 0), 240},
                      WidthCase{"Length239", Field("x", 239, "L", 0), 240},
                      WidthCase{"Length240", Field("x", 240, "N0", 0), 240}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// Records come out in the order of the array, not of the columns: column 1 with width 3 + 2 = 5
// precedes column 0 with 1 + 2 = 3. The excluded field leaves no record, yet it counts in
// fieldCount.
TEST(ColumnWidths, FollowLayoutOrderAndSkipExcludedFields) {
  OptionsGuard guard;
  TempFolder folder;
  FieldSpec fields[] = {Field("B", 3, "L", 1), Field("Skipped", 50, "L", 0, 0),
                        Field("A", 1, "N0", 0)};
  FileTotals totals;
  totals.fieldCount = 3;
  std::string bytes =
      WrittenBytes(folder, [&](Wk1Output& out) { WriteColumnWidths(out, fields, totals); });
  EXPECT_WORKSHEET(bytes, "08 00 03 00 01 00 05 08 00 03 00 00 00 03");
}

// As with the widths, layout order decides: column 1 is written before column 0, both in row 0.
TEST(TitleRow, OneLabelPerIncludedFieldInRowZero) {
  OptionsGuard guard;
  options.labelPrefix = '^';
  TempFolder folder;
  FieldSpec fields[] = {Field("Name", 10, "L", 1), Field("Skipped", 5, "L", 0, 0),
                        Field("Born  ", 6, "Dddmmyy", 0)};
  FileTotals totals;
  totals.fieldCount = 3;
  std::string bytes =
      WrittenBytes(folder, [&](Wk1Output& out) { WriteTitleRow(out, fields, totals); });
  // Trailing blanks of a label are dropped; the prefix follows the option.
  EXPECT_WORKSHEET(bytes,
                   "0F 00 0B 00 FF 01 00 00 00 5E 4E 61 6D 65 00 "
                   "0F 00 0B 00 FF 00 00 00 00 5E 42 6F 72 6E 00");
}

// The settings records by opcode and body length, in file order.
struct SettingsEntry {
  std::uint16_t opcode;
  // Length of the body alone; the four bytes of opcode and length come on top.
  std::size_t length;
};

// clang-format off
constexpr SettingsEntry kSettingsLayout[] = {
    {0x2F, 1},  {0x02, 1},  {0x03, 1},  {0x04, 1},  {0x05, 1},   {0x07, 32},  {0x64, 32},
    {0x18, 25}, {0x19, 25}, {0x1A, 8},  {0x30, 1},  {0x1C, 8},   {0x1B, 8},   {0x1D, 9},
    {0x23, 9},  {0x67, 25}, {0x69, 40}, {0x20, 16}, {0x66, 16},  {0x24, 1},   {0x25, 242},
    {0x26, 242}, {0x27, 40}, {0x28, 10}, {0x29, 1}, {0x2A, 16},  {0x2D, 439},
};
// clang-format on

class SettingsBlock : public ::testing::Test {
 protected:
  // Keeps the block in memory both raw and parsed, so the folder can be local. A failed assertion
  // here makes GoogleTest skip the test body, which therefore never sees unparsed records.
  void SetUp() override {
    TempFolder folder;
    bytes = WrittenBytes(folder, WriteSettingsBlock);
    auto parsed = ParseWk1(bytes);
    ASSERT_TRUE(parsed);
    records = *parsed;
  }

  // Returns the first match, which is enough because no opcode occurs twice in kSettingsLayout.
  // The reference points into records and holds as long as that vector is left alone.
  const std::vector<std::uint8_t>& BodyOf(std::uint16_t opcode) {
    for (const auto& record : records)
      if (record.opcode == opcode) return record.body;
    ADD_FAILURE() << "no record " << opcode;
    // Static, so that the reference returned after a miss stays valid; the caller then compares
    // against an empty body and the test goes on.
    static const std::vector<std::uint8_t> none;
    return none;
  }

  // A member rather than a local, so that it spans both SetUp and the test body.
  OptionsGuard guard;
  std::string bytes;
  std::vector<Wk1Record> records;
};

// The bodies add up to 1250 bytes and 27 frames of four bytes add 108, which gives 1358.
TEST_F(SettingsBlock, Holds27RecordsIn1358Bytes) {
  EXPECT_EQ(bytes.size(), 1358u);
  // Fatal on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(records.size(), std::size(kSettingsLayout));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].opcode, kSettingsLayout[i].opcode) << "record " << i;
    EXPECT_EQ(records[i].body.size(), kSettingsLayout[i].length) << DescribeRecord(records[i]);
  }
}

TEST_F(SettingsBlock, SingleByteSettings) {
  // clang-format off
  const std::pair<std::uint16_t, std::uint8_t> settings[] = {
      {0x2F, 0x01}, {0x02, 0xFF}, {0x03, 0x00}, {0x04, 0x00}, {0x05, 0xFF},
      {0x30, 0x00}, {0x24, 0x00}, {0x29, '\''}};
  // clang-format on
  for (auto [opcode, value] : settings) EXPECT_EQ(BodyOf(opcode), Body(std::string(1, value)));
}

TEST_F(SettingsBlock, WindowDescribesOneWindowOnA1) {
  const auto& body = BodyOf(0x07);
  ASSERT_EQ(body.size(), 32u);
  EXPECT_EQ(WordAt(body, 0), 0);
  EXPECT_EQ(WordAt(body, 2), 0);
  EXPECT_EQ(body[4], 0x71);
  EXPECT_EQ(body[5], 0x00);
  // Two words, two single bytes and these 13 words from offset 6 fill the 32 bytes exactly.
  const std::uint16_t words[] = {9, 8, 20, 0, 0, 0, 0, 0, 0, 4, 4, 72, 0};
  for (std::size_t i = 0; i < std::size(words); ++i)
    EXPECT_EQ(WordAt(body, 6 + 2 * i), words[i]) << "offset " << 6 + 2 * i;
}

TEST_F(SettingsBlock, RangesAndPrintSetup) {
  // Here the zero byte stands before the three ranges, in the next record after them. Both bodies
  // are 25 bytes long, so the length table alone could not tell them apart.
  EXPECT_EQ(BodyOf(0x18), Body('\0' + EmptyRanges(3)));
  EXPECT_EQ(BodyOf(0x19), Body(EmptyRanges(3) + '\0'));
  EXPECT_EQ(BodyOf(0x1A), Body(EmptyRanges(1)));
  EXPECT_EQ(BodyOf(0x1D), Body(EmptyRanges(1) + '\0'));
  EXPECT_EQ(BodyOf(0x23), Body(EmptyRanges(1) + '\0'));
  EXPECT_EQ(BodyOf(0x67), Body(EmptyRanges(3) + '\0'));
  EXPECT_EQ(BodyOf(0x69), Body(EmptyRanges(5)));
  EXPECT_EQ(BodyOf(0x2A), Body(EmptyRanges(2)));
  EXPECT_EQ(BodyOf(0x64), Body(std::string(32, '\0')));
  EXPECT_EQ(BodyOf(0x25), Body(std::string(242, '\0')));
  EXPECT_EQ(BodyOf(0x26), Body(std::string(242, '\0')));
  EXPECT_EQ(BodyOf(0x27), Body('\0' + std::string(39, ' ')));
  EXPECT_EQ(BodyOf(0x28), Body(HexBytes("04 00 4C 00 42 00 00 00 02 00")));
}

TEST_F(SettingsBlock, GraphIsEmpty) {
  const auto& body = BodyOf(0x2D);
  ASSERT_EQ(body.size(), 439u);
  // Thirteen ranges take 104 bytes; with 9, 320 and 6 more that makes 439.
  std::string expected = EmptyRanges(13) + HexBytes("04 00 00 03 03 03 03 03 03") +
                         std::string(320, '\0') + HexBytes("71 71 01 00 00 00");
  EXPECT_EQ(body, Body(expected));
}

// SetUp has already written the block under the earlier options, so the second writing is compared
// with that one. A block that followed labelPrefix would differ in record 0x29, which holds an
// apostrophe.
TEST_F(SettingsBlock, DoesNotDependOnTheRun) {
  options.labelPrefix = '"';
  options.numberFormat = 0x20;
  options.titles = 0;
  TempFolder folder;
  EXPECT_EQ(WrittenBytes(folder, WriteSettingsBlock), bytes);
}

}  // namespace
