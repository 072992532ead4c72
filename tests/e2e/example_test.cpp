// The shipped example converted by the real binary and read back by an
// independent spreadsheet reader, Gnumeric's ssconvert.

#include "support/run.h"
#include "support/spreadsheet_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(Example, ReadsBackWithTheExpectedValues) {
  if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  // A name that begins with a slash would be read as a switch, so the
  // example is converted in a folder of its own, by relative names.
  TempFolder folder;
  WriteFile(folder / "sales.txt", ReadFile(SourcePath("examples/sales.txt")));
  WriteFile(folder / "sales.lay", ReadFile(SourcePath("examples/sales.lay")));
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/v-"}, folder.path());
  ASSERT_EQ(result.exitCode, 0);
  auto rows = ReadBackCells(folder / "sales.WK1", CellText::kShown);

  // Labels as text, numbers as values; dates and times as the reader shows
  // them; the invalid quantity as an error, the blank fields empty.
  const std::vector<std::vector<std::string>> expected = {
      {"OrderNo", "Customer", "Qty", "Price", "Discount", "Ordered", "Shipped", "Time", "Pickup"},
      {"100001", "Acme Hardware", "12", "19.99", "0.1", "2025/01/03", "2025/01/01", "08:15:00", "09:30:00"},
      {"100002", "Baker & Sons", "3", "450.5", "", "2025/02/14", "2025/02/01", "13:05:59", "13:45:00"},
      {"100003", "Chen Imports", "120", "2.5", "0.05", "2025/02/28", "2025/03/01", "17:30:00", "12:00:00"},
      {"100004", "Dupont SARL", "#VALUE!", "100", "0", "2024/12/31", "2025/01/01", "23:59:59", "00:15:00"},
      {"100005", "Eriksen AB", "7", "1234.56", "0.2", "2024/02/29", "2024/03/01", "00:00:00", "19:00:00"},
      {"100006", "Fuentes y Cia", "42", "9.99", "0.15", "2025/03/01", "", "06:45:10", "11:59:00"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  const std::vector<bool> numeric = {true, false, true, true, true, false, false, false, false};
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(rows[r].size(), expected[r].size()) << "row " << r;
    for (std::size_t c = 0; c < expected[r].size(); ++c) {
      const std::string& want = expected[r][c];
      const std::string& got = rows[r][c];
      bool isNumber = r > 0 && numeric[c] && !want.empty() && want[0] != '#';
      if (isNumber) {
        EXPECT_DOUBLE_EQ(std::strtod(got.c_str(), nullptr), std::strtod(want.c_str(), nullptr))
            << "row " << r << " column " << c;
      } else {
        EXPECT_EQ(got, want) << "row " << r << " column " << c;
      }
    }
  }
}

}  // namespace
