// With workers, the blocks of the first worksheet's lines are read from the
// places the scan found for them by the threads that convert them. An input
// that changes between the scan and the conversion still gives the
// worksheet, the messages and the exit code that the reading of every line
// on the run's own thread gives: a block that does not begin where the one
// before it ended is read again from there.

#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Lines of ten characters (the record), numbered from `from`.
std::string Lines(int count, int from) {
  std::string text;
  char line[16];
  for (int i = from; i < from + count; ++i) {
    std::snprintf(line, sizeof line, "%04dab%04d\n", i % 10000, (i * 7) % 10000);
    text += line;
  }
  return text;
}

struct ChangeCase {
  const char* name;
  std::string change;
  int exitCode;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

// Converts 3000 lines (twelve blocks) with `workers` workers, `change`
// replacing the input once it is scanned.
struct Converted {
  RunResult run;
  std::string worksheet;
};

Converted ConvertChanging(const std::string& change, int workers) {
  TempFolder folder;
  WriteFile(folder / "in.txt", Lines(3000, 0));
  WriteFile(folder / "new.txt", change);
  WriteFile(folder / "lay.txt", "Number,4,N\nText,2,L\nCode,4,N\n");
  Converted converted;
  converted.run = RunProgram({KOLVERTA_INPUT_CHANGED_BINARY, std::to_string(workers), "new.txt", "in.txt",
                              "lay.txt", "/wout"},
                             folder.path());
  if (PathExists(folder / "out.WK1")) converted.worksheet = ReadFile(folder / "out.WK1");
  return converted;
}

class BlocksOfAnInputChangedSinceTheScan : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(BlocksOfAnInputChangedSinceTheScan, GivesWhatTheReadingOnTheRunsThreadGives) {
  const Converted read = ConvertChanging(GetParam().change, 2);
  const Converted plain = ConvertChanging(GetParam().change, 0);
  EXPECT_EQ(plain.run.exitCode, GetParam().exitCode) << plain.run.output;
  EXPECT_EQ(read.run.exitCode, plain.run.exitCode);
  EXPECT_EQ(read.run.output, plain.run.output);
  EXPECT_TRUE(read.worksheet == plain.worksheet) << "the worksheets differ";
  EXPECT_EQ(read.worksheet.empty(), GetParam().exitCode != 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BlocksOfAnInputChangedSinceTheScan,
    ::testing::Values(
        ChangeCase{"Unchanged", Lines(3000, 0), 0},
        // Every place the scan found still begins a line, of other text.
        ChangeCase{"OtherTextOfTheSameLengths", Lines(3000, 5000), 0},
        // Every line, or those from the thousandth on, a byte earlier than
        // the scan found.
        ChangeCase{"LinesMovedBack", "123456789\n" + Lines(2999, 1), 0},
        ChangeCase{"LaterLinesMovedBack", Lines(999, 0) + "123456789\n" + Lines(2000, 1000), 0},
        ChangeCase{"LaterLinesMovedOn", Lines(999, 0) + "\n\n" + Lines(2000, 1000), 0},
        // The input ends within a block, or where a block was to begin.
        ChangeCase{"EndsEarly", Lines(1000, 0), 0},
        ChangeCase{"EndsWhereABlockBegins", Lines(512, 0), 0},
        ChangeCase{"Grew", Lines(4000, 0), 0},
        // A line longer than the record in a later block.
        ChangeCase{"LineTooLong", Lines(1500, 0) + "12345678901\n" + Lines(1499, 1501), 252}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
