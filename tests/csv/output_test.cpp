// Comma-separated files: a field for every column from the first to the
// last, the cells of a row in any order, rows in order, and a file written
// beside its name that replaces an earlier one only when complete.

#include "csv/output.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns 1 to 4: column 0 is used by no field, column 3 by one only in
// some rows.
std::string WrittenRows(CsvOutput& out, const std::string& name) {
  EXPECT_TRUE(OpenCsvOutput(out, name, 1, 4));
  WriteCsvLabel(out, 1, "Name");
  WriteCsvLabel(out, 4, "Born, in");
  WriteCsvLabel(out, 2, "Amount");
  EXPECT_TRUE(EndCsvRow(out));
  WriteCsvValue(out, 4, 0xF2, 36526);
  WriteCsvLabel(out, 1, "Smith");
  WriteCsvValue(out, 2, 0x82, 1234.5);
  EXPECT_TRUE(EndCsvRow(out));
  EXPECT_TRUE(EndCsvRow(out));
  WriteCsvValue(out, 3, 0xF7, 0.5);
  WriteCsvLabel(out, 1, "O\"Brien");
  EXPECT_TRUE(EndCsvRow(out));
  EXPECT_TRUE(CommitCsvOutput(out));
  return ReadFile(name);
}

TEST(CsvOutput, WritesAFieldForEveryColumnFromTheFirstToTheLastUsed) {
  TempFolder folder;
  CsvOutput out;
  EXPECT_EQ(WrittenRows(out, folder / "out.csv"),
            "Name,Amount,,\"Born, in\"\n"
            "Smith,1234.5,,2000-01-01\n"
            ",,,\n"
            "\"O\"\"Brien\",,12:00:00,\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.csv"});
}

TEST(CsvOutput, EveryTransferSizeGivesTheSameBytes) {
  TempFolder folder;
  CsvOutput whole;
  const std::string expected = WrittenRows(whole, folder / "whole.csv");
  for (std::size_t capacity : {1, 2, 7, 64}) {
    CsvOutput out;
    out.capacity = capacity;
    EXPECT_EQ(WrittenRows(out, folder / "small.csv"), expected) << capacity;
  }
}

TEST(CsvOutput, AFileCommittedReplacesAnEarlierOneAndOneDiscardedLeavesItAsItWas) {
  TempFolder folder;
  const std::string name = folder / "out.csv";
  WriteFile(name, "earlier\n");
  CsvOutput out;
  ASSERT_TRUE(OpenCsvOutput(out, name, 0, 0));
  WriteCsvLabel(out, 0, "new");
  EXPECT_TRUE(EndCsvRow(out));
  DiscardCsvOutput(out);
  EXPECT_EQ(ReadFile(name), "earlier\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.csv"});
  ASSERT_TRUE(OpenCsvOutput(out, name, 0, 0));
  WriteCsvLabel(out, 0, "new");
  EXPECT_TRUE(EndCsvRow(out));
  EXPECT_TRUE(CommitCsvOutput(out));
  EXPECT_EQ(ReadFile(name), "new\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.csv"});
}

TEST(CsvOutput, AFailedTransferIsNoticedAndTheFileIsNoSuccess) {
  // The device that is always full.
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (std::size_t capacity : {std::size_t{1}, sizeof(CsvOutput::buffer)}) {
    CsvOutput out;
    out.capacity = capacity;
    ASSERT_TRUE(OpenCsvOutput(out, "/dev/full", 0, 1));
    WriteCsvLabel(out, 0, "a");
    WriteCsvValue(out, 1, 0x82, 1);
    EXPECT_EQ(EndCsvRow(out), capacity != 1) << capacity;
    EXPECT_FALSE(CommitCsvOutput(out)) << capacity;
    DiscardCsvOutput(out);
    EXPECT_TRUE(PathExists("/dev/full"));
  }
}

TEST(CsvOutput, NoColumnsIsRefused) {
  TempFolder folder;
  CsvOutput out;
  EXPECT_FALSE(OpenCsvOutput(out, folder / "out.csv", 3, 2));
  EXPECT_FALSE(PathExists(folder / "out.csv"));
}

}  // namespace
