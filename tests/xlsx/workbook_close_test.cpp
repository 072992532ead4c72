// The close of a workbook beside the program: written by a child process
// while the program goes on, or here when no process can be made, with the
// same file either way; a workbook given up while it is written ends the
// writing at once.

#include "platform/child_task.h"
#include "support/run.h"
#include "support/workbook_reader.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SampleSheet Sheet(const std::string& name, int rows) {
  SampleSheet sheet{name, {10, 12}, true, {Text(0, 0, "Name"), Text(1, 0, "When")}};
  for (int row = 1; row <= rows; ++row) {
    sheet.cells.push_back(Text(0, row, "Row " + std::to_string(row), '^'));
    sheet.cells.push_back(Number(1, row, 0xF2, 36526 + row));
  }
  return sheet;
}

TEST(WorkbookClose, WrittenHereWhenNoProcessCanBeMadeIsTheSameWorkbook) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  TempFolder folder;
  const std::vector<SampleSheet> sheets = {Sheet("First", 300), Sheet("Second", 20)};
  Workbook beside;
  ASSERT_TRUE(WriteSampleWorkbook(beside, folder / "beside.xlsx", sheets)) << beside.fault.reason;
  FailNextChildTaskStart();
  Workbook here;
  ASSERT_TRUE(WriteSampleWorkbook(here, folder / "here.xlsx", sheets)) << here.fault.reason;
  std::vector<WorkbookSheet> read[2];
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "beside.xlsx", read[0], why)) << why;
  ASSERT_TRUE(ReadWorkbook(folder / "here.xlsx", read[1], why)) << why;
  ASSERT_EQ(read[0].size(), 2u);
  ASSERT_EQ(read[1].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read[0][i].name, read[1][i].name);
    EXPECT_EQ(read[0][i].frozen, read[1][i].frozen);
    EXPECT_EQ(read[0][i].widths, read[1][i].widths);
    ASSERT_EQ(read[0][i].cells.size(), read[1][i].cells.size());
    for (const auto& [where, cell] : read[0][i].cells) {
      const WorkbookCell& other = read[1][i].cells.at(where);
      EXPECT_EQ(cell.value, other.value) << where;
      EXPECT_EQ(cell.numberFormat, other.numberFormat) << where;
      EXPECT_EQ(cell.alignment, other.alignment) << where;
    }
  }
}

TEST(WorkbookClose, AWorkbookGivenUpWhileItIsWrittenEndsTheWriting) {
  TempFolder folder;
  Workbook book;
  ASSERT_TRUE(OpenWorkbook(book, folder / "given-up.xlsx", folder / "given-up.xlsx"));
  const SampleSheet sheet = Sheet("Long", 100000);
  ASSERT_TRUE(AddWorksheet(book, sheet.name));
  for (const SampleCell& cell : sheet.cells) ASSERT_TRUE(WriteCell(book, cell));
  ASSERT_TRUE(StartClosingWorkbook(book));
  EXPECT_FALSE(WaitWorkbookClose(book, 0));
  DiscardWorkbook(book);
  EXPECT_EQ(book.state, nullptr);
  // The file is the caller's to remove; the writing has ended with it.
  std::remove((folder / "given-up.xlsx").c_str());
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{});
}

}  // namespace
