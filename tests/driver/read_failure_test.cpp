// A read of the layout or the input that fails, at every read of a whole run
// in turn, and a close or a rename of the worksheet that fails at its end.
// The run is called in-process in a child, over an earlier worksheet that
// every failure must leave as it was.

#include "driver/driver.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "run/options.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kLayout = "Name,5,L\nQty,3,N\n";
const std::string kInput = "Apple 12\nPear   3\nPlum  7\n";
const std::string kEarlier("an earlier worksheet\x00\x01", 22);
const std::vector<std::string> kFiles = {"in.WK1", "in.txt", "lay.txt"};

const std::string kAnswered = "in.WK1 already exists.  Overwrite? (Y/N) y\n";
const std::string kScanAnnouncement = "Preprocessing input file\n";

// Where a run with a failing read ended, by what it showed. The scan and the
// conversion show the same text (the last line of output that is no
// terminal is ended at the end of the process), so both are the input.
enum class Outcome {
  kLayout,
  kInput,
  kComplete,
  kOther
};

Outcome OutcomeOf(int exitCode, const std::string& shown) {
  if (exitCode == 0) return Outcome::kComplete;
  if (exitCode != 254) return Outcome::kOther;
  if (shown == kAnswered + "\nError reading layout file lay.txt (Input/output error)\n") return Outcome::kLayout;
  if (shown == kAnswered + kScanAnnouncement + "\nError reading input file in.txt (Input/output error)\n") return Outcome::kInput;
  return Outcome::kOther;
}

class ReadFailureDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "in.txt", kInput);
    WriteFile(folder / "lay.txt", kLayout);
    WriteFile(folder / "in.WK1", kEarlier);
    WriteFile(answerPath, "y");
  }

  // Runs the whole conversion over the earlier worksheet, answering y to the
  // question, with `fault` set up first; standard output goes to the capture
  // file. Ends the process.
  template <typename Fault>
  [[noreturn]] void RunWith(Fault fault, const char* kind = "/ow") {
    if (chdir(folder.path().c_str()) != 0) std::_Exit(1);
    std::fflush(stdout);
    int capture = open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int answer = open(answerPath.c_str(), O_RDONLY);
    if (capture < 0 || answer < 0 || dup2(capture, STDOUT_FILENO) < 0 || dup2(answer, STDIN_FILENO) < 0) {
      std::_Exit(1);
    }
    options = Options();
    const char* argv[] = {"kolverta", "in.txt", "lay.txt", kind, nullptr};
    fault();
    std::exit(RunConversion(4, argv));
  }

  std::string Captured() { return PathExists(capturePath) ? ReadFile(capturePath) : "(nothing)"; }

  TempFolder folder;
  TempFolder sideFolder;
  const std::string capturePath = sideFolder / "stdout.txt";
  const std::string answerPath = sideFolder / "answer.txt";
};

TEST_F(ReadFailureDeathTest, EveryFailedReadEndsTheRunWith254AndKeepsTheEarlierWorksheet) {
  // One byte a read, so that the failure falls at every byte of both files
  // in each of their passes.
  std::vector<Outcome> outcomes;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("read " + std::to_string(n));
    int exitCode = -1;
    EXPECT_EXIT(
        {
          RunWith([n] { FailTextReadNumber(n, 1); });
        },
        [&](int status) {
          exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          return true;
        },
        "");
    Outcome outcome = OutcomeOf(exitCode, Captured());
    EXPECT_NE(outcome, Outcome::kOther) << exitCode << " " << Captured();
    outcomes.push_back(outcome);
    if (outcome == Outcome::kComplete) break;
    EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
    EXPECT_EQ(ListFolder(folder.path()), kFiles) << "nothing is added";
    if (HasFailure()) return;
  }
  ASSERT_EQ(outcomes.back(), Outcome::kComplete);
  // The failures come in the order of the passes, each pass failing at
  // every one of its reads: the layout twice, then the scan and the
  // conversion.
  long count[3] = {0, 0, 0};
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(outcomes[i], outcomes[i - 1]) << "read " << i + 1;
    }
    ++count[static_cast<int>(outcomes[i])];
  }
  const long layoutReads = static_cast<long>(2 * kLayout.size()) + 1;  // and the end of the first pass
  const long scanReads = static_cast<long>(kInput.size()) + 1;
  const long conversionReads = static_cast<long>(kInput.size());  // stops after the counted lines
  EXPECT_EQ(count[0], layoutReads);
  EXPECT_EQ(count[1], scanReads + conversionReads);
  EXPECT_EQ(count[2], 1);
  EXPECT_NE(ReadFile(folder / "in.WK1"), kEarlier) << "the complete run replaces the worksheet";
}

TEST_F(ReadFailureDeathTest, AFailedCloseOrRenameAtTheEndKeepsTheEarlierWorksheet) {
  for (void (*fault)() : {FailNextOutputClose, FailNextStagedRename}) {
    SCOPED_TRACE(fault == FailNextOutputClose ? "close" : "rename");
    EXPECT_EXIT(RunWith(fault), ::testing::ExitedWithCode(254), "");
    EXPECT_EQ(Captured(), kAnswered + kScanAnnouncement + "\nError writing to file in.WK1 (Input/output error)\n");
    EXPECT_EQ(ReadFile(folder / "in.WK1"), kEarlier);
    EXPECT_EQ(ListFolder(folder.path()), kFiles);
  }
  EXPECT_EXIT(RunWith([] {}), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Captured(), kAnswered + kScanAnnouncement + "\nin.WK1 successfully created.\n");
  EXPECT_NE(ReadFile(folder / "in.WK1"), kEarlier);
  EXPECT_EQ(ListFolder(folder.path()), kFiles);
}

// The same for a workbook and comma-separated text: the close of the file
// the library wrote, or of the text, or the rename that puts it in place.
TEST_F(ReadFailureDeathTest, AFailedCloseOrRenameAtTheEndKeepsTheEarlierFileOfEveryKind) {
  std::vector<std::string> files = kFiles;
  for (const std::string kind : {"/ox", "/oc"}) {
    const std::string name = kind == "/ox" ? "in.xlsx" : "in.csv";
    WriteFile(folder / name, kEarlier);
    files.push_back(name);
    std::sort(files.begin(), files.end());
    const std::string answered = name + " already exists.  Overwrite? (Y/N) y\n";
    for (void (*fault)() : {FailNextOutputClose, FailNextStagedRename}) {
      SCOPED_TRACE(kind + (fault == FailNextOutputClose ? " close" : " rename"));
      EXPECT_EXIT(RunWith(fault, kind.c_str()), ::testing::ExitedWithCode(254), "");
      EXPECT_EQ(Captured(), answered + kScanAnnouncement + "\nError writing to file " + name + " (Input/output error)\n");
      EXPECT_EQ(ReadFile(folder / name), kEarlier);
      EXPECT_EQ(ListFolder(folder.path()), files);
    }
    EXPECT_EXIT(RunWith([] {}, kind.c_str()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Captured(), answered + kScanAnnouncement + "\n" + name + " successfully created.\n");
    EXPECT_NE(ReadFile(folder / name), kEarlier);
    EXPECT_EQ(ListFolder(folder.path()), files);
  }
}

}  // namespace
