// The record stream: buffering, and what a failed transfer, an abort and a
// termination signal leave behind.

#include "wk1/output.h"

#include "platform/process.h"
#include "run/exit_codes.h"
#include "support/call.h"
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
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFullBuffer = sizeof worksheet.buffer;

// What the folder holds before a run that must leave it as it was.
const std::string kEarlierWorksheet("an earlier worksheet\x00\x01\xff", 23);

void KeepGoing() {}

// Limits the files this process may write to `bytes`, with the process's own
// signal handling in place, so that a write beyond the limit fails as a
// write error instead of killing the process.
void LimitFileSize(std::size_t bytes) {
  InstallBreakHandler(KeepGoing);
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
    EXPECT_EXIT(CallInChild([&] { WriteSampleWithLimit(name, limit, 1, steps, ends); }),
                ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_FALSE(PathExists(name));
    if (HasFailure()) break;  // one failing byte tells the story
  }
}

TEST_F(WorksheetFailureDeathTest, WithinTheLimitTheWholeWorksheetIsWritten) {
  const std::size_t total = ends.back();
  EXPECT_EXIT(CallInChild([&] { WriteSampleWithLimit(name, total, 1, steps, ends); }),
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
    EXPECT_EXIT(CallInChild([&] { WriteSampleWithLimit(name, limit, kFullBuffer, steps, ends); }),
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
  for (int row = 0; row < 8192; ++row) WriteNumberRecord(worksheet, CellAddress{0, static_cast<std::int16_t>(row)}, 0x80, row);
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
    EXPECT_EXIT(CallInChild([&] { WriteManyCellsWithLimit(name, limit); }), ::testing::ExitedWithCode(kExitFileFault),
                "");
    EXPECT_FALSE(PathExists(name));
  }
  EXPECT_EXIT(CallInChild([&] { WriteManyCellsWithLimit(name, 8192 * 17); }), ::testing::ExitedWithCode(kCloseSucceeded),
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
  EXPECT_EXIT(CallInChild([&] { FailWithOutputTo(name, shown, 0); }), ::testing::ExitedWithCode(kExitFileFault), "");
  EXPECT_FALSE(PathExists(name));
  EXPECT_EQ(ReadFile(shown), "");
}

TEST_F(WorksheetFailureDeathTest, WithMessagesOnTheFileIsNamed) {
  std::string shown = folder / "shown.txt";
  EXPECT_EXIT(CallInChild([&] { FailWithOutputTo(name, shown, 1); }), ::testing::ExitedWithCode(kExitFileFault), "");
  EXPECT_FALSE(PathExists(name));
  EXPECT_THAT(ReadFile(shown), ::testing::HasSubstr("\nError writing to file " + name));
}

// In the child: the sample written to a worksheet on a full disk.
[[noreturn]] void WriteToFullDisk(const std::string& name, std::size_t capacity) {
  options.verbose = 0;
  options.outputName = name;
  InstallBreakHandler(KeepGoing);
  worksheet.capacity = capacity;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteSteps(worksheet, SampleWorksheet());
  if (capacity == 1) std::_Exit(kFailureUnnoticed);
  CloseOutput(worksheet);
  std::_Exit(kCloseSucceeded);
}

TEST_F(WorksheetFailureDeathTest, AFullDiskIsAWriteFailure) {
  // The worksheet's name leads to a device on which every write finds no
  // space. A device is written in place, and neither it nor the link to it
  // is the program's to remove.
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(symlink("/dev/full", name.c_str()), 0);
  for (std::size_t capacity : {std::size_t{1}, kFullBuffer}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    EXPECT_EXIT(CallInChild([&] { WriteToFullDisk(name, capacity); }), ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.wk1"});
    EXPECT_EQ(std::filesystem::read_symlink(name), "/dev/full");
  }
  EXPECT_TRUE(PathExists("/dev/full"));
}

// In the child: a termination signal after the BOF record has gone to the
// file, before or after the close.
[[noreturn]] void TerminateWhileWriting(const std::string& name, int signalNumber,
                                        bool closeFirst) {
  options.verbose = 0;
  options.outputName = name;
  InstallBreakHandler(KeepGoing);
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteBof(worksheet);
  FlushOutput(worksheet);
  if (closeFirst) {
    WriteEof(worksheet);
    CloseOutput(worksheet);
  }
  // The signal is noted, and acted on at the next poll.
  std::raise(signalNumber);
  PollBreak();
  std::_Exit(94);
}

TEST_F(WorksheetFailureDeathTest, ATerminationSignalRemovesAnUnfinishedWorksheet) {
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    EXPECT_EXIT(TerminateWhileWriting(name, signalNumber, false),
                ::testing::KilledBySignal(signalNumber), "");
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{});
  }
}

TEST_F(WorksheetFailureDeathTest, ATerminationSignalLeavesAnEarlierWorksheetAsItWas) {
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    WriteFile(name, kEarlierWorksheet);
    EXPECT_EXIT(TerminateWhileWriting(name, signalNumber, false),
                ::testing::KilledBySignal(signalNumber), "");
    EXPECT_EQ(ReadFile(name), kEarlierWorksheet);
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.wk1"});
  }
}

TEST_F(WorksheetFailureDeathTest, ATerminationSignalLeavesAFinishedWorksheet) {
  WriteFile(name, kEarlierWorksheet);
  EXPECT_EXIT(TerminateWhileWriting(name, SIGTERM, true), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(ReadFile(name), HexBytes("00 00 02 00 06 04 01 00 00 00"));
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.wk1"});
}

// In the child: the sample written over an earlier worksheet, the close or
// the rename at the end made to fail, standard output going to `shown`.
[[noreturn]] void FailTheEnd(const std::string& name, const std::string& shown, void (*fail)()) {
  if (!std::freopen(shown.c_str(), "w", stdout)) std::_Exit(95);
  options.verbose = 1;
  options.outputName = name;
  if (!OpenOutput(worksheet, name)) std::_Exit(98);
  WriteSteps(worksheet, SampleWorksheet());
  fail();
  CloseOutput(worksheet);
  std::_Exit(kCloseSucceeded);
}

TEST_F(WorksheetFailureDeathTest, AFailedCloseOrRenameKeepsTheEarlierWorksheet) {
  TempFolder shownFolder;
  const std::string shown = shownFolder / "shown.txt";
  for (void (*fail)() : {FailNextOutputClose, FailNextStagedRename}) {
    SCOPED_TRACE(fail == FailNextOutputClose ? "close" : "rename");
    WriteFile(name, kEarlierWorksheet);
    EXPECT_EXIT(CallInChild([&] { FailTheEnd(name, shown, fail); }), ::testing::ExitedWithCode(kExitFileFault), "");
    EXPECT_EQ(ReadFile(name), kEarlierWorksheet);
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.wk1"});
    EXPECT_EQ(ReadFile(shown), "\nError writing to file " + name + " (Input/output error)");
  }
  // Without a fault the same run replaces the earlier worksheet.
  EXPECT_EXIT(CallInChild([&] { FailTheEnd(name, shown, [] {}); }), ::testing::ExitedWithCode(kCloseSucceeded), "");
  TempFolder reference;
  EXPECT_EQ(ReadFile(name), WrittenBytes(reference, [&](Wk1Output& out) { WriteSteps(out, SampleWorksheet()); }));
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"out.wk1"});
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

TEST(AbortOutput, RemovesWhatWasWrittenOnceAndKeepsAnEarlierWorksheet) {
  OptionsGuard guard;
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier worksheet" : "a new worksheet");
    TempFolder folder;
    options.outputName = folder / "out.wk1";
    if (earlier) WriteFile(options.outputName, kEarlierWorksheet);
    const std::vector<std::string> before = ListFolder(folder.path());
    ASSERT_TRUE(OpenOutput(worksheet, options.outputName));
    WriteBof(worksheet);
    FlushOutput(worksheet);
    // The worksheet is written beside its name.
    std::vector<std::string> during = ListFolder(folder.path());
    ASSERT_EQ(during.size(), before.size() + 1);
    EXPECT_EQ(during[0].rfind(".out.wk1.", 0), 0u) << during[0];
    AbortOutput(worksheet);
    EXPECT_FALSE(worksheet.open);
    EXPECT_EQ(ListFolder(folder.path()), before);
    if (earlier) {
      EXPECT_EQ(ReadFile(options.outputName), kEarlierWorksheet);
    }
    // Once aborted, nothing there is the program's to delete.
    WriteFile(options.outputName, "someone else's");
    AbortOutput(worksheet);
    EXPECT_EQ(ReadFile(options.outputName), "someone else's");
  }
}

TEST(WorksheetBuffer, EveryCapacityGivesTheSameBytes) {
  OptionsGuard guard;
  std::vector<WriteStep> steps = SampleWorksheet();
  auto write = [&](Wk1Output& out) {
    // Enough rows to pass the buffer's end more than once.
    WriteSteps(out, steps);
    for (int row = 0; row < 8000; ++row)
      WriteLabelRecord(out, CellAddress{1, static_cast<std::int16_t>(row)}, '\'', "a few letters");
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

TEST(OpenOutput, ReplacesAnEarlierFileAndFailsOnADirectory) {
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
