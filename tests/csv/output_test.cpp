// Comma-separated files: text that goes out through the buffer exactly as
// given whatever the size of a transfer, and a file written beside its name
// that replaces an earlier one only when complete.

#include "csv/output.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The quotes are already in place, because PutCsvText passes bytes on and adds no quoting. The
// text is 53 bytes long.
const std::string kText =
    "Name,Amount,,\"Born, in\"\n"
    "Smith,1234.5,,2000-01-01\n"
    ",,,\n";

std::string Written(CsvOutput& out, const std::string& name) {
  EXPECT_TRUE(OpenCsvOutput(out, name));
  for (std::size_t at = 0; at < kText.size(); at += 5) {
    // Pieces of five ignore the ends of fields and lines; the eleventh holds the 3 bytes left
    // over, hence the minimum.
    EXPECT_TRUE(PutCsvText(out, kText.data() + at, std::min<std::size_t>(5, kText.size() - at)));
  }
  EXPECT_TRUE(CommitCsvOutput(out));
  return ReadFile(name);
}

TEST(CsvOutput, EveryTransferSizeGivesTheSameBytes) {
  TempFolder folder;
  // Capacities 1 and 2 are smaller than a piece, 7 is filled in the middle of one, and from 64 on
  // the whole text fits.
  for (std::size_t capacity : {1, 2, 7, 64, 1 << 16}) {
    CsvOutput out;
    out.capacity = capacity;
    EXPECT_EQ(Written(out, folder / "out.csv"), kText) << capacity;
    // No temporary file may remain. From the second round on, the commit also replaces the file of
    // the round before.
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.csv"});
  }
}

TEST(CsvOutput, AFileCommittedReplacesAnEarlierOneAndOneDiscardedLeavesItAsItWas) {
  TempFolder folder;
  const std::string name = folder / "out.csv";
  WriteFile(name, "earlier\n");
  CsvOutput out;
  ASSERT_TRUE(OpenCsvOutput(out, name));
  EXPECT_TRUE(PutCsvText(out, "new\n", 4));
  DiscardCsvOutput(out);
  EXPECT_EQ(ReadFile(name), "earlier\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.csv"});
  // The same object is opened again, so a discard must leave it reusable, with nothing of the
  // dropped text carried over.
  ASSERT_TRUE(OpenCsvOutput(out, name));
  EXPECT_TRUE(PutCsvText(out, "new\n", 4));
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
    ASSERT_TRUE(OpenCsvOutput(out, "/dev/full"));
    // With room for one byte the four must be transferred at once, and the put fails. With the
    // whole buffer they only wait there, so the put succeeds and the commit is the first to fail.
    EXPECT_EQ(PutCsvText(out, "a,1\n", 4), capacity != 1) << capacity;
    EXPECT_FALSE(CommitCsvOutput(out)) << capacity;
    DiscardCsvOutput(out);
    // Neither the failed commit nor the discard may remove or replace a device that was opened by
    // its name.
    EXPECT_TRUE(PathExists("/dev/full"));
  }
}

}  // namespace
