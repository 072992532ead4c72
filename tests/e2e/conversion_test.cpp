// Whole conversions through the real binary: a layout and an input in, the
// errorlevel, standard output and the worksheet's cells out.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A cell as text: a label with its prefix ("'abc"), a number ("=1.5"), or ERR.
std::string CellText(const Wk1Cell& cell) {
  if (cell.kind == CellKind::kLabel) return std::string(1, cell.prefix) + cell.text;
  if (cell.kind == CellKind::kError) return "ERR";
  char shown[40];
  // Seventeen significant digits tell any two doubles apart, so a value one rounding step off
  // fails its case: the double nearest 1.23 prints as =1.23, its upper neighbour as
  // =1.2300000000000002. The longest result, sign and exponent included, is well under 40
  // characters.
  std::snprintf(shown, sizeof shown, "=%.17g", cell.value);
  return shown;
}

using CellMap = std::map<std::pair<int, int>, std::string>;

// Keys are {column, row}, both counted from zero, so {1, 0} is the second column of the top row.
CellMap CellsOf(const std::string& worksheet) {
  auto records = ParseWk1(worksheet);
  // EXPECT rather than ASSERT, because ASSERT macros return void and this function returns a map.
  // The check further down then returns an empty map, so a broken frame is not dereferenced.
  EXPECT_TRUE(records.has_value()) << "broken record frame";
  CellMap cells;
  if (!records) return cells;
  for (const auto& [address, cell] : Wk1Cells(*records)) cells[address] = CellText(cell);
  return cells;
}

// std::map iterates by column, then row, so equal maps give equal text. Comparing this text lets a
// failed case print one cell per line, such as "(0,1) 'xyz".
std::string Show(const CellMap& cells) {
  std::string text;
  for (const auto& [address, value] : cells) {
    text += "(" + std::to_string(address.first) + "," + std::to_string(address.second) + ") " +
            value + "\n";
  }
  return text;
}

struct ConversionCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // One field per line: name, width and type, where the type can carry decimals ("N 2") or a date
  // or time pattern. An N after it leaves the field out, as in "Skip,3,L,N"; a number after Y
  // orders the columns, so order 1 lands in column 0 and order 2 in column 1.
  std::string layout;
  std::string input;
  std::vector<std::string> switches;
  // The table uses 0 for success, 250 when /et meets data it cannot convert, and 252 for a line
  // longer than the record. Zero also decides whether the worksheet is read at all.
  int exitCode;
  CellMap cells;  // expected cells; ignored when the run fails
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

// The names are relative because the binary gets the temporary folder along with its arguments,
// and the worksheet is then looked for there under the input's name.
TEST_P(Conversions, GiveTheirCellsAndErrorlevel) {
  const ConversionCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "in.txt", c.input);
  WriteFile(folder / "lay.txt", c.layout);
  // /v- keeps the run quiet, which is why the empty output expected below holds for failing cases
  // too. A case's own switches follow it.
  std::vector<std::string> arguments = {"in.txt", "lay.txt", "/v-"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult result = RunKolverta(arguments, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, "");
  if (c.exitCode != 0) {
    EXPECT_FALSE(PathExists(folder / "in.WK1")) << "a failed run leaves no worksheet";
    // There is no worksheet to read after a failure, so the expected cells are left unused.
    return;
  }
  CellMap cells = CellsOf(ReadFile(folder / "in.WK1"));
  EXPECT_EQ(Show(cells), Show(c.cells));
}

// Fields start at 0, 5 and 10 and the record is 15 wide; the cases depend on these numbers. A
// 7-character line gives "aaaaa" and "bb" and does not reach the third field. A 10-character line
// ends exactly where the third field starts, which still yields an empty label. Fifteen characters
// fit, sixteen end the run with 252.
const std::string kThreeFives = "A,5,L\nB,5,L\nC,5,L\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FieldWalk, Conversions,
    ::testing::Values(
        ConversionCase{"FullLine", kThreeFives, "aaaaabbbbbccccc\n", {"/t-"}, 0,
                       {{{0, 0}, "'aaaaa"}, {{1, 0}, "'bbbbb"}, {{2, 0}, "'ccccc"}}},
        ConversionCase{"ShortLineCutsTheSecondField", kThreeFives, "aaaaabb\n", {"/t-"}, 0,
                       {{{0, 0}, "'aaaaa"}, {{1, 0}, "'bb"}}},
        ConversionCase{"LineEndingAtAFieldBoundaryReachesTheNext", kThreeFives, "aaaaabbbbb\n",
                       {"/t-"}, 0, {{{0, 0}, "'aaaaa"}, {{1, 0}, "'bbbbb"}, {{2, 0}, "'"}}},
        ConversionCase{"EmptyLineReachesOnlyTheFirstField", kThreeFives, "\nxyz\n", {"/t-"}, 0,
                       {{{0, 0}, "'"}, {{0, 1}, "'xyz"}}},
        ConversionCase{"NumberFieldAtTheEndOfTheLineGivesNoCell", "A,5,L\nB,5,N\n", "aaaaa\n",
                       {"/t-"}, 0, {{{0, 0}, "'aaaaa"}}},
        ConversionCase{"ExcludedFieldShiftsTheNext", "A,2,L\nSkip,3,L,N\nB,2,N\n", "ab---12\n",
                       {"/t-"}, 0, {{{0, 0}, "'ab"}, {{1, 0}, "=12"}}},
        ConversionCase{"HeadingsOn", "Name,4,L\nQty,3,N\n", "abcd 12\nefgh  3\n", {}, 0,
                       {{{0, 0}, "'Name"}, {{1, 0}, "'Qty"}, {{0, 1}, "'abcd"}, {{1, 1}, "=12"},
                        {{0, 2}, "'efgh"}, {{1, 2}, "=3"}}},
        ConversionCase{"HeadingsOff", "Name,4,L\nQty,3,N\n", "abcd 12\n", {"/t-"}, 0,
                       {{{0, 0}, "'abcd"}, {{1, 0}, "=12"}}},
        ConversionCase{"OrderValuesPlaceTheColumns", "A,1,L,Y,2\nB,1,L,Y,1\n", "ab\n", {"/t-"}, 0,
                       {{{1, 0}, "'a"}, {{0, 0}, "'b"}}},
        ConversionCase{"LineOfTheRecordWidth", kThreeFives, "aaaaabbbbbccccc\n", {"/t-", "/et"}, 0,
                       {{{0, 0}, "'aaaaa"}, {{1, 0}, "'bbbbb"}, {{2, 0}, "'ccccc"}}},
        ConversionCase{"LineOneLongerThanTheRecord", kThreeFives, "aaaaabbbbbccccc\naaaaabbbbbcccccX\n",
                       {}, 252, {}},
        ConversionCase{"VeryLongLine", kThreeFives, std::string(100000, 'x') + "\n", {}, 252, {}},
        ConversionCase{"CarriageReturnsAreDropped", kThreeFives, "aa\rbbb\r\nccccc\r\n", {"/t-"}, 0,
                       {{{0, 0}, "'aabbb"}, {{1, 0}, "'"}, {{0, 1}, "'ccccc"}, {{1, 1}, "'"}}},
        ConversionCase{"CtrlZEndsTheInput", kThreeFives, "one\ntwo\x1Athree\nfour\n", {"/t-"}, 0,
                       {{{0, 0}, "'one"}, {{0, 1}, "'two"}}},
        ConversionCase{"DecimalsAreReadAsTheLayoutReaderReadsThem", "Qty,3,N 2\n", "123\n",
                       {"/t-"}, 0, {{{0, 0}, "=1.23"}}},
        ConversionCase{"LabelPrefixes", "A,3,L\n", "abc\n", {"/t-", "/flr"}, 0, {{{0, 0}, "\"abc"}}},
        ConversionCase{"InvalidDataGivesErrorCells", "Qty,3,N\nDay,8,Dm/d/y\nAt,5,Th:m\n",
                       "1x302/30/9925:00\n 12\n", {"/t-", "/en"}, 0,
                       {{{0, 0}, "ERR"}, {{1, 0}, "ERR"}, {{2, 0}, "ERR"}, {{0, 1}, "=12"}}},
        ConversionCase{"InvalidDataEndsTheRunWithStop", "Qty,3,N\n", " 12\n1x3\n", {"/et"}, 250, {}},
        ConversionCase{"InvalidDateEndsTheRunWithStop", "Day,8,Dm/d/y\n", "02/30/99\n", {"/et"}, 250, {}},
        ConversionCase{"InvalidTimeEndsTheRunWithStop", "At,5,Th:m\n", "12:60\n", {"/et"}, 250, {}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });
// clang-format on

TEST(Conversion, ShowsItsProgressAsPlainTextWhenOutputIsNoTerminal) {
  TempFolder folder;
  // Neither line is a number, yet the run ends with 0 because /et is not given. The messages count
  // input lines, so the heading row does not shift them.
  WriteFile(folder / "in.txt", "abc\n1x3\n");
  WriteFile(folder / "lay.txt", "Qty,3,N\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Preprocessing input file\n"
            "\nInvalid number in field 1 (line 1, Qty)"
            "\nInvalid number in field 1 (line 2, Qty)"
            "\n2 fields could not be read, the first on line 1"
            "\nin.WK1 successfully created.\n");
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

TEST(Conversion, ReportsAFailureInTheMessageTexts) {
  TempFolder folder;
  // Four characters against a record width of three, the smallest excess that fails.
  WriteFile(folder / "in.txt", "abcd\n");
  WriteFile(folder / "lay.txt", "Name,3,L\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nInvalid record length in file in.txt (line 1)\n");
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
}

// The row limit: 8192 lines fit, the 8193rd and later are left out.
class RowLimit : public ::testing::Test {
 protected:
  // Line i holds the number i, so a cell's value tells which input line it came from. With
  // headings on, row 8192 must hold 8192. The field width of 5 has room for any count used here.
  RunResult Convert(int lines, std::vector<std::string> switches) {
    std::string input;
    for (int i = 1; i <= lines; ++i) input += std::to_string(i) + "\n";
    WriteFile(folder / "in.txt", input);
    WriteFile(folder / "lay.txt", "Line,5,N\n");
    std::vector<std::string> arguments = {"in.txt", "lay.txt"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    return RunKolverta(arguments, folder.path());
  }
  // Call it after Convert, since it reads the file that run wrote. A broken frame makes value()
  // throw, which ends the test as a failure.
  std::vector<Wk1Record> Records() { return ParseWk1(ReadFile(folder / "in.WK1")).value(); }
  // Convert and Records share this folder. GoogleTest builds a new fixture for each test, so no
  // worksheet is carried over from one to the next.
  TempFolder folder;
  const std::string success = "\nin.WK1 successfully created.\n";
};

// RANGE and the index entry of the one column, as words.
std::vector<int> RangeAndIndex(const std::vector<Wk1Record>& records) {
  std::vector<int> words;
  // Words are stored low byte first, and << binds tighter than |, so only the second byte is
  // shifted: 0x00, 0x20 gives 0x2000, which is 8192. The caller must pass at least three records,
  // as the indexes are not checked.
  for (int at : {0, 2, 4, 6}) words.push_back(records[1].body[at] | records[1].body[at + 1] << 8);
  for (int at : {0, 2, 4}) words.push_back(records[2].body[at] | records[2].body[at + 1] << 8);
  return words;
}

TEST_F(RowLimit, ExactlyTheLimitPassesWithoutAMessage) {
  RunResult result = Convert(8192, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "Preprocessing input file\n" + success);
  auto records = Records();
  // The last word of each group is the last row in use. The heading takes row 0 and the data rows
  // 1 to 8192, hence 8192 here and 8193 cells below.
  EXPECT_EQ(RangeAndIndex(records), (std::vector<int>{0, 0, 0, 8192, 0, 0, 8192}));
  auto cells = Wk1Cells(records);
  EXPECT_EQ(cells.size(), 8193u);
  EXPECT_EQ(cells.at({0, 8192}).value, 8192);
}

TEST_F(RowLimit, OneLineMoreIsCutWithAWarning) {
  RunResult result = Convert(8193, {});
  EXPECT_EQ(result.exitCode, 0);
  // The limit is reported twice, and the texts differ: the first has a space after 8192, the
  // second does not and adds the /s hint. The comparison is exact, so that space matters.
  EXPECT_EQ(result.output,
            "Preprocessing input file\n"
            "\nFile has more rows than 1-2-3 maximum of 8192 \nOutput file will contain the first 8192 rows\n"
            "\nFile has more rows than 1-2-3 maximum of 8192\nOutput file will contain the first 8192 rows"
            "\nUse /s to convert every line into several worksheets" +
                success);
  auto records = Records();
  EXPECT_EQ(RangeAndIndex(records), (std::vector<int>{0, 0, 0, 8192, 0, 0, 8192}));
  auto cells = Wk1Cells(records);
  EXPECT_EQ(cells.size(), 8193u);  // the heading and 8192 data rows
  EXPECT_EQ(cells.at({0, 8192}).value, 8192);
  EXPECT_EQ(cells.count({0, 8193}), 0u);
}

TEST_F(RowLimit, HoldsWithoutHeadingsToo) {
  RunResult result = Convert(9000, {"/t-", "/v-"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  auto records = Records();
  // The limit counts data rows, not worksheet rows. Without a heading the data fills rows 0 to
  // 8191, so the last row is one less than in the tests above, and 808 of the 9000 lines are
  // dropped.
  EXPECT_EQ(RangeAndIndex(records), (std::vector<int>{0, 0, 0, 8191, 0, 0, 8191}));
  EXPECT_EQ(Wk1Cells(records).size(), 8192u);
}

TEST_F(RowLimit, AnOverlongLineAfterTheLimitIsNeverRead) {
  std::string input;
  for (int i = 1; i <= 8192; ++i) input += "1\n";
  input += std::string(50, 'x') + "\n";
  WriteFile(folder / "in.txt", input);
  WriteFile(folder / "lay.txt", "Line,5,N\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
}

TEST(Conversion, EmptyInputWithoutHeadingsWritesAnEmptyRange) {
  TempFolder folder;
  WriteFile(folder / "in.txt", "");
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/t-", "/v-"}, folder.path());
  // ASSERT, because everything after it needs the worksheet to exist.
  ASSERT_EQ(result.exitCode, 0);
  auto records = ParseWk1(ReadFile(folder / "in.WK1")).value();
  // The last row is the row count minus one; with no rows that is -1, which is 0xFFFF in a 16-bit
  // word.
  EXPECT_EQ(RangeAndIndex(records), (std::vector<int>{0, 0, 0, 0xFFFF, 0, 0, 0xFFFF}));
  EXPECT_TRUE(Wk1Cells(records).empty());
}

TEST(Conversion, NamesTheWorksheetAfterTheInput) {
  TempFolder folder;
  // With no extension to replace, .WK1 is simply appended.
  WriteFile(folder / "DATA", "abc\n");
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  RunResult result = RunKolverta({"DATA", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(PathExists(folder / "DATA.WK1"));
}

TEST(Conversion, UsesALongNameWhole) {
  TempFolder folder;
  std::string name(120, 'n');
  WriteFile(folder / (name + ".txt"), "abc\n");
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  RunResult result = RunKolverta({name + ".txt", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  // Comparing the whole listing also catches a worksheet written under a shortened name. The
  // expected order is by byte value, so .WK1 comes before .txt.
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"lay.txt", name + ".WK1", name + ".txt"}));
}

TEST(Conversion, AWorksheetThatCannotBeOpenedIsReported) {
  TempFolder folder;
  WriteFile(folder / "in.txt", "abc\n");
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  // A directory with the worksheet's name makes opening it for writing fail whatever the user's
  // permissions. The quotes keep a path with spaces in one piece for the shell. Without the
  // directory the run would succeed, hence the ASSERT.
  ASSERT_EQ(std::system(("mkdir '" + (folder / "in.WK1") + "'").c_str()), 0);
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nCannot open WK1 File in.WK1 (Is a directory)\n");
}

TEST(Conversion, AMissingInputIsReported) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nError reading input file in.txt (No such file or directory)\n");
  // The layout must be the only file left, so a missing input does not leave an empty worksheet
  // behind.
  EXPECT_TRUE(ListFolder(folder.path()) == std::vector<std::string>{"lay.txt"});
}

TEST(Conversion, TooManyColumnsEndTheRunBeforeTheWorksheetIsTouched) {
  TempFolder folder;
  std::string layout;
  // 257 included columns, one more than a worksheet holds.
  for (int i = 0; i < 257; ++i) layout += "F" + std::to_string(i) + ",1,L\n";
  WriteFile(folder / "in.txt", "abc\n");
  WriteFile(folder / "lay.txt", layout);
  WriteFile(folder / "in.WK1", "old");
  RunSettings answer;
  // Answers the overwrite question, so the run gets past it and reaches the column check.
  answer.standardInput = "y";
  RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path(), answer);
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output,
            "in.WK1 already exists.  Overwrite? (Y/N) y\n"
            "\nNumber of included columns exceeds 1-2-3 maximum of 256 \n");
  // The old content must survive even though overwriting was agreed to. The expected output also
  // lacks the preprocessing line, so the check comes before that step.
  EXPECT_EQ(ReadFile(folder / "in.WK1"), "old");
}

TEST(Conversion, ExactlyTheColumnLimitRuns) {
  TempFolder folder;
  std::string layout;
  for (int i = 0; i < 256; ++i) layout += "F" + std::to_string(i) + ",1,L\n";
  WriteFile(folder / "in.txt", std::string(256, 'x') + "\n");
  WriteFile(folder / "lay.txt", layout);
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  // 256 headings plus 256 one-character labels make 512 cells.
  EXPECT_EQ(Wk1Cells(ParseWk1(ReadFile(folder / "in.WK1")).value()).size(), 512u);
}

}  // namespace
