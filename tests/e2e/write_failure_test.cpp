// A worksheet transfer that fails at any point ends the run the same way:
// errorlevel 254, the message naming the worksheet, the partial worksheet
// removed and every other file of the folder as it was, an earlier worksheet
// of the same name included. The failure comes from a file-size limit, at
// every transfer of a conversion in turn.

#include "support/run.h"
#include "wk1/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The worksheet goes out in blocks of this size, and the rest at the close.
constexpr long kBlock = static_cast<long>(sizeof worksheet.buffer);

// Headings, a label, a number, a date and a time in every row, and an error
// cell in every seventh.
const std::string kLayout =
    "Name,8,L\n"
    "Amount,6,N2\n"
    "Born,10,Dd.m.yy\n"
    "At,8,Th:m:s\n";

std::string Rows(int count) {
  std::string input;
  for (int row = 0; row < count; ++row) {
    std::string amount = row % 7 == 3 ? "  12x4" : "  " + std::to_string(1000 + row % 9000).substr(0, 4);
    std::string day = std::to_string(10 + row % 18);
    std::string second = std::to_string(10 + row % 50);
    input += "Row" + std::to_string(10000 + row).substr(0, 5) + amount + day + ".06.1985" + "14:05:" +
             second + "\n";
  }
  return input;
}

const std::vector<std::string> kFiles = {"in.txt", "lay.txt", "out.WK1"};
const std::string kFailure = "\nError writing to file out.WK1 (File too large)\n";
// The worksheet the run was agreed to replace, and the question it answers.
const std::string kEarlier("an earlier worksheet\x00\x01\xff", 23);
const std::string kAnswered = "out.WK1 already exists.  Overwrite? (Y/N) y\n";

struct LimitedRun {
  long limit;
  bool quiet;
  RunResult result;
  std::vector<std::string> files;  // the folder after the run
  bool inputsKept = false;         // the two inputs unchanged
  std::string worksheet;           // out.WK1 after the run
};

// Runs the conversion of `input` once for each limit, several at a time,
// each in a folder of its own over an earlier worksheet.
void RunWithLimits(const std::string& input, std::vector<LimitedRun>& runs) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < runs.size(); i = next++) {
      LimitedRun& run = runs[i];
      TempFolder folder;
      WriteFile(folder / "in.txt", input);
      WriteFile(folder / "lay.txt", kLayout);
      WriteFile(folder / "out.WK1", kEarlier);
      RunSettings settings;
      settings.fileSizeLimit = run.limit;
      settings.standardInput = "y";
      std::vector<std::string> arguments = {"in.txt", "lay.txt", "/wout"};
      if (run.quiet) arguments.push_back("/v-");
      run.result = RunKolverta(arguments, folder.path(), settings);
      run.files = ListFolder(folder.path());
      run.inputsKept = ReadFile(folder / "in.txt") == input && ReadFile(folder / "lay.txt") == kLayout;
      run.worksheet = ReadFile(folder / "out.WK1");
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
}

void ExpectFailedCleanly(const LimitedRun& run) {
  SCOPED_TRACE("limit " + std::to_string(run.limit) + (run.quiet ? " /v-" : ""));
  EXPECT_EQ(run.result.signal, 0) << "the limit must not kill the process";
  EXPECT_EQ(run.result.exitCode, 254);
  EXPECT_EQ(run.files, kFiles) << "the partial worksheet is removed and nothing is added";
  EXPECT_TRUE(run.inputsKept);
  EXPECT_EQ(run.worksheet, kEarlier) << "the earlier worksheet survives";
  if (run.quiet) {
    EXPECT_EQ(run.result.output, kAnswered);
    return;
  }
  // The failure is the last thing reported, once, and nothing claims success.
  const std::string& output = run.result.output;
  EXPECT_TRUE(output.size() >= kFailure.size() &&
              output.compare(output.size() - kFailure.size(), kFailure.size(), kFailure) == 0)
      << output.substr(output.size() > 200 ? output.size() - 200 : 0);
  EXPECT_EQ(output.find(kFailure), output.size() - kFailure.size());
  EXPECT_EQ(output.find("successfully created"), std::string::npos);
}

// The size of the complete worksheet of `input`, from a run without a limit.
long FullSize(const std::string& input) {
  TempFolder folder;
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", kLayout);
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/wout", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return static_cast<long>(std::filesystem::file_size(folder / "out.WK1"));
}

TEST(WriteFailure, AtEveryByteOfASmallWorksheetWrittenAtTheClose) {
  const std::string input = Rows(3);
  const long size = FullSize(input);
  ASSERT_LT(size, kBlock) << "the whole worksheet must be one transfer";

  std::vector<LimitedRun> runs;
  for (long limit = 0; limit < size; ++limit) runs.push_back({limit, false, {}, {}, false, {}});
  runs.push_back({0, true, {}, {}, false, {}});
  runs.push_back({size - 1, true, {}, {}, false, {}});
  RunWithLimits(input, runs);
  for (const LimitedRun& run : runs) ExpectFailedCleanly(run);
}

TEST(WriteFailure, AtEveryTransferOfALargeWorksheet) {
  const std::string input = Rows(5000);
  const long size = FullSize(input);
  const long transfers = (size + kBlock - 1) / kBlock;
  ASSERT_GE(transfers, 4) << "size " << size;

  // Each transfer refused whole, cut after its first byte, in its middle and
  // before its last byte; and once with messages off.
  std::vector<LimitedRun> runs;
  for (long transfer = 0; transfer < transfers; ++transfer) {
    const long start = transfer * kBlock;
    const long end = std::min(start + kBlock, size);
    for (long limit : {start, start + 1, (start + end) / 2, end - 1}) {
      runs.push_back({limit, false, {}, {}, false, {}});
    }
    runs.push_back({start, true, {}, {}, false, {}});
  }
  RunWithLimits(input, runs);
  for (const LimitedRun& run : runs) ExpectFailedCleanly(run);

  // With exactly the room it needs the same conversion succeeds.
  std::vector<LimitedRun> enough = {{size, false, {}, {}, false, {}}};
  RunWithLimits(input, enough);
  EXPECT_EQ(enough[0].result.exitCode, 0) << enough[0].result.output;
  EXPECT_EQ(enough[0].files, kFiles);
  EXPECT_EQ(static_cast<long>(enough[0].worksheet.size()), size) << "the earlier worksheet is replaced";
}

}  // namespace
