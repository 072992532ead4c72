// Messages that say where and why, through the real binary: each keeps the
// text it has always had, so that whatever looked for that text still finds
// it at the start of its line, and gains on the same line where the fault
// is (the input line and the field's label) or why (the system's reason).

#include "support/run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The lines of a run's output.
std::vector<std::string> LinesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  // With <= a text that ends in a newline yields one more, empty line: "a\nb\n" gives "a", "b" and
  // "". An empty text gives a single empty line.
  while (start <= output.size()) {
    std::string::size_type end = output.find('\n', start);
    // Text after the last newline still counts as a line. Setting end to the size puts start one
    // past it below, which ends the loop.
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The one line of the output that begins with `kept`; empty when there is
// none or more than one.
std::string LineStartingWith(const std::string& output, const std::string& kept) {
  // Keeps the latest match and counts them all, since a message printed twice must not pass for
  // one printed once.
  std::string found;
  int count = 0;
  for (const std::string& line : LinesOf(output)) {
    if (line.starts_with(kept)) {
      found = line;
      ++count;
    }
  }
  // The empty string cannot equal the text a row expects, as each row gives a nonempty kept part.
  // A missing message and a repeated one therefore both fail the comparison, and the caller prints
  // the whole output.
  return count == 1 ? found : std::string();
}

// The shipped example's input with one line changed.
std::string ExampleWithLine(int number, const std::string& line) {
  // Lines are numbered from 1, as in the messages, so number has to lie between 1 and the count of
  // lines in the example.
  std::vector<std::string> lines = LinesOf(ReadFile(SourcePath("examples/sales.txt")));
  lines[static_cast<std::size_t>(number - 1)] = line;
  std::string text;
  for (const std::string& each : lines) {
    // Drops the empty element that LinesOf adds after the final newline; written out, it would
    // become an extra blank record. Blank lines elsewhere in the text would vanish too and shift
    // the numbers after them.
    if (!each.empty()) text += each + "\n";
  }
  return text;
}

// The message is split in two: kept is what the line is looked up by, and kept followed by gained
// must be the whole line.
struct LocatedCase {
  const char* name;
  std::string layout;  // empty: the shipped example's
  std::string input;
  std::vector<std::string> switches;
  int exitCode;
  std::string kept;    // the message as it was: its line starts so
  std::string gained;  // what follows it on the same line
};

// Each row becomes a test with the row's name at the end, so names must be unique and made of
// letters, digits and underscores.
class LocatedMessages : public ::testing::TestWithParam<LocatedCase> {};

// Writes both files, runs the converter with the row's switches after the two names, then picks
// the line by its old text. Some rows expect exit code 0, because a field that cannot be read does
// not stop the run unless /et is given.
TEST_P(LocatedMessages, KeepTheirTextAndSayWhere) {
  const LocatedCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "in.txt", c.input);
  // An empty layout stands for the shipped one, so a row cannot use this field to test an empty
  // layout file.
  WriteFile(folder / "lay.txt", c.layout.empty() ? ReadFile(SourcePath("examples/sales.lay")) : c.layout);
  std::vector<std::string> arguments = {"in.txt", "lay.txt"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult result = RunKolverta(arguments, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  // Compares the full line, so anything printed after the place fails as well as a missing place.
  EXPECT_EQ(LineStartingWith(result.output, c.kept), c.kept + c.gained) << result.output;
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LocatedMessages,
    ::testing::Values(
        // The example: Qty is the fourth layout line and the third column.
        LocatedCase{"NumberOfTheExample", "", ReadFile(SourcePath("examples/sales.txt")), {}, 0,
                    "Invalid number in field 3", " (line 4, Qty)"},
        LocatedCase{"DateOfTheExample", "",
                    ExampleWithLine(2, "100002Baker & Sons        WEST    3   45050      31.02.202502-202513:05:5901:45 pm"), {}, 0,
                    "Invalid date value in field 6", " (line 2, Ordered)"},
        LocatedCase{"TimeOfTheExample", "",
                    ExampleWithLine(6, "100006Fuentes y Cia       WEST   42     999  0.1501.03.2025       06:45:1013:59 am"), {}, 0,
                    "Invalid time value in field 9", " (line 6, Pickup)"},
        LocatedCase{"StoppingAtTheField", "Name,4,L\nQty,3,N\n", "abcd  1\nefgh 2x\n", {"/et"}, 250,
                    "Invalid number in field 2", " (line 2, Qty)"},
        LocatedCase{"InAnOrderedLayout", "Name,4,L,Y,2\nQty,3,N,Y,1\n", "abcd 2x\n", {}, 0,
                    "Invalid number in field 1", " (line 1, Qty)"},
        // The line counts on across the worksheets of /s.
        LocatedCase{"InTheSecondWorksheet", "Qty,3,N\n", Lines(8195, "  1") + " x1\n", {"/s"}, 0,
                    "Invalid number in field 1", " (line 8196, Qty)"},
        // A control character of a label would act on the terminal.
        LocatedCase{"LabelWithAControlCharacter", "Q\x1b[2Jty,3,N\n", " x1\n", {}, 0,
                    "Invalid number in field 1", " (line 1, Q?[2Jty)"},
        LocatedCase{"OverlongLine", "Name,4,L\n", "abcd\nefgh\nijklm\n", {}, 252,
                    "Invalid record length in file in.txt", " (line 3)"},
        LocatedCase{"OverlongLineInTheSecondWorksheet", "Name,4,L\n", Lines(8200, "abcd") + "abcde\n", {"/s"}, 252,
                    "Invalid record length in file in.txt", " (line 8201)"},
        // The other kinds of output, and text that is no UTF-8 with /u.
        LocatedCase{"NumberInAWorkbook", "", ReadFile(SourcePath("examples/sales.txt")), {"/ox"}, 0,
                    "Invalid number in field 3", " (line 4, Qty)"},
        LocatedCase{"NumberInCommaSeparatedText", "", ReadFile(SourcePath("examples/sales.txt")), {"/oc"}, 0,
                    "Invalid number in field 3", " (line 4, Qty)"},
        LocatedCase{"StoppingAtTheFieldOfAWorkbook", "Name,4,L\nQty,3,N\n", "abcd  1\nefgh 2x\n", {"/ox", "/et"}, 250,
                    "Invalid number in field 2", " (line 2, Qty)"},
        LocatedCase{"TextThatIsNoUtf8", "Name,4,L\nQty,3,N\n", "abcd  1\nab\xFF" "d  2\n", {"/u", "/oc"}, 0,
                    "Invalid text in field 1", " (line 2, Name)"},
        LocatedCase{"TextThatIsNoUtf8InAWorksheet", "Name,4,L\nQty,3,N\n", "ab\xFF" "d  2\n", {"/u"}, 0,
                    "Invalid text in field 1", " (line 1, Name)"},
        LocatedCase{"OverlongLineOfAWorkbook", "Name,4,L\n", "abcd\nefgh\nijklm\n", {"/ox"}, 252,
                    "Invalid record length in file in.txt", " (line 3)"},
        LocatedCase{"OverlongLineOfUtf8Characters", "Name,4,L\n", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\nabcde\n", {"/u", "/oc"}, 252,
                    "Invalid record length in file in.txt", " (line 2)"}),
    [](const ::testing::TestParamInfo<LocatedCase>& info) { return info.param.name; });
// clang-format on

// The line that closes a run that went on past invalid fields.
struct SummaryCase {
  // Becomes the last part of the test's name, under GoogleTest's rules for names.
  const char* name;
  // Has to suit the layout that the test writes: records of 4 + 3 + 8 = 15 columns.
  std::string input;
  std::vector<std::string> switches;
  int exitCode;
  // Left empty it asks for more, not less: the run must then print nothing at all.
  std::string closing;  // the last lines of the output
};

// The layout is the same for every row and is written by the test, so rows differ in input and
// switches alone.
class InvalidFieldSummary : public ::testing::TestWithParam<SummaryCase> {};

// Looks at the end of the output instead of a single line, because the order matters here: field
// messages first, then the count, then the line about the created file.
TEST_P(InvalidFieldSummary, ClosesTheRun) {
  const SummaryCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "in.txt", c.input);
  WriteFile(folder / "lay.txt", "Name,4,L\nQty,3,N\nDay,8,Dm/d/y\n");
  std::vector<std::string> arguments = {"in.txt", "lay.txt"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult result = RunKolverta(arguments, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  // Any text ends with the empty string, so without this branch a row with an empty closing would
  // pass whatever the run printed.
  if (c.closing.empty()) {
    EXPECT_EQ(result.output, "");
  } else {
    EXPECT_TRUE(result.output.ends_with(c.closing)) << result.output;
  }
}

const std::string kGood = "abcd  112/31/99\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidFieldSummary,
    ::testing::Values(
        SummaryCase{"OneField", kGood + kGood + kGood + "abcd 1x12/31/99\n" + kGood, {}, 0,
                    "(line 4, Qty)\n1 field could not be read, on line 4\nin.WK1 successfully created.\n"},
        SummaryCase{"SeveralOnSeveralLines", kGood + "abcd 1x13/31/99\n" + kGood + "abcd 2x\n", {"/en"}, 0,
                    "(line 2, Qty)\nInvalid date value in field 3 (line 2, Day)\nInvalid number in field 2 (line 4, Qty)\n"
                    "3 fields could not be read, the first on line 2\nin.WK1 successfully created.\n"},
        SummaryCase{"None", kGood + kGood, {}, 0, "Preprocessing input file\n\nin.WK1 successfully created.\n"},
        SummaryCase{"StoppedAtTheFirst", kGood + "abcd 1x13/31/99\n", {"/et"}, 250,
                    "\nInvalid number in field 2 (line 2, Qty)\n"},
        SummaryCase{"MessagesOff", kGood + "abcd 1x13/31/99\n", {"/v-"}, 0, ""}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });
// clang-format on

// Why a file could not be used: the system's reason, or nothing for a
// refusal of the program's own.
struct ReasonCase {
  // Ends the test's name, so it too must be unique and free of blanks.
  const char* name;
  // May be null when the two good files are enough. It runs after they are written, and can add a
  // folder or a FIFO under the name that the run is going to open.
  std::function<void(const TempFolder&)> prepare;  // beside in.txt and lay.txt, both good
  std::vector<std::string> arguments;
  // An empty pair of braces in a row means the defaults. Whatever time limit a row sets is
  // replaced by the test's own.
  RunSettings settings;
  int exitCode;
  std::string kept;
  std::string gained;
};

// Rows carry functions, so the obstacles are made inside each test's own folder when it runs, not
// when the table is built.
class ReasonedMessages : public ::testing::TestWithParam<ReasonCase> {};

// Sets up a good run and spoils one thing. Every row ends with 254, so the text of the line is
// what tells one failure from another.
TEST_P(ReasonedMessages, KeepTheirTextAndSayWhy) {
  const ReasonCase& c = GetParam();
  TempFolder folder;
  // Two records of 8 columns that match the widths 5 + 3 below, so that neither file is a cause of
  // failure by itself.
  WriteFile(folder / "in.txt", "abcd  12\nefgh  34\n");
  WriteFile(folder / "lay.txt", "Name,5,L\nQty,3,N\n");
  // A std::function made from nullptr is empty, and calling it would throw std::bad_function_call.
  if (c.prepare) c.prepare(folder);
  // A copy, since the row is const. The limit of 20 seconds is for the FIFO rows: opening a FIFO
  // blocks by default until the other end is opened, and here nobody opens it.
  RunSettings settings = c.settings;
  settings.timeoutSeconds = 20;
  RunResult result = RunKolverta(c.arguments, folder.path(), settings);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(LineStartingWith(result.output, c.kept), c.kept + c.gained) << result.output;
}

// ASSERT_EQ returns from the enclosing function on failure, so this has to be void. It leaves the
// helper alone: the test goes on, already marked as failed.
void MakeFolder(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
}

// Makes a pipe with a name and no process at either end. As in MakeFolder, the assertion stops
// this helper and not its caller.
void MakeFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

// The limit has to lie below the size of the file the run makes, or no write fails and the run
// succeeds. Hence 100 bytes for the worksheet, but 10 for the comma-separated text of two short
// records.
RunSettings FileSizeLimit(long bytes) {
  RunSettings settings;
  settings.fileSizeLimit = bytes;
  return settings;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReasonedMessages,
    ::testing::Values(
        ReasonCase{"MissingInput", nullptr, {"nosuch.txt", "lay.txt"}, {}, 254,
                   "Error reading input file nosuch.txt", " (No such file or directory)"},
        ReasonCase{"InputIsAFolder", [](const TempFolder& f) { MakeFolder(f / "data"); }, {"data", "lay.txt", "/wout"}, {}, 254,
                   "Error reading input file data", " (Is a directory)"},
        ReasonCase{"MissingLayout", nullptr, {"in.txt", "nosuch.lay"}, {}, 254,
                   "Error opening layout file nosuch.lay", " (No such file or directory)"},
        ReasonCase{"LayoutIsAFolder", [](const TempFolder& f) { MakeFolder(f / "layouts"); }, {"in.txt", "layouts"}, {}, 254,
                   "Error opening layout file layouts", " (Is a directory)"},
        ReasonCase{"WorksheetInAMissingFolder", nullptr, {"in.txt", "lay.txt", "/wmissing/out"}, {}, 254,
                   "Cannot open WK1 File missing/out.WK1", " (No such file or directory)"},
        ReasonCase{"WorksheetIsAFolder", [](const TempFolder& f) { MakeFolder(f / "in.WK1"); }, {"in.txt", "lay.txt"}, {}, 254,
                   "Cannot open WK1 File in.WK1", " (Is a directory)"},
        ReasonCase{"WorksheetBeyondAFileSizeLimit", nullptr, {"in.txt", "lay.txt"}, FileSizeLimit(100), 254,
                   "Error writing to file in.WK1", " (File too large)"},
        ReasonCase{"WorksheetOnAFullDevice", nullptr, {"in.txt", "lay.txt", "/w/dev/full"}, {}, 254,
                   "Error writing to file /dev/full", " (No space left on device)"},
        // The other kinds: the system's reason, or the library's own words.
        ReasonCase{"WorkbookInAMissingFolder", nullptr, {"in.txt", "lay.txt", "/wmissing/out", "/ox"}, {}, 254,
                   "Cannot open XLSX File missing/out.xlsx", " (No such file or directory)"},
        ReasonCase{"WorkbookIsAFolder", [](const TempFolder& f) { MakeFolder(f / "in.xlsx"); }, {"in.txt", "lay.txt", "/ox"}, {}, 254,
                   "Cannot open XLSX File in.xlsx", " (Is a directory)"},
        ReasonCase{"WorkbookOnAFullDevice", nullptr, {"in.txt", "lay.txt", "/w/dev/full", "/ox"}, {}, 254,
                   "Error writing to file /dev/full", " (No space left on device)"},
        ReasonCase{"TextInAMissingFolder", nullptr, {"in.txt", "lay.txt", "/wmissing/out", "/oc"}, {}, 254,
                   "Cannot open CSV File missing/out.csv", " (No such file or directory)"},
        ReasonCase{"TextBeyondAFileSizeLimit", nullptr, {"in.txt", "lay.txt", "/oc"}, FileSizeLimit(10), 254,
                   "Error writing to file in.csv", " (File too large)"},
        ReasonCase{"TextOnAFullDevice", nullptr, {"in.txt", "lay.txt", "/w/dev/full", "/oc"}, {}, 254,
                   "Error writing to file /dev/full", " (No space left on device)"},
        // The program's own refusals say nothing more.
        ReasonCase{"InputIsAFifo", [](const TempFolder& f) { MakeFifo(f / "pipe"); }, {"pipe", "lay.txt", "/wout"}, {}, 254,
                   "Error reading input file pipe", ""},
        ReasonCase{"WorksheetIsAFifoWithoutAReader", [](const TempFolder& f) { MakeFifo(f / "in.WK1"); }, {"in.txt", "lay.txt"}, {}, 254,
                   "Cannot open WK1 File in.WK1", ""},
        ReasonCase{"WorksheetNameWithoutAName", nullptr, {"in.txt", "lay.txt", "/w.hidden"}, {}, 254,
                   "Cannot open WK1 File .WK1", ""}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
