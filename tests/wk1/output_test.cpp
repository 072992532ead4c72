// The record stream: buffering, and what a failed transfer, an abort and a
// termination signal leave behind.

#include "wk1/output.h"

#include "driver/exit_codes.h"
#include "platform/process.h"
#include "support/run.h"
#include "support/wk1_reader.h"
#include "wk1/cells.h"
#include "wk1/sample_worksheet.h"
#include "wk1/worksheet_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFullBuffer = sizeof worksheet.buffer;

int KeepGoing() { return 1; }

// Limits the files this process may write to `bytes`, with the process's own
// signal handling in place, so that a write beyond the limit fails as a
// write error instead of killing the process.
void LimitFileSize(std::size_t bytes) {
  InstallBreakHandler(KeepGoing, 0);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(96);
}

// Exit codes a failure child uses when the run went on where it should have
// ended: the failing byte was not noticed by the writer that sent it, or the
// close did not notice the failure of the last transfer.
constexpr int kFailureUnnoticed = 99;
constexpr int kCloseSucceeded = 97;

// The bytes written by the time each step of the sample is done.
std::vector<std::size_t> StepEnds(const std::vector<WriteStep>& steps) {
  TempFolder folder;
  std::vector<std::size_t> ends;
  WrittenBytes(folder, [&](Wk1Output& out) {
    for (const WriteStep& step : steps) {
      step.write(out);
      ends.push_back(out.used);
    }
  });
  return ends;
}

// In the child: writes the sample with a file-size limit of `limit` bytes,
// every byte its own transfer when `capacity` is 1.
[[noreturn]] void WriteSampleWithLimit(const std::string& name, std::size_t limit,
                                       std::size_t capacity,
                                       const std::vector<WriteStep>& steps,
                                       const std::vector<std::size_t>& ends) {
  options.verbose = 0;
  options.outputName = name;
  LimitFileSize(limit);
  worksheet.capacity = capacity;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].write(worksheet);
    if (capacity == 1 && ends[i] > limit) std::_Exit(kFailureUnnoticed);
  }
  CloseOutput(worksheet);
  std::_Exit(kCloseSucceeded);
}

class WorksheetFailureDeathTest : public ::testing::Test {
 protected:
  OptionsGuard guard;
  TempFolder folder;
  std::string name = folder / "out.wk1";
  std::vector<WriteStep> steps = SampleWorksheet();
  std::vector<std::size_t> ends = StepEnds(steps);
};

// Where in the sample a byte lies, for the failure messages.
std::string StepAt(const std::vector<WriteStep>& steps, const std::vector<std::size_t>& ends,
                   std::size_t byte) {
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (byte < ends[i]) return steps[i].name;
  return "(after the end)";
}

// The bytes of the sample at which a failure is tried: every byte of a short
// record (all cells and the prologue's own records), and of a long settings
// record its frame and first body bytes, its last bytes and every 16th byte
// in between.
std::vector<std::size_t> FailurePoints(const std::vector<WriteStep>& steps) {
  TempFolder folder;
  auto records = ParseWk1(WrittenBytes(folder, [&](Wk1Output& out) { WriteSteps(out, steps); }));
  std::vector<std::size_t> points;
  if (!records) return points;
  std::size_t start = 0;
  for (const Wk1Record& record : *records) {
    const std::size_t size = 4 + record.body.size();
    for (std::size_t i = 0; i < size; ++i)
      if (size <= 24 || i < 6 || i + 3 >= size || i % 16 == 0) points.push_back(start + i);
    start += size;
  }
  return points;
}

TEST_F(WorksheetFailureDeathTest, AFailedByteAnywhereEndsWith254AndRemovesTheWorksheet) {
  const std::vector<std::size_t> points = FailurePoints(steps);
  ASSERT_GT(points.size(), 300u);
  ASSERT_EQ(points.back() + 1, ends.back());
  for (std::size_t limit : points) {
    SCOPED_TRACE("failing byte " + std::to_string(limit) + " in " + StepAt(steps, ends, limit));
    EXPECT_EXIT(WriteSampleWithLimit(name, limit, 1, steps, ends),
                ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_FALSE(PathExists(name));
    if (HasFailure()) break;  // one failing byte tells the story
  }
}

TEST_F(WorksheetFailureDeathTest, WithinTheLimitTheWholeWorksheetIsWritten) {
  const std::size_t total = ends.back();
  EXPECT_EXIT(WriteSampleWithLimit(name, total, 1, steps, ends),
              ::testing::ExitedWithCode(kCloseSucceeded), "");
  TempFolder reference;
  std::string expected = WrittenBytes(reference, [&](Wk1Output& out) { WriteSteps(out, steps); });
  std::string written = ReadFile(name);
  EXPECT_EQ(written, expected) << FirstDifference(expected, written);
}

TEST_F(WorksheetFailureDeathTest, AFailureOfTheLastTransferAtCloseIsNoticed) {
  const std::size_t total = ends.back();
  for (std::size_t limit : {std::size_t{0}, std::size_t{6}, total / 2, total - 1}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    EXPECT_EXIT(WriteSampleWithLimit(name, limit, kFullBuffer, steps, ends),
                ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_FALSE(PathExists(name));
  }
}

// In the child: more cells than the buffer holds, with the default buffer.
[[noreturn]] void WriteManyCellsWithLimit(const std::string& name, std::size_t limit) {
  options.verbose = 0;
  options.outputName = name;
  LimitFileSize(limit);
  worksheet.capacity = kFullBuffer;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  for (int row = 0; row < 8192; ++row) WriteNumberRecord(worksheet, 0x80, 0, static_cast<std::int16_t>(row), row);
  // 8192 cells of 17 bytes fill the buffer twice: a failure of the first
  // transfer must have ended the run by now.
  if (limit < kFullBuffer) std::_Exit(kFailureUnnoticed);
  CloseOutput(worksheet);
  std::_Exit(kCloseSucceeded);
}

TEST_F(WorksheetFailureDeathTest, AFullBufferThatCannotBeSentEndsTheRun) {
  for (std::size_t limit : {std::size_t{0}, std::size_t{1000}, kFullBuffer - 1,
                            kFullBuffer + 1, 2 * kFullBuffer + 5}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    EXPECT_EXIT(WriteManyCellsWithLimit(name, limit), ::testing::ExitedWithCode(kExitFileFault),
                "");
    EXPECT_FALSE(PathExists(name));
  }
  EXPECT_EXIT(WriteManyCellsWithLimit(name, 8192 * 17), ::testing::ExitedWithCode(kCloseSucceeded),
              "");
  EXPECT_EQ(ReadFile(name).size(), 8192u * 17);
}

// In the child: a failed write inside the settings block, with standard
// output going to `shown` (which the file-size limit leaves room for).
[[noreturn]] void FailWithOutputTo(const std::string& name, const std::string& shown,
                                   std::uint16_t verbose) {
  if (!std::freopen(shown.c_str(), "w", stdout)) std::_Exit(95);
  options.verbose = verbose;
  options.outputName = name;
  LimitFileSize(400);
  worksheet.capacity = 1;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteSteps(worksheet, SampleWorksheet());
  std::_Exit(kFailureUnnoticed);
}

TEST_F(WorksheetFailureDeathTest, WithMessagesOffNothingIsShown) {
  std::string shown = folder / "shown.txt";
  EXPECT_EXIT(FailWithOutputTo(name, shown, 0), ::testing::ExitedWithCode(kExitFileFault), "");
  EXPECT_FALSE(PathExists(name));
  EXPECT_EQ(ReadFile(shown), "");
}

TEST_F(WorksheetFailureDeathTest, WithMessagesOnTheFileIsNamed) {
  std::string shown = folder / "shown.txt";
  EXPECT_EXIT(FailWithOutputTo(name, shown, 1), ::testing::ExitedWithCode(kExitFileFault), "");
  EXPECT_FALSE(PathExists(name));
  EXPECT_THAT(ReadFile(shown), ::testing::HasSubstr("\nError writing to file " + name));
}

// In the child: the sample written to a worksheet on a full disk.
[[noreturn]] void WriteToFullDisk(const std::string& name, std::size_t capacity) {
  options.verbose = 0;
  options.outputName = name;
  InstallBreakHandler(KeepGoing, 0);
  worksheet.capacity = capacity;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteSteps(worksheet, SampleWorksheet());
  if (capacity == 1) std::_Exit(kFailureUnnoticed);
  CloseOutput(worksheet);
  std::_Exit(kCloseSucceeded);
}

TEST_F(WorksheetFailureDeathTest, AFullDiskIsAWriteFailure) {
  // The worksheet's name leads to a device on which every write finds no space.
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (std::size_t capacity : {std::size_t{1}, kFullBuffer}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    ASSERT_EQ(symlink("/dev/full", name.c_str()), 0);
    EXPECT_EXIT(WriteToFullDisk(name, capacity), ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_FALSE(PathExists(name));
    unlink(name.c_str());
  }
  EXPECT_TRUE(PathExists("/dev/full"));
}

// In the child: a termination signal after `steps` writes, before or after
// the close.
[[noreturn]] void TerminateWhileWriting(const std::string& name, bool closeFirst) {
  options.verbose = 0;
  options.outputName = name;
  InstallBreakHandler(KeepGoing, 0);
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteBof(worksheet);
  FlushOutput(worksheet);
  if (closeFirst) {
    WriteEof(worksheet);
    CloseOutput(worksheet);
  }
  std::raise(SIGTERM);
  std::_Exit(94);
}

TEST_F(WorksheetFailureDeathTest, ATerminationSignalRemovesAnUnfinishedWorksheet) {
  EXPECT_EXIT(TerminateWhileWriting(name, false), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(PathExists(name));
}

TEST_F(WorksheetFailureDeathTest, ATerminationSignalLeavesAFinishedWorksheet) {
  EXPECT_EXIT(TerminateWhileWriting(name, true), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(ReadFile(name), HexBytes("00 00 02 00 06 04 01 00 00 00"));
}

TEST(AbortOutput, BeforeTheWorksheetIsOpenLeavesAFileOfThatNameAlone) {
  OptionsGuard guard;
  TempFolder folder;
  options.outputName = folder / "out.wk1";
  WriteFile(options.outputName, "an earlier worksheet");
  ASSERT_FALSE(worksheet.open);
  AbortOutput(worksheet);
  EXPECT_EQ(ReadFile(options.outputName), "an earlier worksheet");
}

TEST(AbortOutput, DeletesAnOpenWorksheetOnce) {
  OptionsGuard guard;
  TempFolder folder;
  options.outputName = folder / "out.wk1";
  ASSERT_TRUE(OpenOutput(worksheet, options.outputName));
  WriteBof(worksheet);
  FlushOutput(worksheet);
  ASSERT_TRUE(PathExists(options.outputName));
  AbortOutput(worksheet);
  EXPECT_FALSE(worksheet.open);
  EXPECT_FALSE(PathExists(options.outputName));
  // Once aborted, the worksheet is no longer the program's to delete.
  WriteFile(options.outputName, "someone else's");
  AbortOutput(worksheet);
  EXPECT_EQ(ReadFile(options.outputName), "someone else's");
}

TEST(WorksheetBuffer, EveryCapacityGivesTheSameBytes) {
  OptionsGuard guard;
  std::vector<WriteStep> steps = SampleWorksheet();
  auto write = [&](Wk1Output& out) {
    // Enough rows to pass the buffer's end more than once.
    WriteSteps(out, steps);
    for (int row = 0; row < 8000; ++row)
      WriteLabelRecord(out, 1, static_cast<std::int16_t>(row), '\'', "a few letters");
  };
  TempFolder first;
  std::string reference = WrittenBytes(first, write);
  ASSERT_GT(reference.size(), 2 * kFullBuffer);
  auto records = ParseWk1(reference);
  ASSERT_TRUE(records);
  TempFolder sample;
  auto sampleRecords = ParseWk1(WrittenBytes(sample, [&](Wk1Output& out) { WriteSteps(out, steps); }));
  ASSERT_TRUE(sampleRecords);
  EXPECT_EQ(records->size(), sampleRecords->size() + 8000);
  for (std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    TempFolder folder;
    std::string bytes = WrittenBytes(folder, write, capacity);
    EXPECT_EQ(bytes, reference) << "capacity " << capacity << ": "
                                << FirstDifference(reference, bytes);
  }
}

TEST(OpenOutput, TruncatesAnEarlierFileAndFailsOnADirectory) {
  OptionsGuard guard;
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, WriteEof);
  EXPECT_EQ(bytes, HexBytes("01 00 00 00"));
  WriteFile(folder / "out.wk1", std::string(5000, 'x'));
  EXPECT_EQ(WrittenBytes(folder, WriteEof), HexBytes("01 00 00 00"));
  EXPECT_FALSE(OpenOutput(worksheet, folder.path()));
  EXPECT_FALSE(worksheet.open);
}

}  // namespace
