// The whole guess on small data files: the kinds it chooses, where blanks
// go, the head of the file (a header, a preamble), the labels, the limits of
// a layout, a sample, the doubts the report states and the remarks on the
// file; and the layouts of the real files convert every one of their lines.

#include "guess/layout_guess.h"

#include "guess/layout_score.h"
#include "layout/layout.h"
#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Right(const std::string& value, std::size_t width) {
  return std::string(width - std::min(width, value.size()), ' ') + value;
}
std::string Left(const std::string& value, std::size_t width) {
  return value + std::string(width - std::min(width, value.size()), ' ');
}
std::string Zeros(long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}
int Pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// A data file of `count` lines made by `make` (from a seeded generator),
// each ended by a line feed, after the lines of `head`.
std::string Data(int count, const std::function<std::string(std::mt19937&, int)>& make, const std::vector<std::string>& head = {}) {
  std::mt19937 random(25);
  std::string data;
  for (const std::string& line : head) data += line + "\n";
  for (int i = 0; i < count; ++i) data += make(random, i) + "\n";
  return data;
}

struct Guessed {
  GuessOutcome outcome = GuessOutcome::kNothing;
  LayoutGuess guess;
  std::string failure;
  std::vector<std::string> layout;
  std::vector<std::string> report;
};

Guessed Guess(const std::string& data, GuessSettings settings = {}) {
  TempFolder folder;
  WriteFile(folder / "data.txt", data);
  Guessed g;
  g.outcome = GuessLayout(folder / "data.txt", settings, g.guess, g.failure);
  g.layout = GuessedLayoutLines(g.guess);
  g.report = ReportLines(g.guess);
  return g;
}

// The descriptors of the fields kept, in order.
std::vector<std::string> Kinds(const Guessed& g) {
  std::vector<std::string> kinds;
  for (const GuessedField& f : g.guess.fields) {
    if (f.include) kinds.push_back(f.descriptor);
  }
  return kinds;
}

std::vector<std::string> Names(const Guessed& g) {
  std::vector<std::string> names;
  for (const GuessedField& f : g.guess.fields) {
    if (f.include) names.push_back(f.name + f.part);
  }
  return names;
}

// Every doubt of every field and every remark, one text.
std::string Said(const Guessed& g) {
  std::string said;
  for (const std::string& line : g.report) said += line + "\n";
  return said;
}

const char* const kNames[] = {"ANNA GRAN", "BERT HOLM", "CARL DAHL", "DORA EK", "EMIL FORS", "FRIDA LIND", "GUSTAV BERG", "HANNA NORD",
                              "IVAR MOBERG", "JONAS ISAKSSON", "KARIN OLSSON", "LARS PERSSON", "MARIA JANSSON", "NILS CARLSSON"};

std::string OrdersLine(std::mt19937& r, int i) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", Pick(r, 1950, 2024), Pick(r, 1, 12), Pick(r, 1, 28));
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d %s", Pick(r, 1, 12), Pick(r, 0, 59), Pick(r, 0, 1) ? "AM" : "PM");
  char amount[16];
  std::snprintf(amount, sizeof amount, "%.2f", Pick(r, 0, 9999999) / 100.0);
  return Right(std::to_string(i + 1), 6) + "  " + Left(kNames[Pick(r, 0, 13)], 14) + "  " + date + "  " + time + "  " + Right(amount, 8);
}

TEST(LayoutGuess, ChoosesTheKindsAndPlacesTheBlanks) {
  const Guessed g = Guess(Data(300, OrdersLine));
  ASSERT_EQ(g.outcome, GuessOutcome::kSure) << Said(g);
  // The text takes the blanks after it, the number those before it; the
  // blanks between a number and a text, or a date and a time, are left out.
  EXPECT_EQ(g.layout, (std::vector<std::string>{"F1,6,N0", "FILLER,2,L,N", "F2,16,L", "F3,10,Dyy-m-d", "FILLER,2,L,N", "F4,8,Th:m am", "F5,10,N0"}));
  EXPECT_EQ(g.guess.recordLength, 54);
  EXPECT_EQ(g.guess.records, 300);
  EXPECT_EQ(g.report[0], "300 lines, 54 columns");
  EXPECT_EQ(g.report[1], "F1: columns 1-6, N0: 300 numbers, 0 blank");
  EXPECT_EQ(g.report[3], "F3: columns 25-34, Dyy-m-d: 300 dates, 0 blank; edge: a date");
  EXPECT_EQ(g.report[5], "F5: columns 45-54, N0: 300 numbers, 0 blank; edge: columns blank on every line before it");
}

// What the converter made of the data with the guessed layout: its cells,
// counted by kind, and the rows they fill. The layout is read by the layout
// reader line by line first.
struct Converted {
  int numbers = 0;
  int errors = 0;
  int rows = 0;
};

Converted Convert(const std::string& data, const Guessed& g) {
  Converted converted;
  std::string layout;
  long record = 1;
  for (const std::string& line : g.layout) {
    std::string text = line;
    FieldSpec field;
    ParseLayoutLine(text.data(), field, record++);
    layout += line + "\n";
  }
  TempFolder folder;
  WriteFile(folder / "data.txt", data);
  WriteFile(folder / "data.lay", layout);
  const RunResult run = RunKolverta({"data.txt", "data.lay", "/v-", "/t-"}, folder.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto records = ParseWk1(ReadFile(folder / "data.WK1"));
  EXPECT_TRUE(records.has_value());
  if (!records) return converted;
  for (const auto& [place, cell] : Wk1Cells(*records)) {
    if (cell.kind == CellKind::kError) ++converted.errors;
    if (cell.kind == CellKind::kNumber) ++converted.numbers;
    converted.rows = std::max(converted.rows, place.second + 1);
  }
  return converted;
}

// The layout is read by the layout reader as written, and every line of the
// data converts without an error cell.
TEST(LayoutGuess, TheLayoutConvertsEveryLine) {
  const std::string data = Data(300, OrdersLine);
  const Converted converted = Convert(data, Guess(data));
  EXPECT_EQ(converted.errors, 0);
  EXPECT_EQ(converted.rows, 300);
  EXPECT_EQ(converted.numbers, 300 * 4);  // the number, the date, the time and the amount of every line
}

TEST(LayoutGuess, TakesTheNamesFromAHeaderOverNumbers) {
  const auto make = [](std::mt19937& r, int) {
    return Right(std::to_string(Pick(r, 1, 99999)), 6) + Right(std::to_string(Pick(r, 18, 99)), 4) + Right(std::to_string(Pick(r, 0, 999)), 5);
  };
  const std::vector<std::string> header = {"ID    AGE RATE"};
  const Guessed found = Guess(Data(100, make, header));
  EXPECT_EQ(Names(found), (std::vector<std::string>{"ID", "AGE", "RATE"}));
  EXPECT_EQ(found.guess.records, 100);
  EXPECT_NE(Said(found).find("line 1 reads as names over columns of numbers: the labels come from it; kolverta reads it as a record, so leave it out (tail -n +2)"),
            std::string::npos)
      << Said(found);
  EXPECT_EQ(found.outcome, GuessOutcome::kRemarks);

  // Without a header the line is still no record like the others: it is
  // left out of the counts and named.
  GuessSettings none;
  none.header = HeaderChoice::kNone;
  const Guessed records = Guess(Data(100, make, header), none);
  EXPECT_EQ(Names(records), (std::vector<std::string>{"F1", "F2", "F3"}));
  EXPECT_EQ(records.guess.records, 100);
  EXPECT_NE(Said(records).find("line 1 does not fit the lines after it"), std::string::npos) << Said(records);
}

TEST(LayoutGuess, TakesTheNamesFromTheFirstLineWhenTold) {
  const auto make = [](std::mt19937& r, int) { return Left(kNames[Pick(r, 0, 13)], 15) + (Pick(r, 0, 1) ? "NORTH" : "SOUTH"); };
  const std::vector<std::string> header = {"PERSON         REGION"};
  // Names over texts are no header unless the user says so.
  EXPECT_EQ(Names(Guess(Data(60, make, header))), (std::vector<std::string>{"F1", "F2"}));
  GuessSettings first;
  first.header = HeaderChoice::kFirstLine;
  const Guessed g = Guess(Data(60, make, header), first);
  EXPECT_EQ(Names(g), (std::vector<std::string>{"PERSON", "REGION"}));
  EXPECT_NE(Said(g).find("line 1 holds the names: the labels come from it"), std::string::npos) << Said(g);
}

TEST(LayoutGuess, LeavesAPreambleOutOfTheCounts) {
  const auto make = [](std::mt19937& r, int) {
    return Left(Pick(r, 0, 1) ? "NORTH" : "WEST", 8) + std::to_string(Pick(r, 1990, 2024)) + Right(std::to_string(Pick(r, 0, 99999999)), 9);
  };
  const std::vector<std::string> head = {"QUARTERLY SALES REPORT", "Generated 2024-03-01 by the sales system", "REGION  YEAR    SALES"};
  const Guessed g = Guess(Data(200, make, head));
  EXPECT_EQ(Kinds(g), (std::vector<std::string>{"L", "N0", "N0"}));
  EXPECT_EQ(Names(g), (std::vector<std::string>{"REGION", "YEAR", "SALES"}));
  EXPECT_EQ(g.guess.records, 200);
  const std::string said = Said(g);
  EXPECT_NE(said.find("lines 1-2 do not fit the lines after them: the guess leaves them out; kolverta reads them as records"), std::string::npos) << said;
  EXPECT_NE(said.find("line 3 reads as names over columns of numbers"), std::string::npos) << said;
  EXPECT_NE(said.find("(tail -n +4)"), std::string::npos) << said;
}

// Records at the head of the file whose fields are empty where later ones
// are filled (totals before the details) are records all the same.
TEST(LayoutGuess, KeepsRecordsWithEmptyFieldsAtTheHead) {
  const auto make = [](std::mt19937& r, int i) {
    return Right(std::to_string(Pick(r, 1, 9999)), 5) + (i < 10 ? std::string(8, ' ') : Right(std::to_string(Pick(r, 0, 9999999)), 8));
  };
  const Guessed g = Guess(Data(200, make));
  EXPECT_EQ(g.guess.records, 200);
  EXPECT_EQ(Said(g).find("do not fit"), std::string::npos) << Said(g);
}

// The names a header gives: its words, each to the field it overlaps most,
// commas made blanks; the program cuts them and makes them unique.
TEST(LayoutGuess, NamesTheFieldsAfterTheWordsOfTheHeader) {
  const auto make = [](std::mt19937& r, int) {
    return Right(std::to_string(Pick(r, 1, 999)), 4) + Right(std::to_string(Pick(r, 1, 999)), 4) + Right(std::to_string(Pick(r, 1, 999)), 34);
  };
  const std::vector<std::string> header = {" QTY QTY                AN,UNUSUALLY,LONG"};
  EXPECT_EQ(Names(Guess(Data(60, make, header))), (std::vector<std::string>{"QTY", "QTY", "AN UNUSUALLY LONG"}));
  const std::vector<std::string> longer = {" QTY QTY AN,UNUSUALLY,LONG,NAME,OF,A,FIELD,HERE"};
  const auto wide = [](std::mt19937& r, int) {
    return Right(std::to_string(Pick(r, 1, 999)), 4) + Right(std::to_string(Pick(r, 1, 999)), 4) + Right(std::to_string(Pick(r, 1, 999)), 40);
  };
  EXPECT_EQ(Names(Guess(Data(60, wide, longer))), (std::vector<std::string>{"QTY", "QTY", "AN UNUSUALLY LONG NAME OF A FIELD HERE"}));
}

TEST(LayoutGuess, CutsATextWiderThanAFieldIntoParts) {
  const auto make = [](std::mt19937& r, int) {
    std::string text;
    while (text.size() < 250) text += std::string(kNames[Pick(r, 0, 13)]) + " ";
    return Right(std::to_string(Pick(r, 1, 99)), 3) + Left(text.substr(0, static_cast<std::size_t>(Pick(r, 200, 300))), 300);
  };
  const Guessed g = Guess(Data(60, make));
  EXPECT_EQ(g.layout, (std::vector<std::string>{"F1,3,N0", "F2#1,240,L", "F2#2,60,L"}));
  EXPECT_NE(Said(g).find("columns 4-303 are wider than a field of 240: 2 parts"), std::string::npos) << Said(g);
}

TEST(LayoutGuess, NamesTheLinesNoLayoutReads) {
  const auto make = [](std::mt19937& r, int i) {
    return i == 40 ? std::string(32010, '9') : Right(std::to_string(Pick(r, 1, 999)), 3) + Right(std::to_string(Pick(r, 1, 9999)), 5);
  };
  const Guessed g = Guess(Data(60, make));
  EXPECT_EQ(g.guess.recordLength, 32000);
  EXPECT_NE(Said(g).find("1 line is longer than 32000 characters (the first: line 41): no layout reads it"), std::string::npos) << Said(g);
}

TEST(LayoutGuess, ReadsASampleOfTheLines) {
  const auto make = [](std::mt19937& r, int) { return Right(std::to_string(Pick(r, 1, 999)), 3) + Right(std::to_string(Pick(r, 1, 9999)), 5); };
  GuessSettings sample;
  sample.sample = 100;
  const Guessed g = Guess(Data(10000, make), sample);
  EXPECT_TRUE(g.guess.sampled);
  EXPECT_GE(g.guess.records, 90);
  EXPECT_LE(g.guess.records, 100);
  EXPECT_EQ(Kinds(g), (std::vector<std::string>{"N0", "N0"}));
  EXPECT_EQ(g.report[0].rfind("a sample of ", 0), 0u) << g.report[0];
}

TEST(LayoutGuess, GivesNoLayoutForNoData) {
  EXPECT_EQ(Guess("").outcome, GuessOutcome::kNothing);
  EXPECT_EQ(Guess("").failure, "holds no records");
  EXPECT_EQ(Guess("   \n\n  \n").failure, "holds only blank lines");
  LayoutGuess guess;
  std::string failure;
  EXPECT_EQ(GuessLayout(TempFolder() / "missing.txt", GuessSettings{}, guess, failure), GuessOutcome::kNothing);
  EXPECT_EQ(failure, "cannot be opened as a file for reading");
}

struct DoubtCase {
  const char* name;
  std::function<std::string(std::mt19937&, int)> make;
  const char* doubt;
};

// clang-format off
std::vector<DoubtCase> DoubtCases() {
  return {
      {"ImpliedDecimals", [](std::mt19937& r, int) { return Left(kNames[Pick(r, 0, 13)], 15) + Zeros(Pick(r, 0, 99999), 5); },
       "doubt: all values have 5 digits and no point: they may hold implied decimals; the layout says N0"},
      {"AFewValuesAreNoNumbers", [](std::mt19937& r, int i) { return Left(kNames[Pick(r, 0, 13)], 15) + (i == 6 ? " 12x" : Right(std::to_string(Pick(r, 0, 999)), 4)); },
       "doubt: 99 of 100 values read as numbers (line 7 is not): the layout says L"},
      {"ColumnsThatCannotTell", [](std::mt19937& r, int) { return "AB1" + Right(std::to_string(Pick(r, 0, 999)), 4); },
       "doubt: columns 1-3 hold the same characters on every line: one field or several, the data cannot tell"},
      {"AFieldOfTwoValues", [](std::mt19937& r, int i) { return Right(std::to_string(Pick(r, 0, 999)), 4) + (i == 3 || i == 9 ? "ZZ" : "  "); },
       "doubt: only 2 lines hold a value here: its edges rest on them"},
      {"BothReadingsOfADate", [](std::mt19937& r, int) {
         char date[16];
         std::snprintf(date, sizeof date, "%02d/%02d/%02d", Pick(r, 1, 12), Pick(r, 1, 12), Pick(r, 50, 99));
         return Right(std::to_string(Pick(r, 0, 999)), 4) + " " + date;
       },
       "doubt: every value reads as Dm/d/y and as Dd/m/y: the layout says Dm/d/y"},
      {"ADateThatIsANumber", [](std::mt19937& r, int) {
         char date[16];
         std::snprintf(date, sizeof date, "%04d%02d%02d", Pick(r, 1950, 2024), Pick(r, 1, 12), Pick(r, 1, 28));
         return Right(std::to_string(Pick(r, 0, 999)), 4) + " " + date;
       },
       "doubt: every value is also a number: the layout says Dyymd, N0 keeps the numbers"},
      {"TwoDigitYears", [](std::mt19937& r, int i) {
         char date[16];
         std::snprintf(date, sizeof date, "%02d/%02d/%02d", Pick(r, 1, 12), Pick(r, 13, 28), i == 0 ? 5 : Pick(r, 40, 99));
         return Right(std::to_string(Pick(r, 0, 999)), 4) + " " + date;
       },
       "doubt: two-digit years from 05 read as 1905: kolverta's /c switch moves the years below it to 2000 and later"},
  };
}
// clang-format on

TEST(LayoutGuess, StatesEveryDoubt) {
  for (const DoubtCase& c : DoubtCases()) {
    SCOPED_TRACE(c.name);
    const Guessed g = Guess(Data(100, c.make));
    EXPECT_EQ(g.outcome, GuessOutcome::kRemarks);
    EXPECT_NE(Said(g).find(c.doubt), std::string::npos) << Said(g);
  }
}

// Whatever the bytes, the guess ends with a layout the reader takes or with
// none, in memory bounded by the widest line.
TEST(LayoutGuess, AnyBytesGiveALayoutOrNone) {
  std::mt19937 random(25);
  std::vector<std::string> inputs = {
      std::string("\0\0\0\n\0\0\0\n", 8),
      std::string(100000, '\xff'),
      std::string(40000, 'x') + "\n" + std::string(40000, ' ') + "\n",
      "\t\t\n\x01\x02\n\r\r\r\n",
      "\x1a after the end of the file",
  };
  std::string noise;
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>(Pick(random, 0, 255));
  inputs.push_back(noise);
  std::string digits;
  for (int i = 0; i < 5000; ++i) digits += static_cast<char>(Pick(random, 0, 9) == 0 ? '\n' : "0123456789 -+./:"[Pick(random, 0, 15)]);
  inputs.push_back(digits);
  for (const std::string& input : inputs) {
    const Guessed g = Guess(input);
    if (g.outcome == GuessOutcome::kNothing) continue;
    long record = 1;
    int width = 0;
    for (const std::string& line : g.layout) {
      std::string text = line;
      FieldSpec field;
      ParseLayoutLine(text.data(), field, record++);
      width += field.length;
    }
    EXPECT_EQ(width, g.guess.recordLength);
  }
}

// The layouts guessed for the real files are read by the converter and
// turn every line into cells without an error cell.
TEST(LayoutGuess, TheLayoutsOfTheRealFilesConvertEveryLine) {
  const char* const files[] = {
      "dictionaries/cobol/cobrix-display-num/data.txt",
      "dictionaries/cobol/cobrix-nested-filler/data.txt",
      "dictionaries/cobol/jsonifier-ascii-book/data.txt",
      "dictionaries/sas/nibrs-2000-batch-header/data.txt",
      "dictionaries/sas/parole-survey-1994/data.txt",
      "dictionaries/spss/jail-survey-1987/data.txt",
      "dictionaries/spss/shr-2015/data.txt",
      "dictionaries/stata/nsfg-2002-fempreg/data.txt",
      "dictionaries/stata/nsfg-2006-2010-fempreg/data.txt",
      "census2000/usgeo_excerpt.upl",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string data = ReadFile(SourcePath(std::string("tests/fixtures/") + file));
    const Guessed g = Guess(data);
    ASSERT_NE(g.outcome, GuessOutcome::kNothing) << g.failure;
    const Converted converted = Convert(data, g);
    EXPECT_EQ(converted.errors, 0);
    EXPECT_EQ(converted.rows, g.guess.records);
  }
}

}  // namespace
