// The layout reader, called in-process: the descriptors, the columns and the
// totals of valid layouts, and the report and errorlevel of faulty ones.

#include "layout/layout.h"

#include "layout/layout_faults.h"
#include "platform/memory.h"
#include "run/options.h"
#include "support/call.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the layout with messages on: what it printed and the errorlevel
// it ended the run with.
CallOutcome ReadLayoutReporting(const std::string& path) {
  // The options are global, so this is set on every call rather than relying on what an earlier
  // test left behind.
  options.verbose = 1;
  return CallCapturingOutput([&] {
    FileTotals totals;
    // The release is reached only when the read succeeds; a faulty layout leaves the callback from
    // inside ReadLayout.
    ReleaseLayout(ReadLayout(path, totals));
  });
}

// The same for the layout's text, read from memory.
CallOutcome ReadLayoutTextReporting(const std::string& text) {
  options.verbose = 1;
  return CallCapturingOutput([&] {
    FileTotals totals;
    ReleaseLayout(ReadLayoutFromText(text, totals));
  });
}

// The fields of one layout file, read in-process.
struct ReadResult {
  // Copies of the reader's fields, so that they can still be checked after its array is released.
  std::vector<FieldSpec> fields;
  FileTotals totals;
};

// Declared ahead because the overload for a field calls both before their definitions further
// down.
std::string Describe(const DateLayout& d);
std::string Describe(const TimeLayout& t);

// A field as text, everything the reader fills in.
std::string Describe(const FieldSpec& f) {
  return std::string(f.label) + "," + std::to_string(f.length) + "," + f.descriptor + "," +
         std::to_string(f.include) + "," + std::to_string(f.column) + " " + Describe(f.date) + " " +
         Describe(f.time);
}

std::string Describe(const ReadResult& result) {
  std::string text = std::to_string(result.totals.recordLength) + " " + std::to_string(result.totals.fieldCount) +
                     " " + std::to_string(result.totals.includedCount) + "\n";
  // One line for each field, so that a mismatch between two results shows which field differs.
  for (const FieldSpec& field : result.fields) text += Describe(field) + "\n";
  return text;
}

// Reads the layout from a file, and the same text from memory, which must
// give the same fields and totals.
ReadResult ReadLayoutText(const std::string& text) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", text);
  ReadResult result;
  FieldSpec* fields = ReadLayout(folder / "lay.txt", result.totals);
  // The reader hands back a bare array whose length is known only from the totals. It must be
  // copied before ReleaseLayout, and each of the two reads releases its own array.
  result.fields.assign(fields, fields + result.totals.fieldCount);
  ReleaseLayout(fields);

  ReadResult fromMemory;
  fields = ReadLayoutFromText(text, fromMemory.totals);
  fromMemory.fields.assign(fields, fields + fromMemory.totals.fieldCount);
  ReleaseLayout(fields);
  // Comparing the descriptions covers all fields and totals in one check. It does not stop the
  // test, so the caller still gets the file's result to examine.
  EXPECT_EQ(Describe(fromMemory), Describe(result)) << "the text read from memory";
  return result;
}

class LayoutFaultTest : public ::testing::TestWithParam<LayoutFault> {};

// From a file and from the same text in memory alike.
TEST_P(LayoutFaultTest, IsReportedWithItsErrorlevel) {
  const LayoutFault& fault = GetParam();
  TempFolder folder;
  WriteFile(folder / "lay.txt", fault.layout);
  // Both reads must give the same report, so no row may depend on whether its text came from a
  // file.
  for (const CallOutcome& outcome : {ReadLayoutReporting(folder / "lay.txt"), ReadLayoutTextReporting(fault.layout)}) {
    EXPECT_EQ(outcome.errorlevel, fault.exitCode);
    EXPECT_EQ(outcome.output, fault.output);
  }
}

// The generator puts the row's name into the test name, so that one fault can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, LayoutFaultTest, ::testing::ValuesIn(LayoutFaults()),
                         [](const auto& info) { return info.param.name; });

TEST(LayoutFile, MissingFileCannotBeOpened) {
  TempFolder folder;
  std::string path = folder / "none.txt";
  CallOutcome outcome = ReadLayoutReporting(path);
  EXPECT_EQ(outcome.errorlevel, 254);
  EXPECT_EQ(outcome.output, "\nError opening layout file " + path + " (No such file or directory)\n");
}

// On Linux a directory can be opened for reading and fails only when it is read, so this holds the
// reader to reporting it as an opening error all the same.
TEST(LayoutFile, DirectoryCannotBeOpened) {
  TempFolder folder;
  CallOutcome outcome = ReadLayoutReporting(folder.path());
  EXPECT_EQ(outcome.errorlevel, 254);
  EXPECT_EQ(outcome.output, "\nError opening layout file " + folder.path() + " (Is a directory)\n");
}

// The layout array is the first allocation of the reader, the mark table of
// the columns the second; each has its own message.
TEST(LayoutFile, NoMemoryForTheArrayOrTheMarkTable) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "a,5,L\n");
  const struct {
    long allocation;
    // The two texts differ in one word, "failed" or "error", which is how a case tells which of
    // the allocations was refused.
    const char* output;
  } cases[] = {{1, "\nMemory allocation failed \n"}, {2, "\nMemory allocation error \n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("allocation " + std::to_string(c.allocation));
    FailAllocationNumber(c.allocation);
    CallOutcome outcome = ReadLayoutReporting(folder / "lay.txt");
    // Set back before the checks, so that the failure does not carry over into the next case or
    // another test.
    FailAllocationNumber(0);
    EXPECT_EQ(outcome.errorlevel, 253);
    EXPECT_EQ(outcome.output, c.output);
  }
}

TEST(LayoutFile, SilentWhenMessagesAreOff) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "a,0,L\n");
  // ReadLayoutReporting would switch messages on again, so the read is captured directly here.
  // Silence must affect the text alone: the errorlevel stays 252.
  options.verbose = 0;
  CallOutcome outcome = CallCapturingOutput([&] {
    FileTotals totals;
    ReleaseLayout(ReadLayout(folder / "lay.txt", totals));
  });
  // Restored because the other tests in this process share the global options.
  options.verbose = 1;
  EXPECT_EQ(outcome.errorlevel, 252);
  EXPECT_EQ(outcome.output, "");
}

// One valid layout line and the field it gives.
struct LineCase {
  std::string line;
  std::string label;
  int length;
  std::string descriptor;
  int include;
  DateLayout date;
  TimeLayout time;
};

// The quotes make blanks at either end of the line visible in a failure.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << '"' << c.line << '"';
}

std::string Describe(const DateLayout& d) {
  return "date{kind " + std::to_string(d.kind) + " day " + std::to_string(d.dayPos) + " month " +
         std::to_string(d.monthPos) + " year " + std::to_string(d.yearPos) + " four " +
         std::to_string(d.fourDigitYear) + "}";
}

std::string Describe(const TimeLayout& t) {
  return "time{kind " + std::to_string(t.kind) + " hour " + std::to_string(t.hourPos) + " minute " +
         std::to_string(t.minutePos) + " second " + std::to_string(t.secondPos) + " twelve " +
         std::to_string(t.twelveHour) + "}";
}

class LayoutLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LayoutLine, GivesItsField) {
  const LineCase& c = GetParam();
  // The parser takes a writable, null-terminated buffer, so the constant line of the case is
  // copied and the terminator added by hand.
  std::vector<char> record(c.line.begin(), c.line.end());
  record.push_back('\0');
  FieldSpec field;
  ParseLayoutLine(record.data(), field, 1);
  EXPECT_EQ(field.label, c.label);
  EXPECT_EQ(field.length, c.length);
  EXPECT_EQ(field.descriptor, c.descriptor);
  EXPECT_EQ(field.include, c.include);
  // Compared as text, so that a failure names the position that is off. For a field that is no
  // date, the expected layout is the default one.
  EXPECT_EQ(Describe(field.date), Describe(c.date));
  EXPECT_EQ(Describe(field.time), Describe(c.time));
}

// Date layouts are {kind, dayPos, monthPos, yearPos, fourDigitYear}, time
// layouts {kind, hourPos, minutePos, secondPos, twelveHour}.
const LineCase kLines[] = {
    {"Date,8,Dm/d/y", "Date", 8, "Dm/d/y", 1, {0, 3, 0, 6, 0}, {}},
    {"Date,10,Dd.m.yy", "Date", 10, "Dd.m.yy", 1, {0, 0, 3, 6, 1}, {}},
    {"Date,6,Dymd", "Date", 6, "Dymd", 1, {0, 4, 2, 0, 0}, {}},
    {"Date,5,Dm/y", "Date", 5, "Dm/y", 1, {2, 0, 0, 3, 0}, {}},
    {"Date,7,DM-YY", "Date", 7, "Dm-yy", 1, {2, 0, 0, 3, 1}, {}},
    {"Date,5,dD/M", "Date", 5, "dd/m", 1, {1, 0, 3, 0, 0}, {}},
    {"Date,8,Dddmy", "Date", 8, "Dddmy", 1, {0, 2, 4, 6, 0}, {}},
    {"Date,11,Dy/m/d/y", "Date", 11, "Dy/m/d/y", 1, {0, 6, 3, 0, 0}, {}},
    {"Time,8,Th:m:s", "Time", 8, "Th:m:s", 1, {}, {0, 0, 3, 6, 0}},
    {"Time,6,Thms", "Time", 6, "Thms", 1, {}, {0, 0, 2, 4, 0}},
    {"Time,5,Th:m", "Time", 5, "Th:m", 1, {}, {1, 0, 3, 0, 0}},
    {"Time,2,th", "Time", 2, "th", 1, {}, {2, 0, 0, 0, 0}},
    {"Time,8,Th:m am", "Time", 8, "Th:m am", 1, {}, {1, 0, 3, 0, 1}},
    {"Time,5,Th am", "Time", 5, "Th am", 1, {}, {2, 0, 0, 0, 1}},
    {"Time,11,Th:m:s PM", "Time", 11, "Th:m:s pm", 1, {}, {0, 0, 3, 6, 1}},
    {"Time,8,Tm:h am", "Time", 8, "Tm:h am", 1, {}, {1, 3, 0, 0, 1}},
    {"Time,8,Th am:m", "Time", 8, "Th am:m", 1, {}, {1, 0, 6, 0, 1}},
    {"Qty,5,N", "Qty", 5, "N0", 1, {}, {}},
    {"Qty,5,n", "Qty", 5, "n0", 1, {}, {}},
    {"Qty,5,N15", "Qty", 5, "N15", 1, {}, {}},
    {"Qty,5,N2 ", "Qty", 5, "N2 ", 1, {}, {}},
    {"Qty,5,N2X", "Qty", 5, "N2x", 1, {}, {}},
    {"Qty,5,NX", "Qty", 5, "Nx", 1, {}, {}},
    {"Qty,5,Nabcdefghijklmnopqrstuvwxyz0123", "Qty", 5, "Nabcdefghijklmnopqrstuvwxyz01", 1, {}, {}},
    {"  Name  , 10,L", "  Name  ", 10, "L", 1, {}, {}},
    {",,Name,,+10abc,,l,,", "Name", 10, "l", 1, {}, {}},
    {"Name,240,L,yes", "Name", 240, "L", 1, {}, {}},
    {"Name,1,L,no", "Name", 1, "L", 0, {}, {}},
    {"Name,1,L,n,4", "Name", 1, "L", 0, {}, {}},
    {"abcdefghijklmnopqrstuvwxyz0123456789,1,L", "abcdefghijklmnopqrstuvwxyz012", 1, "L", 1, {}, {}},
};

// In a pattern a letter stands for two columns, a doubled y for four, and the first letter only
// marks the type. So "Dd.m.yy" has the day at 0, the month at 3 and the year at 6, and needs
// length 10. An am or pm takes two columns as well: in "Th am:m" the minute starts at 6. A bare N
// becomes N0, and labels and descriptors are cut at 29 characters. These cases have no name
// generator, so a failure is recognised by its printed line.
INSTANTIATE_TEST_SUITE_P(Table, LayoutLine, ::testing::ValuesIn(kLines));

std::vector<int> Columns(const ReadResult& result) {
  std::vector<int> columns;
  for (const FieldSpec& field : result.fields) columns.push_back(field.column);
  return columns;
}

TEST(LayoutReader, NumbersIncludedFieldsInFileOrder) {
  // The excluded b takes no number and keeps column 0, the same as a, so a column means something
  // only together with the include flag. Its 3 characters still count in the record length: 5 + 3
  // + 8 + 2 = 18.
  const std::string layout = "a,5,L\nb,3,N2,N\nc,8,Dm/d/y,Y\nd,2,Th\n";
  // Reading twice gives the same numbers: each read starts counting afresh.
  for (int run = 0; run < 2; ++run) {
    ReadResult result = ReadLayoutText(layout);
    EXPECT_EQ(Columns(result), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(result.totals.recordLength, 18);
    EXPECT_EQ(result.totals.fieldCount, 4);
    EXPECT_EQ(result.totals.includedCount, 3);
  }
}

TEST(LayoutReader, TakesOrderValuesAsColumns) {
  // Order values count from 1 and columns from 0, so 3, 1 and 2 become 2, 0 and 1.
  ReadResult result = ReadLayoutText("a,5,L,Y,3\nb,3,N,N\nc,8,L,Y,1\nd,2,L,y,2\n");
  EXPECT_EQ(Columns(result), (std::vector<int>{2, 0, 0, 1}));
  EXPECT_EQ(result.totals.includedCount, 3);
  EXPECT_EQ(result.totals.fieldCount, 4);
}

TEST(LayoutReader, OrderValueOfExcludedFieldIsKeptButUnused) {
  // The 9 is beyond the single included field but is not checked, since a is excluded; it is
  // stored as 8. Nor does it oblige b to have an order value, so b is numbered as usual.
  ReadResult result = ReadLayoutText("a,5,L,N,9\nb,5,L\n");
  EXPECT_EQ(Columns(result), (std::vector<int>{8, 0}));
  EXPECT_EQ(result.totals.includedCount, 1);
}

TEST(LayoutReader, AcceptsRecordLengthOf32000) {
  // 133 * 240 = 31920, and the last 80 reach the limit exactly. They belong to an excluded field,
  // which shows that such fields count towards it.
  ReadResult result = ReadLayoutText(Repeat("a,240,L\n", 133) + "b,80,L,N\n");
  EXPECT_EQ(result.totals.recordLength, 32000);
  EXPECT_EQ(result.totals.fieldCount, 134);
  EXPECT_EQ(result.totals.includedCount, 133);
  EXPECT_EQ(result.fields.back().length, 80);
  EXPECT_EQ(result.fields.back().include, 0);
}

TEST(LayoutReader, LineOf248CharactersIsOneRecord) {
  // 244 + 4 = 248 characters, one fewer than in the overlong fault case, so the line end is read
  // along with the line and b is record 2. The last line has no line end and must still be read.
  ReadResult result = ReadLayoutText(std::string(244, 'x') + ",1,L\nb,2,L");
  ASSERT_EQ(result.totals.fieldCount, 2);
  EXPECT_EQ(result.fields[0].label, std::string(29, 'x'));
  EXPECT_EQ(result.fields[1].length, 2);
}

TEST(LayoutReader, ReadsDosTextUpToCtrlZ) {
  // The literal is split after \x1a because the c that follows is a hexadecimal digit and would be
  // taken into the escape. The line behind Ctrl-Z has length 0 and would be refused if it were
  // read.
  ReadResult result = ReadLayoutText(
      "a,5,L\r\nb,7,N1\r\n\x1a"
      "c,0,garbage\r\n");
  ASSERT_EQ(result.totals.fieldCount, 2);
  // A carriage return left on the line would show up here as part of the descriptor.
  EXPECT_EQ(std::string(result.fields[1].descriptor), "N1");
  EXPECT_EQ(result.totals.recordLength, 12);
}

}  // namespace
