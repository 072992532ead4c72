// A run that writes several worksheets: each is written beside its name and
// waits, finished, until all are put in place together at the end; until
// then an early end, a termination signal or a failed rename leaves every
// earlier worksheet as it was.

#include "wk1/output.h"

#include "platform/process.h"
#include "run/exit_codes.h"
#include "support/call.h"
#include "support/run.h"
#include "wk1/prologue.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {"a.wk1", "b.wk1", "c.wk1"};

void KeepGoing() {}

// A worksheet that holds its own name after its BOF.
void WriteOne(const std::string& path) {
  if (!OpenOutput(worksheet, path)) std::_Exit(98);
  WriteBof(worksheet);
  for (char c : path) PutByte(worksheet, static_cast<std::uint8_t>(c));
  WriteEof(worksheet);
}

class SeveralWorksheets : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : kNames) WriteFile(folder / name, "earlier " + name);
  }
  void ExpectEarlier(const std::string& name) { EXPECT_EQ(ReadFile(folder / name), "earlier " + name); }
  void ExpectNew(const std::string& name) {
    std::string bytes = ReadFile(folder / name);
    EXPECT_NE(bytes.find(folder / name), std::string::npos) << name << " holds " << bytes;
  }
  OptionsGuard guard;
  TempFolder folder;
};

TEST_F(SeveralWorksheets, ArePutInPlaceOnlyWhenAllAreFinished) {
  for (const std::string& name : kNames) {
    WriteOne(folder / name);
    FinishOutput(worksheet);
  }
  // Three finished worksheets beside their names, none in place yet.
  std::vector<std::string> files = ListFolder(folder.path());
  ASSERT_EQ(files.size(), 6u);
  for (const std::string& name : kNames) ExpectEarlier(name);
  PlaceOutputs(worksheet);
  EXPECT_EQ(ListFolder(folder.path()), kNames);
  for (const std::string& name : kNames) ExpectNew(name);
}

TEST_F(SeveralWorksheets, AnAbortRemovesTheFinishedOnesToo) {
  WriteOne(folder / "a.wk1");
  FinishOutput(worksheet);
  WriteOne(folder / "b.wk1");
  AbortOutput(worksheet);
  EXPECT_EQ(ListFolder(folder.path()), kNames);
  for (const std::string& name : kNames) ExpectEarlier(name);
  EXPECT_TRUE(worksheet.finished.empty());
}

using SeveralWorksheetsDeathTest = SeveralWorksheets;

TEST_F(SeveralWorksheetsDeathTest, ATerminationSignalRemovesEveryOneNotInPlace) {
  EXPECT_EXIT(
      {
        InstallBreakHandler(KeepGoing);
        WriteOne(folder / "a.wk1");
        FinishOutput(worksheet);
        WriteOne(folder / "b.wk1");
        FinishOutput(worksheet);
        WriteOne(folder / "c.wk1");
        FlushOutput(worksheet);
        // The signal is noted, and acted on at the next poll.
        std::raise(SIGTERM);
        PollBreak();
        std::_Exit(7);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(ListFolder(folder.path()), kNames);
  for (const std::string& name : kNames) ExpectEarlier(name);
}

// In the child: the three worksheets written and finished, the rename of the
// second made to fail, standard output going to `shown`.
[[noreturn]] void FailTheSecondRename(const TempFolder& folder, const std::string& shown) {
  if (!std::freopen(shown.c_str(), "w", stdout)) std::_Exit(95);
  options.verbose = 1;
  for (const std::string& name : kNames) {
    WriteOne(folder / name);
    FinishOutput(worksheet);
  }
  FailStagedRenameAfter(1);
  PlaceOutputs(worksheet);
  std::_Exit(7);
}

TEST_F(SeveralWorksheetsDeathTest, AFailedRenameLeavesThoseBeforeItInPlaceAndRemovesTheRest) {
  TempFolder shownFolder;
  const std::string shown = shownFolder / "shown.txt";
  EXPECT_EXIT(CallInChild([&] { FailTheSecondRename(folder, shown); }), ::testing::ExitedWithCode(kExitFileFault), "");
  EXPECT_EQ(ReadFile(shown), "\nError writing to file " + (folder / "b.wk1") + " (Input/output error)");
  EXPECT_EQ(ListFolder(folder.path()), kNames);
  ExpectNew("a.wk1");
  ExpectEarlier("b.wk1");
  ExpectEarlier("c.wk1");
}

}  // namespace
