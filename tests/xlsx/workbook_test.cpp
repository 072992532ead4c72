// Workbooks written through the library and read back by three independent
// readers: openpyxl (the stored cells, their number formats and alignment,
// the frozen heading row and the column widths), LibreOffice headless and
// Gnumeric's ssconvert (the cells as each shows them).

#include "support/run.h"
#include "support/spreadsheet_reader.h"
#include "support/workbook_reader.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Written negated into C5 of the sample sheet. Neither it nor the NaN in D5 is stored as a number:
// both read back as the formula =NA().
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Four columns as a conversion writes them: the heading row, then labels of
// each alignment, numbers, dates, times, the error cell, and the values
// that need care.
SampleSheet SalesSheet() {
  // The four widths belong to columns A to D, and true asks for the frozen heading row. Each width
  // reads back larger by 0.7109375, so 12 becomes 12.7109375.
  SampleSheet sheet{"Sales", {12, 10, 13, 13}, true, {}};
  // Columns and rows count from 0, so Number(1, 1, ...) is B2. Rows must not go back up, as a cell
  // above the last row written is refused. Dates are day serials and times are fractions of a day:
  // 36526 is 2000-01-01, and 86399.0 / 86400 is 23:59:59. The literal holding \x01 is split
  // because the b after it would otherwise be read as part of the hex escape, and the string with
  // a zero byte needs its explicit length of 3. A cell changed here must be changed in the
  // expected tables of the tests below too.
  sheet.cells = {
      Text(0, 0, "Name"),
      Text(1, 0, "Amount"),
      Text(2, 0, "Born"),
      Text(3, 0, "At"),
      Text(0, 1, "Smith", '"'),
      Number(1, 1, 0x82, 1234.5),
      Number(2, 1, 0xF2, 36526),
      Number(3, 1, 0xF7, 0.5),
      Text(0, 2, "Ng", '^'),
      Error(1, 2, 0x82),
      Number(2, 2, 0xF3, 25569),
      Number(3, 2, 0xF8, 0.75),
      Text(0, 3, "O'Brien & Co"),
      Number(1, 3, 0xA2, -7.25),
      Number(2, 3, 0xF4, 73050),
      Number(3, 3, 0xF7, 86399.0 / 86400),
      // Cells in any order within their row.
      Number(3, 4, 0x82, std::nan("")),
      Text(0, 4, "M\x81nchen \xF8"),
      Number(1, 4, 0x92, DBL_MAX),
      Number(2, 4, 0x82, -kInfinity),
      Text(0, 5,
           "_x0041_ a\x01"
           "b"),
      Text(1, 5, std::string("z\0z", 3)),
  };
  return sheet;
}

// GoogleTest builds a new fixture for each test, so every test reads a workbook written for it
// alone and none depends on another's file.
class WorkbookReadBack : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no reader is started on a workbook
  // that was not written.
  void SetUp() override {
    ASSERT_TRUE(WriteSampleWorkbook(book, path, {SalesSheet()})) << book.fault.reason;
  }
  TempFolder folder;
  // Its initializer uses the folder, so it must stay declared after it: members are initialized in
  // the order of declaration.
  std::string path = folder / "sales.xlsx";
  Workbook book;
};

TEST_F(WorkbookReadBack, OpenpyxlReadsTheValuesFormatsAlignmentAndFrozenHeadings) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(path, sheets, why)) << why;
  ASSERT_EQ(sheets.size(), 1u);
  const WorkbookSheet& sheet = sheets[0];
  EXPECT_EQ(sheet.name, "Sales");
  // A2 is the first cell that still scrolls, which means that row 1 alone is frozen.
  EXPECT_EQ(sheet.frozen, "A2");
  // The library adds the padding that a width in characters has on screen.
  EXPECT_EQ(sheet.widths, (std::map<std::string, double>{{"A", 12.7109375}, {"B", 10.7109375}, {"C", 13.7109375}, {"D", 13.7109375}}));
  // clang-format off
  const std::map<std::string, WorkbookCell> expected = {
      {"A1", {"s", "Name", "General", "left"}},
      {"B1", {"s", "Amount", "General", "left"}},
      {"C1", {"s", "Born", "General", "left"}},
      {"D1", {"s", "At", "General", "left"}},
      {"A2", {"s", "Smith", "General", "right"}},
      {"B2", {"n", "1234.5", "0.00", "None"}},
      {"C2", {"d", "2000-01-01 00:00:00", "dd-mmm-yy", "None"}},
      {"D2", {"d", "12:00:00", "hh:mm:ss AM/PM", "None"}},
      {"A3", {"s", "Ng", "General", "center"}},
      {"B3", {"f", "=NA()", "0.00", "None"}},
      {"C3", {"d", "1970-01-01 00:00:00", "dd-mmm", "None"}},
      {"D3", {"d", "18:00:00", "hh:mm AM/PM", "None"}},
      {"A4", {"s", "O'Brien & Co", "General", "left"}},
      {"B4", {"n", "-7.25", "$#,##0.00_);($#,##0.00)", "None"}},
      {"C4", {"d", "2099-12-31 00:00:00", "mmm-yy", "None"}},
      {"D4", {"d", "23:59:59", "hh:mm:ss AM/PM", "None"}},
      {"A5", {"s", "M\xC3\xBCnchen \xC2\xB0", "General", "left"}},
      // The largest double steps down to the largest whose 16 digits read back finite.
      {"B5", {"n", "1.797693134862315e+308", "0.00E+00", "None"}},
      {"C5", {"f", "=NA()", "0.00", "None"}},
      {"D5", {"f", "=NA()", "0.00", "None"}},
      // openpyxl shows the escapes as they are stored.
      {"A6", {"s", "_x005F_x0041_ a_x0001_b", "General", "left"}},
      {"B6", {"s", "z_x0000_z", "General", "left"}},
  };
  // clang-format on
  for (const auto& [coordinate, cell] : expected) {
    // Stops at a missing cell by name, since at() on the next line would throw for it.
    ASSERT_TRUE(sheet.cells.count(coordinate)) << coordinate;
    const WorkbookCell& read = sheet.cells.at(coordinate);
    EXPECT_EQ(read.type, cell.type) << coordinate;
    EXPECT_EQ(read.value, cell.value) << coordinate;
    EXPECT_EQ(read.numberFormat, cell.numberFormat) << coordinate;
    EXPECT_EQ(read.alignment, cell.alignment) << coordinate;
  }
  // The loop looks up expected cells only, so an extra cell in the file would show up just here,
  // in the count of 22.
  EXPECT_EQ(sheet.cells.size(), expected.size());
}

TEST_F(WorkbookReadBack, LibreOfficeShowsTheCellsAs123Would) {
  if (!LibreOfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed (Debian: libreoffice-calc-nogui)";
  auto shown = ShownByLibreOffice({path});
  // Guards the index below: one path was handed over, so one grid of rows must come back.
  ASSERT_EQ(shown.size(), 1u);
  // The whole grid is compared, so the last row, which has only two cells, is filled up with empty
  // strings to the four columns.
  EXPECT_EQ(shown[0], (Rows{
                          {"Name", "Amount", "Born", "At"},
                          {"Smith", "1234.50", "01-Jan-00", "12:00:00 PM"},
                          {"Ng", "#N/A", "01-Jan", "06:00 PM"},
                          {"O'Brien & Co", "($7.25)", "Dec-99", "11:59:59 PM"},
                          {"M\xC3\xBCnchen \xC2\xB0", "1.80E+308", "#N/A", "#N/A"},
                          // LibreOffice reads the escapes back as the characters.
                          {"_x0041_ a\x01"
                           "b",
                           std::string("z\0z", 3), "", ""},
                      }));
}

TEST_F(WorkbookReadBack, GnumericShowsTheCellsAs123Would) {
  if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed (Debian: gnumeric)";
  EXPECT_EQ(ReadBackCells(path, CellText::kFormatted), (Rows{
                                                           {"Name", "Amount", "Born", "At"},
                                                           {"Smith", "1234.50", "01-Jan-00", "12:00:00 PM"},
                                                           {"Ng", "#N/A", "01-Jan", "06:00 PM"},
                                                           {"O'Brien & Co", "($7.25)", "Dec-99", "11:59:59 PM"},
                                                           {"M\xC3\xBCnchen \xC2\xB0", "1.80E+308", "#N/A", "#N/A"},
                                                           // Gnumeric shows the escapes as they are stored.
                                                           {"_x005F_x0041_ a_x0001_b", "z_x0000_z", "", ""},
                                                       }));
  // Reads the Smith row again without its formats: the date and the time come back as the plain
  // numbers 36526 and 0.5, which shows that the formatted text above comes from the number format
  // and not from stored text.
  EXPECT_EQ(ReadBackCells(path, CellText::kStored)[1], (std::vector<std::string>{"Smith", "1234.5", "36526", "0.5"}));
}

TEST(WorkbookSheets, EachWorksheetHoldsItsOwnRowsUnderItsName) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  TempFolder folder;
  Workbook book;
  std::vector<SampleSheet> sheets;
  for (const char* name : {"in", "in-2", "in-3"}) {
    SampleSheet sheet{name, {8}, true, {Text(0, 0, "Count")}};
    // The size is taken before this sheet is added, so it is the sheet's index: row 3 holds 30, 31
    // and 32 in the three sheets, and rows that landed in the wrong sheet would be noticed.
    for (int row = 1; row <= 3; ++row) sheet.cells.push_back(Number(0, row, 0x80, row * 10.0 + static_cast<double>(sheets.size())));
    sheets.push_back(sheet);
  }
  ASSERT_TRUE(WriteSampleWorkbook(book, folder / "in.xlsx", sheets)) << book.fault.reason;
  std::vector<WorkbookSheet> read;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", read, why)) << why;
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, sheets[i].name);
    EXPECT_EQ(read[i].frozen, "A2");
    // One heading and three numbers. The count has to come before the lookups below, because
    // operator[] adds a cell that is missing.
    EXPECT_EQ(read[i].cells.size(), 4u);
    EXPECT_EQ(read[i].cells["A1"].value, "Count");
    // A4 is row 3 counted from 0, so the second sheet must give "31.0".
    EXPECT_EQ(read[i].cells["A4"].value, std::to_string(30 + i) + ".0");
  }
}

// A reader that is not installed is passed over instead of skipping the test, so the others still
// check the file. One cell or row per reader is enough here, as the fixture's tests compare the
// same sheet in full without ZIP64.
TEST(WorkbookSheets, AWorkbookWithZip64OpensInEveryReader) {
  TempFolder folder;
  Workbook book;
  const std::string path = folder / "large.xlsx";
  ASSERT_TRUE(WriteSampleWorkbook(book, path, {SalesSheet()}, true)) << book.fault.reason;
  if (OpenpyxlAvailable()) {
    std::vector<WorkbookSheet> sheets;
    std::string why;
    ASSERT_TRUE(ReadWorkbook(path, sheets, why)) << why;
    EXPECT_EQ(sheets.at(0).cells["B2"].value, "1234.5");
  }
  if (LibreOfficeAvailable()) {
    auto shown = ShownByLibreOffice({path});
    // Row 1 is indexed next, so a grid with fewer than two rows has to end the test first.
    ASSERT_GE(shown.at(0).size(), 2u) << "LibreOffice did not open it";
    EXPECT_EQ(shown[0][1], (std::vector<std::string>{"Smith", "1234.50", "01-Jan-00", "12:00:00 PM"}));
  }
  if (SpreadsheetReaderAvailable()) {
    EXPECT_EQ(ReadBackCells(path, CellText::kFormatted).at(1), (std::vector<std::string>{"Smith", "1234.50", "01-Jan-00", "12:00:00 PM"}));
  }
}

}  // namespace
