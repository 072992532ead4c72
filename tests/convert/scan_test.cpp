// An input read to its end may be counted by stretches side by side, each
// on a thread of its own. Whatever the input holds (lines longer than the
// reading takes, within a stretch or across the place where two meet, a
// Ctrl-Z, carriage returns, a last line without its line feed), the count
// is that of the one reading, which shows in the worksheets of /s it asks
// about: the program counting by stretches however short its input asks
// the reference program's questions and gives its worksheets, messages and
// exit code, for inputs whose count comes to two whole worksheets or to one
// line more.

#include "convert/scan.h"
#include "platform/threads.h"
#include "run/options.h"
#include "run/totals.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The layout's record is two characters: the reading takes four at most.
constexpr std::size_t kReading = 4;
constexpr int kTwoWorksheets = 16384;

// Lines of two digits, numbered from `from`.
std::string Lines(int count, int from) {
  std::string text;
  for (int line = from; line < from + count; ++line) text += std::to_string(10 + line % 90) + "\n";
  return text;
}

// The pieces the reading gives: a line (without its carriage returns, its
// line feed counted) in pieces of four characters; nothing after a Ctrl-Z.
int Pieces(const std::string& text) {
  int pieces = 0;
  std::size_t characters = 0;
  for (const char c : text) {
    if (c == '\x1A') break;
    if (c == '\r') continue;
    ++characters;
    if (c == '\n' || characters == kReading) {
      ++pieces;
      characters = 0;
    }
  }
  return pieces + (characters > 0 ? 1 : 0);
}

struct Counted {
  RunResult run;
  std::vector<std::string> files;
  std::vector<std::string> contents;
};

// Converts with /s into a folder where the second to fourth worksheets
// exist already, every question answered Y.
Counted Convert(const std::string& program, const std::string& input, const std::string& kind) {
  TempFolder folder;
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", "Value,2,N\n");
  for (const char* name : {"out-2.WK1", "out-3.WK1", "out-4.WK1"}) WriteFile(folder / name, "earlier");
  RunSettings answers;
  answers.standardInput = "YYYYYYYY";
  Counted counted;
  counted.run = RunProgram({program, "in.txt", "lay.txt", "/s", kind, "/wout"}, folder.path(), answers);
  counted.files = ListFolder(folder.path());
  for (const std::string& name : counted.files) counted.contents.push_back(ReadFile(folder / name));
  return counted;
}

struct StretchCase {
  const char* name;
  std::string input;
};

void PrintTo(const StretchCase& stretch, std::ostream* out) {
  *out << stretch.name;
}

class CountingByStretches : public ::testing::TestWithParam<StretchCase> {};

TEST_P(CountingByStretches, GivesWhatTheOneReadingGives) {
  // The text before the case's, padded to two worksheets less its pieces,
  // or to one line more; the case's text (up to a Ctrl-Z) ends the input.
  for (const int count : {kTwoWorksheets, kTwoWorksheets + 1}) {
    const std::string tail = GetParam().input;
    const std::string input = Lines(count - Pieces(tail), 0) + tail;
    ASSERT_EQ(Pieces(input), count);
    for (const char* kind : {"/ow", "/oc"}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(count));
      const Counted stretches = Convert(KOLVERTA_FORCED_WORKERS_BINARY, input, kind);
      const Counted reference = Convert(KOLVERTA_REFERENCE_BINARY, input, kind);
      EXPECT_EQ(stretches.run.exitCode, reference.run.exitCode);
      EXPECT_EQ(stretches.run.output, reference.run.output);
      EXPECT_EQ(stretches.files, reference.files);
      EXPECT_TRUE(stretches.contents == reference.contents) << "a file differs";
    }
  }
}

// A line that the reading takes in many pieces, over the middle of the
// input: it crosses the place where two stretches meet, whatever their
// number.
std::string AcrossTheMiddle() {
  return std::string(16000, '7') + "\n" + Lines(4000, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CountingByStretches,
    ::testing::Values(
        StretchCase{"PlainLines", ""},
        StretchCase{"LastLineWithoutItsLineFeed", "12"},
        StretchCase{"LastLineLongerThanTheReading", "123456789"},
        StretchCase{"LongLineWithinAStretch", "1234567\n" + Lines(8000, 0)},
        StretchCase{"LongLineAcrossStretches", AcrossTheMiddle()},
        StretchCase{"CarriageReturnsOfPlainLines", "12\r\n34\r\n" + Lines(9000, 0)},
        StretchCase{"CarriageReturnsWithinTheReading", "1\r\r2\n" + Lines(9000, 0)},
        StretchCase{"CtrlZ", Lines(16000, 0) + "\x1A" + Lines(8000, 0)}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return info.param.name; });
// clang-format on

// The scan itself, counting by stretches against the one reading: the same
// count and the same marks, those of a worksheet's lines (every 16th line)
// or of the worksheets of /s, for counts that stop at the row limit and
// counts read to the end. Each input is counted by stretches unless it
// holds what leaves it to the one reading, so that a count by stretches
// that fell back to the one reading cannot pass for one that did not.
struct ScanCase {
  const char* name;
  std::string input;
  bool split;      // with /s
  bool stretched;  // counted by stretches
};

void PrintTo(const ScanCase& scan, std::ostream* out) {
  *out << scan.name;
}

struct Scanned {
  std::int16_t result = -1;
  std::int64_t rowCount = -1;
  InputMarks marks;
  bool byStretches = false;  // the count came from stretches side by side
};

Scanned Scan(const std::string& name, bool split, std::int64_t stretchesFrom) {
  const Options saved = options;
  options.verbose = 0;
  options.splitInput = split ? 1 : 0;
  FileTotals totals{};
  totals.recordLength = 2;
  ScanFault fault;
  Scanned scanned;
  CountInStretchesFrom(stretchesFrom);
  const long before = CountsByStretches();
  scanned.result = ScanInput(name, totals, fault, &scanned.marks);
  scanned.byStretches = CountsByStretches() > before;
  CountInStretchesFrom(-1);
  options = saved;
  scanned.rowCount = totals.rowCount;
  return scanned;
}

class ScanByStretches : public ::testing::TestWithParam<ScanCase> {};

void ExpectAsTheOneReading(const ScanCase& c) {
  TempFolder folder;
  WriteFile(folder / "in.txt", c.input);
  const Scanned one = Scan(folder / "in.txt", c.split, INT64_MAX);
  const Scanned stretches = Scan(folder / "in.txt", c.split, 0);
  ASSERT_EQ(one.result, 0);
  EXPECT_FALSE(one.byStretches);
  EXPECT_EQ(stretches.result, 0);
  EXPECT_EQ(stretches.rowCount, one.rowCount);
  EXPECT_EQ(stretches.marks.lineStarts, one.marks.lineStarts);
  EXPECT_EQ(stretches.marks.worksheetStarts, one.marks.worksheetStarts);
  EXPECT_EQ(stretches.byStretches, c.stretched);
}

TEST_P(ScanByStretches, CountsAndMarksAsTheOneReading) {
  if (AvailableProcessors() < 2) GTEST_SKIP() << "one processor: the scan has no stretches";
  ExpectAsTheOneReading(GetParam());
}

// Enough worksheets for their first lines to be found on the stretches'
// threads too (four a stretch or more, on up to 16 stretches; 79 shares
// out unevenly among any number of them), one of them in the last line.
// The input is made here, not with the cases above, so that the test
// program does not hold it from its start.
TEST(ScanByStretchesOfSplit, FindsManyWorksheetsAsTheOneReading) {
  if (AvailableProcessors() < 2) GTEST_SKIP() << "one processor: the scan has no stretches";
  ExpectAsTheOneReading(ScanCase{"ManyWorksheetsOfSplit", Lines(8192 * 79, 0) + "1", true, true});
}

// The layout's record is two characters, a line of it three bytes with its
// line feed: a count that stops at the row limit (8193 pieces of four at
// most) reads the whole input by stretches only up to 32 772 bytes.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanByStretches,
    ::testing::Values(
        ScanCase{"AWorksheet", Lines(8192, 0), false, true},
        ScanCase{"AShortWorksheet", Lines(100, 0), false, true},
        ScanCase{"LastLineWithoutItsLineFeed", Lines(5000, 0) + "12", false, true},
        ScanCase{"PastTheRowLimit", Lines(9000, 0), false, true},
        ScanCase{"FarPastTheRowLimit", Lines(20000, 0), false, false},
        ScanCase{"CarriageReturns", "12\r\n3\r\r\n" + Lines(8190, 0), false, true},
        ScanCase{"LineLongerThanTheReading", Lines(3000, 0) + "123456\n" + Lines(3000, 0), false, false},
        ScanCase{"CtrlZ", Lines(3000, 0) + "\x1A" + Lines(3000, 0), false, false},
        ScanCase{"WorksheetsOfSplit", Lines(20000, 0), true, true},
        ScanCase{"WorksheetsOfSplitWithoutTheLastLineFeed", Lines(16384, 0) + "1", true, true}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
