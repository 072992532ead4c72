// A row of WK1 cell records as a line of comma-separated text: a field for
// every column in column order, whatever order the records came in, empty
// where no cell is and for the error cell.

#include "csv/rows.h"

#include "wk1/cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The records of one row, as the conversion writes them.
struct Row {
  std::vector<Octet> bytes = std::vector<Octet>(4096);
  CellBuffer cells{bytes.data(), 0, bytes.size()};

  Row& Label(std::int16_t column, std::string_view text, char prefix = '\'') {
    WriteLabelRecord(cells, CellAddress{column, 7}, prefix, text);
    return *this;
  }
  Row& Number(std::int16_t column, std::uint8_t format, double value) {
    WriteNumberRecord(cells, CellAddress{column, 7}, format, value);
    return *this;
  }
  Row& Error(std::int16_t column, std::uint8_t format) {
    WriteErrorRecord(cells, CellAddress{column, 7}, format);
    return *this;
  }
};

std::string Line(const Row& row, int columns, LabelEncoding encoding = LabelEncoding::kCodePage850) {
  std::string text(4096, '\0');
  std::vector<const Octet*> slots(static_cast<std::size_t>(columns), nullptr);
  char* end = PutCsvLine(text.data(), row.cells.bytes, row.cells.used, columns, slots.data(), encoding);
  for (const Octet* slot : slots) EXPECT_EQ(slot, nullptr);
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

TEST(CsvLines, HoldAFieldForEveryColumnInColumnOrder) {
  EXPECT_EQ(Line(Row().Label(0, "Smith").Number(1, 0x82, 1234.5).Number(3, 0xF2, 36526), 5),
            "Smith,1234.5,,2000-01-01,\n");
  // The layout's order field put the records in another order.
  EXPECT_EQ(Line(Row().Number(3, 0xF7, 0.5).Label(1, "O\"Brien").Number(0, 0xF2, 60), 4),
            "1900-02-29,\"O\"\"Brien\",,12:00:00\n");
  EXPECT_EQ(Line(Row(), 3), ",,\n");
  EXPECT_EQ(Line(Row(), 1), "\n");
}

TEST(CsvLines, LeaveTheErrorCellEmpty) {
  EXPECT_EQ(Line(Row().Label(0, "a").Error(1, 0x82).Number(2, 0x80, 3), 3), "a,,3\n");
  EXPECT_EQ(Line(Row().Error(2, 0xF2).Label(0, "b"), 3), "b,,\n");
}

TEST(CsvLines, ReadLabelsAsTheRunReadsThem) {
  EXPECT_EQ(Line(Row().Label(0, "M\x81nchen"), 1), "M\xC3\xBCnchen\n");
  EXPECT_EQ(Line(Row().Label(0, "M\xC3\xBCnchen"), 1, LabelEncoding::kUtf8), "M\xC3\xBCnchen\n");
}

}  // namespace
