// The worksheet of a whole run: read back by Gnumeric's ssconvert, and
// removed when the file system refuses part of it.

#include "support/run.h"
#include "support/spreadsheet_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kLayout =
    "Name,8,L\n"
    "Amount,6,N2\n"
    "Skip,2,L,N\n"
    "Born,10,Dd.m.yy\n"
    "At,8,Th:m:s\n";

// A double written with all its digits.
std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

TEST(RunWorksheet, ReadsBackInASpreadsheetReader) {
  if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  TempFolder folder;
  WriteFile(folder / "lay.txt", kLayout);
  // Name (8), Amount (6), Skip (2), Born (10), At (8).
  WriteFile(folder / "in.txt",
            std::string("Smith   ") + "  1250" + "xx" + "31.12.1999" + "14:05:59\n" +
                "Ng      " + "  12.5" + "xx" + "15.06.1985" + "00:00:00\n" +
                "O'Brien " + "    -3" + "xx" + "29.02.2000" + "23:59:59\n" +
                "Bad     " + "   1 2" + "xx" + "01.01.2000" + "12:00:00\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/wout"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Labels and errors as text, numbers by value.
  const std::vector<std::vector<std::string>> expected = {
      {"Name", "Amount", "Born", "At"},
      {"Smith", "12.5", "36525", Exact(50759.0 / 86400)},
      {"Ng", "12.5", "31213", "0"},
      {"O'Brien", "-0.03", "36585", Exact(86399.0 / 86400)},
      {"Bad", "#VALUE!", "36526", "0.5"},
  };
  auto rows = ReadBackCells(folder / "out.WK1", CellText::kStored);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::vector<std::string>& cells = rows[row];
    ASSERT_EQ(cells.size(), expected[row].size()) << "row " << row;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const std::string& want = expected[row][column];
      if (row == 0 || column == 0 || want[0] == '#') {
        EXPECT_EQ(cells[column], want) << "row " << row;
      } else {
        EXPECT_NEAR(std::stod(cells[column]), std::stod(want), 1e-9) << "row " << row;
      }
    }
  }
}

// A worksheet of many rows, well past one buffer of output.
std::string ManyRows() {
  std::string input;
  for (int row = 0; row < 4000; ++row) input += "Someone   1250xx31.12.199914:05:59\n";
  return input;
}

TEST(RunWorksheet, AFileSizeLimitEndsTheRunWith254AndNoWorksheet) {
  TempFolder reference;
  WriteFile(reference / "lay.txt", kLayout);
  WriteFile(reference / "in.txt", ManyRows());
  RunResult full = RunKolverta({"in.txt", "lay.txt", "/v-", "/wout"}, reference.path());
  ASSERT_EQ(full.exitCode, 0) << full.output;
  const long size = static_cast<long>(ReadFile(reference / "out.WK1").size());
  ASSERT_GT(size, 150000);

  // In the prologue, in the cells at the first and a later buffer, and the
  // very last byte, written out only when the worksheet is closed.
  for (long limit : {0L, 10L, 1000L, 70000L, 140000L, size - 1}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    TempFolder folder;
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(folder / "in.txt", ManyRows());
    RunSettings settings;
    settings.fileSizeLimit = limit;
    RunResult result = RunKolverta({"in.txt", "lay.txt", "/wout"}, folder.path(), settings);
    EXPECT_EQ(result.signal, 0) << "the limit must not kill the process";
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_FALSE(PathExists(folder / "out.WK1"));
    EXPECT_THAT(result.output, ::testing::HasSubstr("\nError writing to file out.WK1"));
  }

  TempFolder quiet;
  WriteFile(quiet / "lay.txt", kLayout);
  WriteFile(quiet / "in.txt", ManyRows());
  RunSettings settings;
  settings.fileSizeLimit = size - 1;
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/wout"}, quiet.path(), settings);
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(PathExists(quiet / "out.WK1"));
}

}  // namespace
