// A worksheet read back by another program: Gnumeric's ssconvert turns it
// into comma-separated values, once as shown and once as the stored values.

#include "support/run.h"
#include "support/spreadsheet_reader.h"
#include "wk1/sample_worksheet.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts from a newly written out.wk1 holding the steps of SampleWorksheet, has it
// converted, and compares the rows in sheet order, headings first. The excluded Skipped field gets
// no column, so Born and At are at indexes 2 and 3.
class SpreadsheetReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so no worksheet is written and the test body does not run.
    if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed";
    WrittenBytes(folder, [](Wk1Output& out) { WriteSteps(out, SampleWorksheet()); });
  }
  OptionsGuard guard;
  TempFolder folder;
  // Declared after folder, which its initialiser uses; the name must match the one WrittenBytes
  // writes.
  std::string worksheetName = folder / "out.wk1";
};

TEST_F(SpreadsheetReader, ReadsTheStoredValues) {
  auto rows = ReadBackCells(worksheetName, CellText::kStored);
  using Row = std::vector<std::string>;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{"Name", "Amount", "Born", "At"}));
  EXPECT_EQ(rows[1], (Row{"Smith", "1234.5", "36526", "0.5"}));
  // Stops the test before a short row is indexed out of range.
  ASSERT_EQ(rows[2].size(), 4u);
  EXPECT_EQ(rows[2][0], "Ng");
  EXPECT_EQ(rows[2][1].substr(0, 1), "#") << "the error cell reads as an error: " << rows[2][1];
  EXPECT_EQ(rows[2][2], "25569");
  EXPECT_EQ(rows[2][3], "0.75");
  ASSERT_EQ(rows[3].size(), 4u);
  EXPECT_EQ(rows[3][0], "O'Brien & Co");
  EXPECT_EQ(rows[3][1], "-7.25");
  EXPECT_EQ(rows[3][2], "2958465");
  // 86399/86400 has no finite decimal form, so the text read back may be rounded.
  EXPECT_NEAR(std::stod(rows[3][3]), 86399.0 / 86400, 1e-15);
}

TEST_F(SpreadsheetReader, ShowsDatesAndTimesAsSuch) {
  auto rows = ReadBackCells(worksheetName, CellText::kShown);
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[1].size(), 4u);
  ASSERT_EQ(rows[2].size(), 4u);
  ASSERT_EQ(rows[3].size(), 4u);
  // Serial 36526 counts days, and 25569 below is 10957 days earlier.
  EXPECT_EQ(rows[1][2], "2000/01/01");
  EXPECT_EQ(rows[2][2], "1970/01/01");
  EXPECT_EQ(rows[3][2], "9999/12/31");
  EXPECT_EQ(rows[1][3], "12:00:00");
  EXPECT_EQ(rows[3][3], "23:59:59");
  EXPECT_EQ(rows[2][1], "#VALUE!");
}

}  // namespace
