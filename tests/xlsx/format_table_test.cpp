// The number formats of the workbook as each reader shows them: the text
// 1-2-3 shows for a WK1 cell, and what openpyxl, LibreOffice and Gnumeric
// show for its twin in the workbook (Gnumeric writes a minus sign as U+2212,
// and a format's "_)" as the blank it stands for). The error cell shows #N/A
// in every format.

#include "support/run.h"
#include "support/spreadsheet_reader.h"
#include "support/workbook_reader.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kTimeOfDay = (14 * 3600 + 5 * 60 + 59) / 86400.0;  // 14:05:59
constexpr double kEarlyTime = (2 * 3600 + 5 * 60 + 59) / 86400.0;   // 02:05:59
constexpr double kLastDay93 = 34334;                                // 31 December 1993

struct ShownCase {
  std::uint8_t format;
  double value;
  std::string numberFormat;  // as openpyxl reads it
  std::string lotus;         // as 1-2-3 shows the WK1 cell
  std::string libreOffice;
  std::string gnumeric;
};

// clang-format off
const std::vector<ShownCase> kShown = {
    {0x82, 1234.5,      "0.00",                    "1234.50",     "1234.50",     "1234.50"},
    {0x82, -1234.5,     "0.00",                    "-1234.50",    "-1234.50",    "\u22121234.50"},
    {0x80, 1234.5,      "0",                       "1235",        "1235",        "1235"},
    {0x92, 1234.5,      "0.00E+00",                "1.23E+03",    "1.23E+03",    "1.23E+03"},
    {0xA2, 1234.5,      "$#,##0.00_);($#,##0.00)", "$1,234.50",   "$1,234.50 ",  "$1,234.50 "},
    {0xA2, -1234.5,     "$#,##0.00_);($#,##0.00)", "($1,234.50)", "($1,234.50)", "($1,234.50)"},
    {0xA0, 1234.5,      "$#,##0_);($#,##0)",       "$1,235",      "$1,235 ",     "$1,235 "},
    {0xB2, 0.12345,     "0.00%",                   "12.35%",      "12.35%",      "12.35%"},
    {0xB0, 0.12345,     "0%",                      "12%",         "12%",         "12%"},
    {0xC2, 1234.5,      "#,##0.00_);(#,##0.00)",   "1,234.50",    "1,234.50 ",   "1,234.50 "},
    {0xC2, -1234.5,     "#,##0.00_);(#,##0.00)",   "(1,234.50)",  "(1,234.50)",  "(1,234.50)"},
    {0xF2, kLastDay93,  "dd-mmm-yy",               "31-Dec-93",   "31-Dec-93",   "31-Dec-93"},
    {0xF3, kLastDay93,  "dd-mmm",                  "31-Dec",      "31-Dec",      "31-Dec"},
    {0xF4, kLastDay93,  "mmm-yy",                  "Dec-93",      "Dec-93",      "Dec-93"},
    {0xF7, kTimeOfDay,  "hh:mm:ss AM/PM",          "02:05:59 PM", "02:05:59 PM", "02:05:59 PM"},
    {0xF8, kTimeOfDay,  "hh:mm AM/PM",             "02:05 PM",    "02:05 PM",    "02:05 PM"},
    {0xF7, kEarlyTime,  "hh:mm:ss AM/PM",          "02:05:59 AM", "02:05:59 AM", "02:05:59 AM"},
    // 29 February 1900, which the 1900 date system counts: LibreOffice,
    // counting from 30 December 1899, shows the day before, as it does
    // for every serial before 61; Gnumeric shows nothing.
    {0xF2, 60,          "dd-mmm-yy",               "29-Feb-00",   "28-Feb-00",   ""},
    {0xF2, 61,          "dd-mmm-yy",               "01-Mar-00",   "01-Mar-00",   "01-Mar-00"},
};
// clang-format on

class FormatTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SampleSheet sheet{"Formats", {}, false, {}};
    for (std::size_t i = 0; i < kShown.size(); ++i) {
      const auto row = static_cast<std::int64_t>(i);
      sheet.cells.push_back(Number(0, row, kShown[i].format, kShown[i].value));
      sheet.cells.push_back(Error(1, row, kShown[i].format));
    }
    ASSERT_TRUE(WriteSampleWorkbook(book, path, {sheet})) << book.fault.reason;
  }
  TempFolder folder;
  std::string path = folder / "formats.xlsx";
  Workbook book;
};

TEST_F(FormatTable, OpenpyxlReadsTheNumberFormats) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(path, sheets, why)) << why;
  ASSERT_EQ(sheets.size(), 1u);
  for (std::size_t i = 0; i < kShown.size(); ++i) {
    const std::string row = std::to_string(i + 1);
    ASSERT_TRUE(sheets[0].cells.count("A" + row) && sheets[0].cells.count("B" + row)) << row;
    EXPECT_EQ(sheets[0].cells["A" + row].numberFormat, kShown[i].numberFormat) << row;
    EXPECT_EQ(sheets[0].cells["B" + row].numberFormat, kShown[i].numberFormat) << row;
    EXPECT_EQ(sheets[0].cells["B" + row].value, "=NA()") << row;
  }
}

TEST_F(FormatTable, LibreOfficeShowsEachFormat) {
  if (!LibreOfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed (Debian: libreoffice-calc-nogui)";
  auto shown = ShownByLibreOffice({path});
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].size(), kShown.size());
  for (std::size_t i = 0; i < kShown.size(); ++i) {
    EXPECT_EQ(shown[0][i], (std::vector<std::string>{kShown[i].libreOffice, "#N/A"})) << "1-2-3 shows " << kShown[i].lotus;
  }
}

TEST_F(FormatTable, GnumericShowsEachFormat) {
  if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed (Debian: gnumeric)";
  auto shown = ReadBackCells(path, CellText::kFormatted);
  ASSERT_EQ(shown.size(), kShown.size());
  for (std::size_t i = 0; i < kShown.size(); ++i) {
    EXPECT_EQ(shown[i], (std::vector<std::string>{kShown[i].gnumeric, "#N/A"})) << "1-2-3 shows " << kShown[i].lotus;
  }
}

}  // namespace
