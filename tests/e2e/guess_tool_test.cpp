// kolverta-layout --guess as a user meets it: the layout on standard output
// (or in the file of -o), the report on standard error, the exit statuses,
// the header options, a sample, and the files it can make nothing of.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives kolverta-layout a data.txt in a temporary folder and compares its exit status, standard
// output and standard error with expected text. A table drives the short cases through one
// parameterised test. The separate tests after it need more than one run's streams can show: a
// layout sent to a file, generated data, or a layout handed on to kolverta for a conversion. The
// clean sample, its layout and its report are shared between table and tests, so a change to one
// has to be carried into the other two and into the header cases built on the sample.
const std::string kClean =
    "    1 ANNA     1982-12-12\n"
    "    2 BERT     2017-01-27\n"
    "    3 CARL     2009-04-21\n"
    "    4 DORA     1956-03-04\n"
    "    5 EMIL     1997-08-28\n"
    "    6 FRIDA    1981-07-18\n"
    "    7 GUSTAV   1963-10-08\n"
    "    8 HANNA    1951-12-07\n"
    "    9 IVAR     2002-05-06\n"
    "   10 JONAS    1999-03-25\n"
    "   11 KARIN    1959-03-20\n"
    "   12 LARS     2006-03-05\n";
// The widths add up to the 25 columns of a line: 5 + 1 + 9 + 10. The blank column 6 becomes a
// FILLER marked N, while the padding after the names stays inside F2, which runs up to the date.
const std::string kCleanLayout = "F1,5,N0,Y\nFILLER,1,L,N\nF2,9,L,Y\nF3,10,Dyy-m-d,Y\n";
// Columns are counted from 1 and the FILLER gets no line of its own, so F1 ends at 5 and F2 begins
// at 7.
const std::string kCleanReport =
    "kolverta-layout: data.txt: 12 lines, 25 columns\n"
    "kolverta-layout: data.txt: F1: columns 1-5, N0: 12 numbers, 0 blank\n"
    "kolverta-layout: data.txt: F2: columns 7-15, L: 12 texts, 0 blank; edge: columns blank on every line before it\n"
    "kolverta-layout: data.txt: F3: columns 16-25, Dyy-m-d: 12 dates, 0 blank; edge: a date\n";
// Closes the error text when options do not go together; the refusals that concern a file end
// without it.
const std::string kTry = "Try 'kolverta-layout --help' for more information.\n";

struct GuessToolCase {
  const char* name;
  // Written in every case, also where the arguments name another file; an empty string makes an
  // empty file.
  std::string data;  // data.txt
  std::vector<std::string> arguments;
  // In the table 0 goes with a layout and no doubt, 1 with a layout whose report adds a doubt or a
  // remark, and 2 with no layout.
  int exitCode;
  // Compared whole, so an empty string demands that nothing was printed, as in each case with
  // status 2.
  std::string output;
  std::string errors;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct. Failures then show the case name instead of the raw members.
void PrintTo(const GuessToolCase& c, std::ostream* out) {
  *out << c.name;
}

class GuessTool : public ::testing::TestWithParam<GuessToolCase> {};

TEST_P(GuessTool, AnswersWithItsStatusLayoutAndReport) {
  const GuessToolCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "data.txt", c.data);
  // The run starts inside the folder, so the arguments can be bare names and the messages repeat
  // them without a temporary path, which lets the expected text be fixed.
  const RunResult result = RunKolvertaLayout(c.arguments, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.errors, c.errors);
  // Matters most where -o names data.txt itself: the refusal has to come before the file is opened
  // for writing, or the data would be lost.
  EXPECT_EQ(ReadFile(folder / "data.txt"), c.data) << "the data is only ever read";
}

// Built from kClean, which has to be defined above it in this file to be initialised first. BORN
// fills columns 16-19 only, the width of a year, which is why the dates split there when the line
// counts as a record.
const std::string kWithHeader = "   ID NAME     BORN\n" + kClean;

// clang-format off
const GuessToolCase kCases[] = {
    {"AGuessWithoutADoubt", kClean, {"--guess", "data.txt"}, 0, kCleanLayout, kCleanReport},
    {"TheNamesOfAHeader", kWithHeader, {"--guess", "data.txt"}, 1, "ID,5,N0,Y\nFILLER,1,L,N\nNAME,9,L,Y\nBORN,10,Dyy-m-d,Y\n",
     "kolverta-layout: data.txt: 12 lines, 25 columns\n"
     "kolverta-layout: data.txt: ID: columns 1-5, N0: 12 numbers, 0 blank\n"
     "kolverta-layout: data.txt: NAME: columns 7-15, L: 12 texts, 0 blank; edge: columns blank on every line before it\n"
     "kolverta-layout: data.txt: BORN: columns 16-25, Dyy-m-d: 12 dates, 0 blank; edge: a date\n"
     "kolverta-layout: data.txt: line 1 reads as names over columns of numbers: the labels come from it; kolverta reads it as a record, so leave it out (tail -n +2)\n"},
    // Without a header the first line is a record like the others: its
    // names are texts over the numbers and the dates.
    {"NoHeaderWhenTold", kWithHeader, {"--guess", "--no-header", "data.txt"}, 1, "FILLER,3,L,N\nF1,3,L,Y\nF2,9,L,Y\nF3,4,L,Y\nF4,3,N0,Y\nF5,3,N0,Y\n",
     "kolverta-layout: data.txt: 13 lines, 25 columns\n"
     "kolverta-layout: data.txt: F1: columns 4-6, L: 13 texts, 0 blank; doubt: 12 of 13 values read as numbers (line 1 is not): the layout says L\n"
     "kolverta-layout: data.txt: F2: columns 7-15, L: 13 texts, 0 blank; edge: columns blank on every line before it\n"
     "kolverta-layout: data.txt: F3: columns 16-19, L: 13 texts, 0 blank; edge: columns blank on every line before it; doubt: 12 of 13 values read as numbers (line 1 is not): the layout says L\n"
     "kolverta-layout: data.txt: F4: columns 20-22, N0: 12 numbers, 1 blank; edge: a sign after a digit opens it on 12 lines\n"
     "kolverta-layout: data.txt: F5: columns 23-25, N0: 12 numbers, 1 blank; edge: a sign after a digit opens it on 12 lines\n"},
    {"TheFirstLineHoldsTheNamesWhenTold", "QTY  CITY\n  12 OSLO\n   7 BERN\n", {"--guess", "--header", "data.txt"}, 1,
     "QTY,4,N0,Y\nFILLER,1,L,N\nCITY,4,L,Y\n",
     "kolverta-layout: data.txt: 2 lines, 9 columns\n"
     "kolverta-layout: data.txt: QTY: columns 1-4, N0: 2 numbers, 0 blank\n"
     "kolverta-layout: data.txt: CITY: columns 6-9, L: 2 texts, 0 blank; edge: columns blank on every line before it\n"
     "kolverta-layout: data.txt: line 1 holds the names: the labels come from it; kolverta reads it as a record, so leave it out (tail -n +2)\n"
     "kolverta-layout: data.txt: only 2 lines to go on: the edges and kinds of the fields rest on them alone\n"},
    {"AnEmptyFileGivesNoLayout", "", {"--guess", "data.txt"}, 2, "", "kolverta-layout: data.txt: no layout: the file holds no records\n"},
    {"BlankLinesGiveNoLayout", "  \n\n   \n", {"--guess", "data.txt"}, 2, "", "kolverta-layout: data.txt: no layout: the file holds only blank lines\n"},
    {"AMissingFile", "", {"--guess", "none.txt"}, 2, "", "kolverta-layout: none.txt: no layout: the file cannot be opened as a file for reading\n"},
    {"AFolderIsNoDataFile", "", {"--guess", "."}, 2, "", "kolverta-layout: .: no layout: the file cannot be opened as a file for reading\n"},
    {"TheLayoutMayNotReplaceTheData", kClean, {"--guess", "-o", "data.txt", "data.txt"}, 2, "", "kolverta-layout: data.txt: is the data file itself: the layout goes to another file\n"},
    {"HeaderOptionsGoWithAGuess", kClean, {"--header", "data.txt"}, 2, "", "kolverta-layout: --header goes with --guess\n" + kTry},
    {"DictionaryOptionsDoNot", kClean, {"--guess", "--from=sas", "data.txt"}, 2, "", "kolverta-layout: --from reads a dictionary, which --guess does not\n" + kTry},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GuessTool, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<GuessToolCase>& info) {
  // The name becomes part of the test's name, so it has to be unique in the table and made of
  // letters and digits.
  return info.param.name;
});

// A plain TEST does not use the fixture class. It can share the name because the table's cases are
// registered under Table/GuessTool.
TEST(GuessTool, WritesTheLayoutToTheFileOfTheOutputOption) {
  TempFolder folder;
  WriteFile(folder / "data.txt", kClean);
  const RunResult result = RunKolvertaLayout({"--guess", "-o", "data.lay", "data.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  // The report stays on standard error when the layout goes to a file.
  EXPECT_EQ(result.errors, kCleanReport);
  EXPECT_EQ(ReadFile(folder / "data.lay"), kCleanLayout);
}

// A sample reads the first lines and then lines spread over the file; the
// report says so.
TEST(GuessTool, ReadsASampleOfALargeFile) {
  // The fixed seed repeats the same data on every run with the same standard library.
  std::mt19937 random(25);
  std::string data;
  for (int i = 0; i < 20000; ++i) {
    const std::string first = std::to_string(std::uniform_int_distribution<int>(1, 999)(random));
    const std::string second = std::to_string(std::uniform_int_distribution<int>(1, 99999)(random));
    // Right-aligns both numbers in 6 columns: 42 and 1234 give "    42  1234". The ranges stop at
    // 3 and 5 digits, so the subtraction cannot wrap below zero and a blank always parts the two
    // fields.
    data += std::string(6 - first.size(), ' ') + first + std::string(6 - second.size(), ' ') + second + "\n";
  }
  TempFolder folder;
  WriteFile(folder / "data.txt", data);
  const RunResult result = RunKolvertaLayout({"--guess", "--lines=500", "data.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "F1,6,N0,Y\nF2,6,N0,Y\n");
  // Only the start is compared, since rfind from position 0 matches nowhere else; the sample's
  // figures are left open.
  EXPECT_EQ(result.errors.rfind("kolverta-layout: data.txt: a sample of ", 0), 0u) << result.errors;
}

// More fields than a worksheet holds: all are written, with the remark; a
// range keeps the worksheet's worth included.
TEST(GuessTool, SaysWhenAWorksheetCannotHoldEveryField) {
  std::string line;
  // Gives 300 one-digit numbers, each followed by a blank. The digits run from 1 to 9 and start
  // over, so k = 8 gives 9 and k = 9 gives 1.
  for (int k = 0; k < 300; ++k) line += std::to_string(k % 9 + 1) + " ";
  std::string data;
  for (int i = 0; i < 30; ++i) data += line + "\n";
  TempFolder folder;
  WriteFile(folder / "data.txt", data);
  const RunResult all = RunKolvertaLayout({"--guess", "data.txt"}, folder.path());
  // The layout is still written, but the remark about the worksheet raises the status from 0 to 1.
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_NE(all.errors.find("kolverta-layout: data.txt: 300 fields are included, more than the 256 columns a WK1 worksheet holds"), std::string::npos)
      << all.errors;
  const RunResult some = RunKolvertaLayout({"--guess", "--include=1-256", "-o", "data.lay", "data.txt"}, folder.path());
  EXPECT_EQ(some.errors.find("fields are included"), std::string::npos) << some.errors;
  // Feeds the narrowed layout to kolverta, to show that 256 included fields are accepted by the
  // converter and not just free of the remark.
  const RunResult converted = RunKolverta({"data.txt", "data.lay", "/v-"}, folder.path());
  EXPECT_EQ(converted.exitCode, 0) << converted.output;
}

// What the program writes for a real file converts every line, without an
// error cell, and its labels are those of the header.
TEST(GuessTool, ItsLayoutOfARealFileConvertsEveryLine) {
  TempFolder folder;
  WriteFile(folder / "data.txt", ReadFile(SourcePath("tests/fixtures/dictionaries/sas/parole-survey-1994/data.txt")));
  const RunResult guessed = RunKolvertaLayout({"--guess", "-o", "data.lay", "data.txt"}, folder.path());
  // Stops here on failure, since the conversion needs the data.lay of this run. Status 0 also
  // means that the guess raised no doubt about the file.
  ASSERT_EQ(guessed.exitCode, 0) << guessed.errors;
  // With /t- the worksheet has no row of labels, so its first row is the first line of the data
  // and rows can be counted as lines.
  const RunResult converted = RunKolverta({"data.txt", "data.lay", "/v-", "/t-"}, folder.path());
  ASSERT_EQ(converted.exitCode, 0) << converted.output;
  const auto records = ParseWk1(ReadFile(folder / "data.WK1"));
  // Has to come before the dereference below: a worksheet that does not parse gives no records.
  ASSERT_TRUE(records.has_value());
  int rows = 0;
  for (const auto& [place, cell] : Wk1Cells(*records)) {
    EXPECT_NE(cell.kind, CellKind::kError) << "column " << place.first << " row " << place.second;
    // The place is a column and a row counted from 0, so the last row, 51, gives 52. The maximum
    // makes the result independent of the order of the cells.
    rows = std::max(rows, place.second + 1);
  }
  EXPECT_EQ(rows, 52);
}

}  // namespace
