// Inputs longer than a worksheet with /s: every 8192 lines go to a worksheet
// of their own, IN.WK1, IN-2.WK1, IN-3.WK1, ..., each a complete worksheet
// with its own heading row, range and cell index.

#include "support/run.h"
#include "support/spreadsheet_reader.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Runs the converter on generated inputs and checks its exit code, its printed output, the files
// left in the folder and the records inside the worksheets. Lines builds an input whose values
// show which line and part a cell came from; the Split fixture writes it with this layout to a
// temporary folder and starts the run. Records then parses a result for RangeAndIndex,
// FixedPrologue and Wk1Cells to take apart. Files that stand for earlier results have to be
// planted before the run. Tests with damaged input or other file names start the program directly
// instead of through Convert.
const std::string kLayout = "Line,6,N\nTag,4,L\n";

// Line n holds the number n and a tag that tells the part it belongs to.
std::string Lines(int count) {
  // The number is right-aligned to fill the six columns of the Line field. The padding is an
  // unsigned subtraction, so count must stay below 1000000.
  std::string input;
  for (int n = 1; n <= count; ++n) {
    std::string number = std::to_string(n);
    input += std::string(6 - number.size(), ' ') + number + "p" + std::to_string((n - 1) / 8192 + 1) + "\n";
  }
  return input;
}

// RANGE and the index entries, as words: start column, start row, end
// column, end row, then column, first row, last row for each column.
std::vector<int> RangeAndIndex(const std::vector<Wk1Record>& records) {
  std::vector<int> words;
  // Words are stored low byte first: the bytes 00 20 give 0x2000, which is 8192.
  auto word = [](const Wk1Record& record, std::size_t at) { return record.body[at] | record.body[at + 1] << 8; };
  // RANGE and the index are taken by position, right after BOF. With fewer records at() throws,
  // and the test fails.
  for (std::size_t at = 0; at < 8; at += 2) words.push_back(word(records.at(1), at));
  for (std::size_t at = 0; at < records.at(2).body.size(); at += 2) words.push_back(word(records.at(2), at));
  return words;
}

// The records in front of the first cell other than RANGE and the index:
// BOF, the column widths and the settings block.
std::vector<Wk1Record> FixedPrologue(const std::vector<Wk1Record>& records) {
  std::vector<Wk1Record> fixed;
  for (const Wk1Record& record : records) {
    // Label, number and formula records are the cells; the first of them ends the prologue.
    if (record.opcode == 0x000F || record.opcode == 0x000E || record.opcode == 0x0010) break;
    // RANGE and the index hold row numbers, which differ between a full worksheet and a shorter
    // last one, so they are left out of the comparison.
    if (record.opcode != 0x0006 && record.opcode != 0x0096) fixed.push_back(record);
  }
  return fixed;
}

bool SameRecords(const std::vector<Wk1Record>& a, const std::vector<Wk1Record>& b) {
  // Equal sizes are needed before the loop, which indexes b by the positions of a.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].opcode != b[i].opcode || a[i].body != b[i].body) return false;
  }
  return true;
}

// A new fixture, and so a new folder, is made for each test. Within one test the folder is kept
// between calls, so a second Convert finds the worksheets of the first.
class Split : public ::testing::Test {
 protected:
  // Rewrites both source files on each call and leaves everything else in the folder alone. The
  // answers become the standard input from which the overwrite questions are answered.
  RunResult Convert(int lines, std::vector<std::string> switches, const std::string& answers = "") {
    WriteFile(folder / "in.txt", Lines(lines));
    WriteFile(folder / "lay.txt", kLayout);
    std::vector<std::string> arguments = {"in.txt", "lay.txt"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    RunSettings settings;
    settings.standardInput = answers;
    return RunKolverta(arguments, folder.path(), settings);
  }
  std::vector<Wk1Record> Records(const std::string& name) {
    auto records = ParseWk1(ReadFile(folder / name));
    // An ASSERT cannot be used in a function that returns a value. After a broken file the list is
    // empty, so a later at() in the caller throws rather than comparing wrong records.
    EXPECT_TRUE(records.has_value()) << name << ": broken record frame";
    return records.value_or(std::vector<Wk1Record>{});
  }
  TempFolder folder;
};

// Up to 8192 lines /s changes nothing: the same worksheet, byte for byte.
struct SameBytesCase {
  const char* name;
  int lines;
  std::vector<std::string> switches;
};

// The parameter comes in through WithParamInterface because Split already derives from Test;
// TestWithParam would add a second Test base.
class SplitOfAShortInput : public Split, public ::testing::WithParamInterface<SameBytesCase> {};

TEST_P(SplitOfAShortInput, GivesTheSameWorksheet) {
  const SameBytesCase& c = GetParam();
  std::vector<std::string> plain = c.switches, split = c.switches;
  plain.push_back("/wplain");
  // The two runs get different output names, so both worksheets lie side by side in the folder and
  // can be compared.
  split.insert(split.end(), {"/wsplit", "/s"});
  RunResult without = Convert(c.lines, plain);
  RunResult with = Convert(c.lines, split);
  ASSERT_EQ(without.exitCode, 0) << without.output;
  ASSERT_EQ(with.exitCode, 0) << with.output;
  EXPECT_EQ(with.output, "Preprocessing input file\n\nsplit.WK1 successfully created.\n");
  std::string expected = ReadFile(folder / "plain.WK1");
  std::string actual = ReadFile(folder / "split.WK1");
  EXPECT_EQ(FirstDifference(expected, actual), "");
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files; the line
  // before it reports where they differ.
  EXPECT_TRUE(expected == actual);
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in.txt", "lay.txt", "plain.WK1", "split.WK1"}));
}

// 8192 lines is the largest input that fits one worksheet. With headings it takes rows 0 to 8192,
// with /t- rows 0 to 8191. The empty input with /t- has neither headings nor data.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitOfAShortInput,
    ::testing::Values(SameBytesCase{"ExactlyOneWorksheet", 8192, {}},
                      SameBytesCase{"ExactlyOneWorksheetWithoutHeadings", 8192, {"/t-"}},
                      SameBytesCase{"OneLine", 1, {"/fnc", "/flr"}},
                      SameBytesCase{"EmptyInput", 0, {"/t-"}}),
    [](const ::testing::TestParamInfo<SameBytesCase>& info) { return info.param.name; });

TEST_F(Split, OneLineMoreGivesASecondWorksheetWithItsOwnHeadings) {
  RunResult result = Convert(8193, {"/s"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // No row-limit warning; a success line for each worksheet.
  EXPECT_EQ(result.output,
            "Preprocessing input file\n"
            "\nin.WK1 successfully created."
            "\nin-2.WK1 successfully created.\n");
  // The expected lists are in byte order: '-' sorts before '.', and 'W' before 't'.
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in-2.WK1", "in.WK1", "in.txt", "lay.txt"}));

  auto first = Records("in.WK1");
  auto second = Records("in-2.WK1");
  // Columns 0 to 1 and rows 0 to 8192, then the same rows for each column: the heading in row 0
  // and 8192 lines below it.
  EXPECT_EQ(RangeAndIndex(first), (std::vector<int>{0, 0, 1, 8192, 0, 0, 8192, 1, 0, 8192}));
  EXPECT_EQ(RangeAndIndex(second), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1, 0, 1}));
  EXPECT_TRUE(SameRecords(FixedPrologue(first), FixedPrologue(second)));

  auto cells = Wk1Cells(first);
  EXPECT_EQ(cells.size(), 2u * 8193);
  // Cells are looked up by column first, then row.
  EXPECT_EQ(cells.at({0, 0}).text, "Line");
  EXPECT_EQ(cells.at({0, 1}).value, 1);
  EXPECT_EQ(cells.at({0, 8192}).value, 8192);
  cells = Wk1Cells(second);
  EXPECT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells.at({0, 0}).text, "Line");
  EXPECT_EQ(cells.at({1, 0}).text, "Tag");
  EXPECT_EQ(cells.at({0, 1}).value, 8193);
  EXPECT_EQ(cells.at({1, 1}).text, "p2");

  // The skip comes after the checks that need no other program, so those still run where ssconvert
  // is missing.
  if (!SpreadsheetReaderAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  using Rows = std::vector<std::vector<std::string>>;
  Rows shown = ReadBackCells(folder / "in.WK1", CellText::kShown);
  ASSERT_EQ(shown.size(), 8193u);
  EXPECT_EQ(shown.front(), (std::vector<std::string>{"Line", "Tag"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"1", "p1"}));
  EXPECT_EQ(shown.back(), (std::vector<std::string>{"8192", "p1"}));
  EXPECT_EQ(ReadBackCells(folder / "in-2.WK1", CellText::kShown),
            (Rows{{"Line", "Tag"}, {"8193", "p2"}}));
}

TEST_F(Split, TwentyThousandLinesWithoutHeadingsFillThreeWorksheets) {
  RunResult result = Convert(20000, {"/s", "/t-", "/v-"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");
  struct Part {
    const char* name;
    int rows;
    int firstLine;
  };
  const Part parts[] = {{"in.WK1", 8192, 1}, {"in-2.WK1", 8192, 8193}, {"in-3.WK1", 3616, 16385}};
  auto firstRecords = Records("in.WK1");
  for (const Part& part : parts) {
    SCOPED_TRACE(part.name);
    auto records = Records(part.name);
    int last = part.rows - 1;
    EXPECT_EQ(RangeAndIndex(records), (std::vector<int>{0, 0, 1, last, 0, 0, last, 1, 0, last}));
    EXPECT_TRUE(SameRecords(FixedPrologue(records), FixedPrologue(firstRecords)));
    auto cells = Wk1Cells(records);
    EXPECT_EQ(cells.size(), 2u * part.rows);
    EXPECT_EQ(cells.at({0, 0}).value, part.firstLine);
    EXPECT_EQ(cells.at({0, last}).value, part.firstLine + last);
    EXPECT_EQ(cells.count({0, part.rows}), 0u);
    EXPECT_EQ(records.back().opcode, 0x0001) << "ends with EOF";
  }
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in-2.WK1", "in-3.WK1", "in.WK1", "in.txt", "lay.txt"}));
}

// An input of exactly two worksheets' lines fills two: a worksheet of that
// name after them is never asked about, even with an answer waiting, and
// stays as it was.
TEST_F(Split, ExactlyTwoWorksheetsOfLinesFillTwoAndLeaveTheThirdNameAlone) {
  WriteFile(folder / "in-3.WK1", "old third");
  // The waiting y would let a wrongly asked question overwrite in-3.WK1, which the output and the
  // file's contents would both show.
  RunResult result = Convert(2 * 8192, {"/s"}, "y");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output,
            "Preprocessing input file\n"
            "\nin.WK1 successfully created."
            "\nin-2.WK1 successfully created.\n");
  EXPECT_EQ(ReadFile(folder / "in-3.WK1"), "old third");
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in-2.WK1", "in-3.WK1", "in.WK1", "in.txt", "lay.txt"}));
  auto second = Records("in-2.WK1");
  EXPECT_EQ(RangeAndIndex(second), (std::vector<int>{0, 0, 1, 8192, 0, 0, 8192, 1, 0, 8192}));
  auto cells = Wk1Cells(second);
  EXPECT_EQ(cells.size(), 2u * 8193);
  EXPECT_EQ(cells.at({0, 1}).value, 8193);
  EXPECT_EQ(cells.at({0, 8192}).value, 16384);
  EXPECT_EQ(second.back().opcode, 0x0001) << "ends with EOF";
}

TEST_F(Split, WithoutTheSwitchALongInputIsStillCut) {
  RunResult result = Convert(20000, {"/v-"});
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.txt", "lay.txt"}));
  // The cut comes after 8192 lines, which with the heading row makes 8193 rows of two cells; the
  // exit code is still 0.
  EXPECT_EQ(Wk1Cells(Records("in.WK1")).size(), 2u * 8193);
}

TEST_F(Split, WorksWithTheFormatSwitchesAndTheListing) {
  RunResult result = Convert(8193, {"/s", "/v-", "/fnc", "/flc", "/l"});
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$").empty(), false);
  auto cells = Wk1Cells(Records("in-2.WK1"));
  // Currency format with no decimals, since the layout's N gives none; a field of type N2 would
  // have 0xA2.
  EXPECT_EQ(cells.at({0, 1}).format, 0x80 + 0x20);
  EXPECT_EQ(cells.at({1, 1}).prefix, '^');
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"TMP1.$$$", "in-2.WK1", "in.WK1", "in.txt", "lay.txt"}));
}

// The names of the later worksheets are asked about after the scan, before
// anything is written.
TEST_F(Split, AnExistingLaterWorksheetIsAskedAbout) {
  WriteFile(folder / "in-2.WK1", "old second");
  RunResult result = Convert(20000, {"/s"}, "n");
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "Preprocessing input file\nin-2.WK1 already exists.  Overwrite? (Y/N) n\n");
  EXPECT_EQ(ReadFile(folder / "in-2.WK1"), "old second");
  // in.WK1 is missing too, although its own name was free: one refusal stops the whole run.
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in-2.WK1", "in.txt", "lay.txt"}));
}

TEST_F(Split, EveryExistingWorksheetIsAskedAboutInTurn) {
  WriteFile(folder / "in.WK1", "old first");
  WriteFile(folder / "in-3.WK1", "old third");
  WriteFile(folder / "in-4.WK1", "beyond the last");
  // Two answers are enough for three worksheets, because in-2.WK1 does not exist and is not asked
  // about.
  RunResult result = Convert(20000, {"/s", "/v-"}, "yy");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "in.WK1 already exists.  Overwrite? (Y/N) y\n"
            "in-3.WK1 already exists.  Overwrite? (Y/N) y\n");
  // 3616 lines and the heading row.
  EXPECT_EQ(Wk1Cells(Records("in-3.WK1")).size(), 2u * 3617);
  // A worksheet of an earlier, longer run beyond the new last one stays.
  EXPECT_EQ(ReadFile(folder / "in-4.WK1"), "beyond the last");
}

// A run that ends early leaves none of its worksheets, also those it had
// finished.
TEST_F(Split, InvalidDataInTheThirdWorksheetLeavesNoneBehind) {
  std::string input = Lines(20000);
  input.replace(input.find("17000p3"), 7, "17x00p3");
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", kLayout);
  // Convert would write the valid input over the damaged one, so the program is started directly.
  // /et makes it stop at the invalid number.
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/s", "/et"}, folder.path());
  EXPECT_EQ(result.exitCode, 250);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nInvalid number in field 1 (line 17000, Line)\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

TEST_F(Split, InvalidDataInTheThirdWorksheetKeepsEveryEarlierOne) {
  std::string input = Lines(20000);
  input.replace(input.find("17000p3"), 7, "17x00p3");
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", kLayout);
  const std::vector<std::string> parts = {"in.WK1", "in-2.WK1", "in-3.WK1"};
  for (const std::string& part : parts) WriteFile(folder / part, "earlier " + part);
  RunSettings answers;
  // One yes for each of the three planted worksheets. Agreeing to overwrite must not cost the old
  // contents when the run fails later.
  answers.standardInput = "yyy";
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/s", "/et", "/v-"}, folder.path(), answers);
  EXPECT_EQ(result.exitCode, 250);
  for (const std::string& part : parts) EXPECT_EQ(ReadFile(folder / part), "earlier " + part);
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"in-2.WK1", "in-3.WK1", "in.WK1", "in.txt", "lay.txt"}));
}

TEST_F(Split, AWorksheetThatCannotBeOpenedLeavesNoneBehind) {
  // A directory of that name makes opening the third worksheet fail. No question is asked about
  // it, and the directory itself stays.
  ASSERT_EQ(mkdir((folder / "in-3.WK1").c_str(), 0700), 0);
  RunResult result = Convert(20000, {"/s"});
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nCannot open WK1 File in-3.WK1 (Is a directory)\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in-3.WK1", "in.txt", "lay.txt"}));
}

// A later worksheet may not replace a file the run reads.
struct CoincideCase {
  const char* name;
  std::string input;
  std::string layout;
  std::vector<std::string> switches;
};

// Stands apart from Split because the names of the input and the layout vary from case to case.
class SplitNameIsASource : public ::testing::TestWithParam<CoincideCase> {};

TEST_P(SplitNameIsASource, IsRefused) {
  const CoincideCase& c = GetParam();
  TempFolder folder;
  // One line more than a worksheet holds, so that a second name is needed at all.
  std::string input = Lines(8193);
  WriteFile(folder / c.input, input);
  WriteFile(folder / c.layout, kLayout);
  std::vector<std::string> arguments = {c.input, c.layout};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult result = RunKolverta(arguments, folder.path());
  EXPECT_EQ(result.exitCode, 255);
  const std::string refusal =
      "\nSource and target file names coincide \nUse \\w command line parameter to specify unique output file.\n"
      "Kolverta v1.1\n";
  // The usage text that follows is cut off before comparing. The refusal comes after the
  // preprocessing message, as the scan has to count the lines before the later names are known.
  EXPECT_EQ(result.output.substr(0, result.output.find("Usage:")), "Preprocessing input file\n" + refusal);
  EXPECT_EQ(ReadFile(folder / c.input), input);
  EXPECT_EQ(ReadFile(folder / c.layout), kLayout);
  EXPECT_EQ(ListFolder(folder.path()).size(), 2u) << "nothing written";
}

// The second names derive from the input name, from /wout, and from /wx.txt, whose extension is
// replaced to give x-2.WK1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitNameIsASource,
    ::testing::Values(CoincideCase{"SecondNameIsTheLayout", "in.txt", "in-2.WK1", {"/s"}},
                      CoincideCase{"SecondNameIsTheLayoutByAGivenName", "in.txt", "out-2.WK1", {"/s", "/wout"}},
                      CoincideCase{"SecondNameIsTheInput", "x-2.WK1", "lay.txt", {"/s", "/wx.txt"}}),
    [](const ::testing::TestParamInfo<CoincideCase>& info) { return info.param.name; });

}  // namespace
