// A worksheet read back by another program: Gnumeric's ssconvert turns it
// into comma-separated values, once as shown and once as the stored values.

#include "support/run.h"
#include "wk1/sample_worksheet.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kReader = "/usr/bin/ssconvert";

// The cells of a CSV text, row by row (no quoted commas in our samples).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, ',')) {
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
    }
    rows.push_back(cells);
  }
  return rows;
}

// Converts the worksheet with the reader; `raw` asks for the stored values
// instead of the shown ones. Empty when the reader fails.
std::string Convert(const TempFolder& folder, const std::string& worksheet, bool raw) {
  std::string csv = folder / (raw ? "raw.csv" : "shown.csv");
  std::string command = std::string(kReader) + " " +
                        (raw ? "-T Gnumeric_stf:stf_assistant -O format=raw " : "") + "'" +
                        worksheet + "' '" + csv + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !PathExists(csv)) return "";
  return ReadFile(csv);
}

class SpreadsheetReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(kReader)) GTEST_SKIP() << "ssconvert is not installed";
    WrittenBytes(folder, [](Wk1Output& out) { WriteSteps(out, SampleWorksheet()); });
  }
  OptionsGuard guard;
  TempFolder folder;
  std::string worksheetName = folder / "out.wk1";
};

TEST_F(SpreadsheetReader, ReadsTheStoredValues) {
  auto rows = CsvRows(Convert(folder, worksheetName, true));
  using Row = std::vector<std::string>;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{"Name", "Amount", "Born", "At"}));
  EXPECT_EQ(rows[1], (Row{"Smith", "1234.5", "36526", "0.5"}));
  ASSERT_EQ(rows[2].size(), 4u);
  EXPECT_EQ(rows[2][0], "Ng");
  EXPECT_EQ(rows[2][1].substr(0, 1), "#") << "the error cell reads as an error: " << rows[2][1];
  EXPECT_EQ(rows[2][2], "25569");
  EXPECT_EQ(rows[2][3], "0.75");
  ASSERT_EQ(rows[3].size(), 4u);
  EXPECT_EQ(rows[3][0], "O'Brien & Co");
  EXPECT_EQ(rows[3][1], "-7.25");
  EXPECT_EQ(rows[3][2], "2958465");
  EXPECT_NEAR(std::stod(rows[3][3]), 86399.0 / 86400, 1e-15);
}

TEST_F(SpreadsheetReader, ShowsDatesAndTimesAsSuch) {
  auto rows = CsvRows(Convert(folder, worksheetName, false));
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[1].size(), 4u);
  ASSERT_EQ(rows[2].size(), 4u);
  ASSERT_EQ(rows[3].size(), 4u);
  EXPECT_EQ(rows[1][2], "2000/01/01");
  EXPECT_EQ(rows[2][2], "1970/01/01");
  EXPECT_EQ(rows[3][2], "9999/12/31");
  EXPECT_EQ(rows[1][3], "12:00:00");
  EXPECT_EQ(rows[3][3], "23:59:59");
  EXPECT_EQ(rows[2][1], "#VALUE!");
}

}  // namespace
