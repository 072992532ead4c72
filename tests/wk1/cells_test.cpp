// The cell records, byte for byte as they reach the file.

#include "wk1/cells.h"

#include "support/run.h"
#include "support/wk1_reader.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Pins the exact bytes of label, number and error cells. A table pairs a writer call with the hex
// text it must produce, and one parameterized test writes each entry to a temporary folder and
// compares. A second test writes three cells in a row and reads them back through the parser. Each
// expected text starts with a two-byte opcode and a two-byte body length, low byte first, followed
// by the format byte, the column and the row.
struct CellCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of letters
  // and digits.
  const char* name;
  std::function<void(Wk1Output&)> write;
  // Hex text of the whole output, frame included. In ErrorCell the length 11 00 counts 17 body
  // bytes: one of format, four of address, eight of value (positive infinity) and the closing 02
  // 00 20 03.
  const char* bytes;
};

class CellRecords : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellRecords, AreWrittenByteForByte) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, GetParam().write);
  EXPECT_WORKSHEET(bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellRecords,
    ::testing::Values(
        CellCase{"ErrorCell", [](Wk1Output& out) { WriteErrorRecord(out, CellAddress{2, 5}, 0x82); },
                 "10 00 11 00 82 02 00 05 00 00 00 00 00 00 00 F0 7F 02 00 20 03"},
        CellCase{"LeftLabel", [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{2, 5}, '\'', "abc"); },
                 "0F 00 0A 00 FF 02 00 05 00 27 61 62 63 00"},
        CellCase{"EmptyCentredLabel", [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{0, 0}, '^', ""); },
                 "0F 00 07 00 FF 00 00 00 00 5E 00"},
        // Text bytes go out unchanged, codes above 127 included.
        CellCase{"RightLabelHighBytes",
                 [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{0x0102, 0x1FFF}, '"', "\x81\xE9 x"); },
                 "0F 00 0B 00 FF 02 01 FF 1F 22 81 E9 20 78 00"},
        CellCase{"Number", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{0, 1}, 0x82, 1.5); },
                 "0E 00 0D 00 82 00 00 01 00 00 00 00 00 00 00 F8 3F"},
        CellCase{"NegativeNumber", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{255, 8191}, 0xA2, -2.0); },
                 "0E 00 0D 00 A2 FF 00 FF 1F 00 00 00 00 00 00 00 C0"},
        CellCase{"DateSerial", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{3, 2}, 0xF2, 36526); },
                 "0E 00 0D 00 F2 03 00 02 00 00 00 00 00 C0 D5 E1 40"},
        CellCase{"Infinity",
                 [](Wk1Output& out) {
                   // An infinity passed as a number stays a number record with opcode 0E and keeps
                   // its sign: the top bytes are F0 FF here, against F0 7F in ErrorCell.
                   WriteNumberRecord(out, CellAddress{1, 1}, 0x80, -std::numeric_limits<double>::infinity());
                 },
                 "0E 00 0D 00 80 01 00 01 00 00 00 00 00 00 00 F0 FF"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(CellRecords, FollowEachOtherWithoutGaps) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, [](Wk1Output& out) {
    WriteLabelRecord(out, CellAddress{0, 0}, '\'', "Name");
    WriteNumberRecord(out, CellAddress{1, 0}, 0x80, 42);
    WriteErrorRecord(out, CellAddress{2, 0}, 0xF7);
  });
  // The records take 15, 17 and 21 bytes. A stored length that disagreed with its body would
  // misplace the start of the next record.
  auto records = ParseWk1(bytes);
  ASSERT_TRUE(records);
  auto cells = Wk1Cells(*records);
  ASSERT_EQ(cells.size(), 3u);
  const Wk1Cell& label = cells[{0, 0}];
  const Wk1Cell& number = cells[{1, 0}];
  const Wk1Cell& error = cells[{2, 0}];
  EXPECT_EQ(label.text, "Name");
  EXPECT_EQ(number.value, 42);
  EXPECT_EQ(error.kind, CellKind::kError);
  EXPECT_EQ(error.format, 0xF7);
  EXPECT_TRUE(std::isinf(error.value));
}

}  // namespace
