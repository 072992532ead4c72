// The command line and the file names, run through the real binary.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The usage text; its last line has no line break of its own, and the line
// feed after it ends the last line of output that is no terminal.
const std::string kUsage =
    "Kolverta v1.1\n"
    "Usage: KOLVERTA AsciiFile LayoutFile [/Option1 /Option2 ...]\n"
    "Options are as follows\n"
    "/wWK1File creates file WK1File.WK1 (default is AsciiFile.WK1).\n"
    "/v- disables messages to console.\n"
    "/t- disables field headings in WK1 file.\n"
    "/et causes program termination when invalid data encountered.\n"
    "/en causes program to continue when invalid data encountered (default).\n"
    "/flx, x one of {l,r,c}, specifies default alignment for labels (default l).\n"
    "/fnx, x one of {f,c,p,s,%}, specifies default format for numbers (default f).\n"
    "/fdx, x one of {1,2,3}, specifies default format for dates (default 1).\n"
    "/ftx, x one of {1,2}, specifies default format for time data (default H:M:S).\n"
    "/c#, # one of {0..99}, adds 100 to 2 digit date years less than # (default 0).\n"
    "/dd#, # one of {1..28}, sets default day value for MY dates (default 1).\n"
    "/dy#, # one of {0..199}, sets default year value for DM dates (default current year).\n"
    "/l, writes the layout file with start and end columns to TMP#.$$$ for checking.\n"
    "/s, converts every line: each 8192 lines go to a worksheet of their own.\n"
    "/ox, x one of {w,x,c}, writes a WK1, XLSX or CSV file (default w).\n"
    "/u, reads the input as UTF-8: widths count characters.\n"
    "-- ends the switches, so that file names after it may begin with / or -.\n"
    "/? Displays this help screen.\n"
    "\n"
    "Sets DOS ErrorLevel on exit as follows:\n"
    "On successful completion - 0\n"
    "On error - a value from 250..255\n";

// What ReportError prints for a message and its detail.
std::string Report(const std::string& message, const std::string& detail = "") {
  // An empty detail still leaves the space before the line feed: Report("Layout file not
  // specified") gives a line feed, the message, one space and a line feed.
  return "\n" + message + " " + detail + "\n";
}

// One refused command line, or one that asks for help or the version, with everything it must show
// and its errorlevel. The name becomes part of the test's name, so it holds letters and digits
// only and may not occur twice.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;
  int exitCode;
};

class CommandLineFaults : public ::testing::TestWithParam<CommandLineCase> {};

// The folder is empty, so IN and LAY do not exist. A command line that wrongly passed would go on
// to the missing layout and show that message, so an exact match of the output also proves that
// the run stopped before opening a file.
TEST_P(CommandLineFaults, ReportAndEndWithTheirErrorlevel) {
  const CommandLineCase& c = GetParam();
  TempFolder folder;
  RunResult result = RunKolverta(c.arguments, folder.path());
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_TRUE(ListFolder(folder.path()).empty()) << "no file may be created";
}

// The detail starts with a line feed of its own, so the first line ends with the space that Report
// puts in. Strings of this file are initialized from top to bottom, so this one has to stay below
// kUsage and above the cases that copy it.
const std::string kCoincide =
    Report("Source and target file names coincide",
           "\nUse \\w command line parameter to specify unique output file.");

// The last line of a refused command line that holds a file name taken for a
// switch.
const std::string kAbsoluteNames = "File names that begin with / go after --:  kolverta [switches] -- FILE LAYOUT\n";

// The expected texts follow from arguments being taken from right to left. With /vx /e the fault
// of /e is reported, and with /oc /ox the leftmost, /oc, has the last word. A /v- to the right of
// /x silences its report but not the usage text, while one to its left comes too late. Without --
// a name counts by its place: in /l IN LAY the third argument, LAY, is refused although only two
// names are given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFaults,
    ::testing::Values(
        CommandLineCase{"EmptyCommandLine", {}, kUsage, 255},
        CommandLineCase{"QuestionMark", {"/?"}, kUsage, 255},
        CommandLineCase{"SmallH", {"/h"}, kUsage, 255},
        CommandLineCase{"DashCapitalH", {"-H"}, kUsage, 255},
        CommandLineCase{"HelpWord", {"IN", "LAY", "/help"}, kUsage, 255},
        CommandLineCase{"VerboseWithJunk", {"IN", "LAY", "/vx"}, Report("Error: Invalid switch", "/vx"), 255},
        CommandLineCase{"TitlesWithJunk", {"IN", "LAY", "-T*"}, Report("Error: Invalid switch", "-T*"), 255},
        CommandLineCase{"ELone", {"IN", "LAY", "/e"}, Report("Error: Invalid command line switch", "/e"), 255},
        CommandLineCase{"EWrongLetter", {"IN", "LAY", "/ex"}, Report("Error: Invalid command line switch", "/ex"), 255},
        CommandLineCase{"WLone", {"IN", "LAY", "/w"}, Report("Incomplete command line parameter", "/w"), 255},
        CommandLineCase{"UnknownLetter", {"IN", "LAY", "/x1"}, Report("Error: Invalid command line switch", "x1") + kUsage, 255},
        CommandLineCase{"LonePrefix", {"IN", "LAY", "/"}, Report("Error: Invalid command line switch", "") + kUsage, 255},
        CommandLineCase{"LoneDash", {"IN", "LAY", "-"}, Report("Error: Invalid command line switch", "") + kUsage, 255},
        CommandLineCase{"CenturyTooBig", {"IN", "LAY", "/c100"}, Report("Century minimum must be between 0 and 99"), 255},
        CommandLineCase{"CenturyNegative", {"IN", "LAY", "/c-1"}, Report("Century minimum must be between 0 and 99"), 255},
        CommandLineCase{"CenturyHuge", {"IN", "LAY", "/c99999999999999999999999"}, Report("Century minimum must be between 0 and 99"), 255},
        CommandLineCase{"DayZero", {"IN", "LAY", "/dd0"}, Report("Command line syntax error", "/dd0"), 255},
        CommandLineCase{"DayAlone", {"IN", "LAY", "/dd"}, Report("Command line syntax error", "/dd"), 255},
        CommandLineCase{"Day29", {"IN", "LAY", "/dd29"}, Report("Command line syntax error", "/dd29"), 255},
        CommandLineCase{"Year200", {"IN", "LAY", "/dy200"}, Report("Command line syntax error", "/dy200"), 255},
        CommandLineCase{"DWrongLetter", {"IN", "LAY", "/dx5"}, Report("Command line syntax error", "/dx5"), 255},
        CommandLineCase{"DLone", {"IN", "LAY", "/d"}, Report("Command line syntax error", "/d"), 255},
        CommandLineCase{"DateFormat4", {"IN", "LAY", "/fd4"}, Report("Invalid command line switch", "/fd4"), 255},
        CommandLineCase{"TimeFormat3", {"IN", "LAY", "/ft3"}, Report("Invalid command line switch", "/ft3"), 255},
        CommandLineCase{"LabelFormatX", {"IN", "LAY", "/flx"}, Report("Invalid command line switch", "/flx"), 255},
        CommandLineCase{"NumberFormatZ", {"IN", "LAY", "/fnz"}, Report("Invalid command line switch", "/fnz"), 255},
        CommandLineCase{"FormatX", {"IN", "LAY", "/fx"}, Report("Invalid command line switch", "/fx"), 255},
        CommandLineCase{"FormatLone", {"IN", "LAY", "/f"}, Report("Invalid command line switch", "/f"), 255},
        CommandLineCase{"ThirdWord", {"IN", "LAY", "THIRD"}, Report("Invalid command line parameter", "THIRD") + kUsage, 255},
        CommandLineCase{"NamesAfterASwitch", {"/l", "IN", "LAY"}, Report("Invalid command line parameter", "LAY") + kUsage, 255},
        CommandLineCase{"RightmostFaultIsReported", {"IN", "LAY", "/vx", "/e"}, Report("Error: Invalid command line switch", "/e"), 255},
        CommandLineCase{"QuietToTheRightSilences", {"IN", "LAY", "/x", "/v-"}, kUsage, 255},
        CommandLineCase{"QuietToTheLeftSilencesNothing", {"IN", "LAY", "/v-", "/x"}, Report("Error: Invalid command line switch", "x") + kUsage, 255},
        CommandLineCase{"NoInput", {"/l"}, Report("Input ascii file not specified") + kUsage, 255},
        CommandLineCase{"NoInputQuiet", {"/l", "/v-"}, kUsage, 255},
        CommandLineCase{"NoLayout", {"IN"}, Report("Layout file not specified") + kUsage, 255},
        CommandLineCase{"InputIsAWorksheet", {"DATA.WK1", "LAY"}, kCoincide + kUsage, 255},
        CommandLineCase{"InputIsAWorksheetInSmallLetters", {"data.wk1", "LAY"}, kCoincide + kUsage, 255},
        CommandLineCase{"InputIsAWorksheetInMixedCase", {"dir/SALES.Wk1", "LAY"}, kCoincide + kUsage, 255},
        // After "--" every argument is a name, numbered across the line.
        CommandLineCase{"EndOfSwitchesAlone", {"--"}, Report("Input ascii file not specified") + kUsage, 255},
        CommandLineCase{"OneNameAfterTheEnd", {"--", "IN"}, Report("Layout file not specified") + kUsage, 255},
        CommandLineCase{"ThirdNameAfterTheEnd", {"--", "IN", "LAY", "THIRD"}, Report("Invalid command line parameter", "THIRD") + kUsage, 255},
        CommandLineCase{"ThirdNameAcrossTheEnd", {"IN", "--", "LAY", "THIRD"}, Report("Invalid command line parameter", "THIRD") + kUsage, 255},
        CommandLineCase{"SwitchAfterTheEndIsAName", {"--", "IN", "LAY", "/v-"}, Report("Invalid command line parameter", "/v-") + kUsage, 255},
        CommandLineCase{"SwitchesBeforeTheEndStillCount", {"IN", "/x", "--", "LAY"}, Report("Error: Invalid command line switch", "x") + kUsage, 255},
        CommandLineCase{"NamesAroundASwitchBeforeTheEnd", {"IN", "/l", "LAY", "--", "THIRD"}, Report("Invalid command line parameter", "THIRD") + kUsage, 255},
        // A worksheet name must name a file in its last component.
        CommandLineCase{"WorksheetIsAFolder", {"IN", "LAY", "/woutdir/"}, Report("Cannot open WK1 File", "outdir/.WK1"), 254},
        CommandLineCase{"WorksheetIsAnExtension", {"IN", "LAY", "/w.WK1"}, Report("Cannot open WK1 File", ".WK1"), 254},
        CommandLineCase{"WorksheetIsHidden", {"IN", "LAY", "/w.hidden"}, Report("Cannot open WK1 File", ".WK1"), 254},
        CommandLineCase{"WorksheetIsADrive", {"IN", "LAY", "/wC:"}, Report("Cannot open WK1 File", "C:.WK1"), 254},
        CommandLineCase{"DerivedWorksheetIsHidden", {"dir/.in", "LAY"}, Report("Cannot open WK1 File", "dir/.WK1"), 254},
        // The kind of output: /ow, /ox, /oc; what follows the letter is not
        // looked at, the leftmost /o counts, and the name takes its kind's
        // extension wherever .WK1 is taken.
        CommandLineCase{"OutputKindLone", {"IN", "LAY", "/o"}, Report("Error: Invalid command line switch", "/o"), 255},
        CommandLineCase{"OutputKindUnknown", {"IN", "LAY", "/oz"}, Report("Error: Invalid command line switch", "/oz"), 255},
        CommandLineCase{"OutputKindUnknownInCapitals", {"IN", "LAY", "-OW1", "/OQ"}, Report("Error: Invalid command line switch", "/OQ"), 255},
        CommandLineCase{"InputIsAWorkbook", {"DATA.XLSX", "LAY", "/ox"}, kCoincide + kUsage, 255},
        CommandLineCase{"InputIsCommaSeparated", {"data.Csv", "LAY", "/oc"}, kCoincide + kUsage, 255},
        CommandLineCase{"WorkbookIsAFolder", {"IN", "LAY", "/woutdir/", "/oxlsx"}, Report("Cannot open XLSX File", "outdir/.xlsx"), 254},
        CommandLineCase{"CommaSeparatedIsHidden", {"IN", "LAY", "/OC", "/w.hidden"}, Report("Cannot open CSV File", ".csv"), 254},
        CommandLineCase{"LeftmostKindCounts", {"dir/.in", "LAY", "/oc", "/ox"}, Report("Cannot open CSV File", "dir/.csv"), 254},
        // The words of a Linux command line: asked for, so they end with 0.
        CommandLineCase{"HelpOfLinux", {"--help"}, kUsage, 0},
        CommandLineCase{"HelpOfLinuxAmongNames", {"IN", "LAY", "--help"}, kUsage, 0},
        CommandLineCase{"Version", {"--version"}, "Kolverta v1.1\n", 0},
        CommandLineCase{"HelpOfLinuxWithMore", {"--helpme"}, Report("Error: Invalid command line switch", "-helpme") + kUsage, 255},
        CommandLineCase{"HelpOfLinuxAfterTheEnd", {"IN", "--", "--help", "THIRD"}, Report("Invalid command line parameter", "THIRD") + kUsage, 255},
        // Absolute names before "--", taken as switches: /s, /h, /u (UTF-8
        // input), an unknown /b.
        CommandLineCase{"AbsoluteNamesTakenForTheSplit", {"/srv/data/sales.txt", "/srv/data/sales.lay"}, Report("Input ascii file not specified") + kUsage + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteNameTakenForHelp", {"/home/x", "LAY"}, kUsage + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteNameTakenForUtf8Input", {"/usr/x", "LAY"}, Report("Input ascii file not specified") + kUsage + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteNameTakenForAnUnknownSwitch", {"/bin/x", "LAY"}, Report("Error: Invalid command line switch", "bin/x") + kUsage + kAbsoluteNames, 255},
        CommandLineCase{"ExistingFolderTakenForASwitch", {"IN", "LAY", "/proc"}, Report("Error: Invalid command line switch", "proc") + kUsage + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteNameWithoutTheUsage", {"IN", "LAY", "/v/x"}, Report("Error: Invalid switch", "/v/x") + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteNameWithMessagesOff", {"IN", "LAY", "/v/x", "/v-"}, "", 255},
        CommandLineCase{"AbsoluteNameBeforeTheEnd", {"/x/y", "--", "IN", "LAY"}, Report("Error: Invalid command line switch", "x/y") + kUsage + kAbsoluteNames, 255},
        CommandLineCase{"AbsoluteWorksheetNameIsNoFault", {"IN", "/w/tmp/out"}, Report("Layout file not specified") + kUsage, 255},
        CommandLineCase{"RelativeNameIsNoHint", {"IN", "LAY", "/x"}, Report("Error: Invalid command line switch", "x") + kUsage, 255}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// Switches that are accepted get as far as the layout, which is missing here:
// the errorlevel 254 and the message show that the command line passed.
struct AcceptedCase {
  // Shown as the test's name, so letters and digits only.
  const char* name;
  // All of these go on one command line, so a case passes only if each of them is accepted, and a
  // single refusal fails the whole case.
  std::vector<std::string> switches;
};

class AcceptedSwitches : public ::testing::TestWithParam<AcceptedCase> {};

// IN is missing as well as LAY, yet the message must name the layout, because it is opened before
// the input. A refused switch would give 255 and another text.
TEST_P(AcceptedSwitches, PassTheCommandLine) {
  TempFolder folder;
  std::vector<std::string> arguments = {"IN", "LAY"};
  for (const auto& s : GetParam().switches) arguments.push_back(s);
  RunResult result = RunKolverta(arguments, folder.path());
  EXPECT_EQ(result.output, Report("Error opening layout file", "LAY (No such file or directory)"));
  EXPECT_EQ(result.exitCode, 254);
}

// Several cases mark how loosely a value is read. /fnfoo passes on its first letter f, /c12abc on
// its leading digits, and /c and /dy pass with no number at all, whereas /dd alone is refused in
// the cases above. Small and capital letters, and the prefixes / and -, are mixed on purpose,
// since both must do.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedSwitches,
    ::testing::Values(
        AcceptedCase{"Flags", {"/v", "/v+", "/t", "/t+", "/t-", "/l"}},
        AcceptedCase{"StopOnInvalid", {"-et", "/ET", "/Et", "/en", "/etx"}},
        AcceptedCase{"Formats", {"/FNP", "/fn%", "/fnfoo", "/fd1", "/FD2", "/fd3", "/ft1", "/ft2", "/fll", "/flc", "/FLR", "/fns", "/fnc"}},
        AcceptedCase{"Numbers", {"/c0", "/c99", "/c12abc", "/c", "/dd1", "/dd28", "/dy0", "/dy199", "/DY87", "/dy"}},
        AcceptedCase{"Ignored", {"/list", "/v+junk"}},
        AcceptedCase{"Split", {"/s", "/S", "-s", "/split"}},
        AcceptedCase{"OutputName", {"/wOUT", "/wOTHER.xls"}},
        AcceptedCase{"OutputKinds", {"/ow", "/OX", "/oxlsx", "-oc", "/oCSV"}},
        AcceptedCase{"Utf8Input", {"/u", "/U", "/utf8"}},
        AcceptedCase{"EndOfSwitches", {"--"}},
        // A name that reads as a switch it is taken for, silently: /et.
        AcceptedCase{"AbsoluteNameReadAsASwitch", {"/etc/x"}}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

// Names after "--" may begin with / or -, so absolute names work from any
// folder; the run equals that of the same files by relative names in their
// own folder without "--".
struct EndOfSwitchesCase {
  // Shown as the test's name, so letters and digits only.
  const char* name;
  std::vector<std::string> arguments;  // "IN" and "LAY" stand for the files' absolute names,
                                       // "../IN" for the input's name relative to the run's folder
  std::vector<std::string> relative;   // the same run by relative names, without "--"
};

// Three folders keep the effects of a run apart: the sources lie in one, the run starts in
// another, and the worksheets go to the third. A file written to a wrong place then shows up in
// the listing of the first or the second.
class EndOfSwitches : public ::testing::TestWithParam<EndOfSwitchesCase> {
 protected:
  // The widths 5, 3, 6 and 11 add up to the 25 characters of each line: "Apple", " 12", "  1.50"
  // and " 31.12.1993".
  void SetUp() override {
    WriteFile(data / "in.txt", "Apple 12  1.50 31.12.1993\nPear   3 12.25 01.02.2001\n");
    WriteFile(data / "in.lay", "Name,5,L\nQty,3,N\nPrice,6,N2\nDay,11,D.d.m.yy\n");
  }
  std::vector<std::string> Absolute(const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    for (const std::string& a : arguments) {
      // Only the last component of the path is kept: for a folder /tmp/abc this gives ../abc. It
      // leads to the input only while the folder of the run and the folder of the data have the
      // same parent.
      std::string sibling = "../" + data.path().substr(data.path().rfind('/') + 1);
      result.push_back(a == "IN"      ? data / "in.txt"
                       : a == "LAY"   ? data / "in.lay"
                       : a == "../IN" ? sibling + "/in.txt"
                                      : a);
    }
    return result;
  }
  TempFolder data;
  TempFolder elsewhere;
  TempFolder out;
};

// Makes the same worksheet twice, first by relative names in the folder of the data and then by
// the case's arguments from another folder, and compares messages and contents. The expected
// result comes from the program itself, so this test shows that the two ways agree, not that the
// conversion is right.
TEST_P(EndOfSwitches, TakesAbsoluteNamesFromAnotherFolder) {
  const EndOfSwitchesCase& c = GetParam();
  std::vector<std::string> expectedArguments = c.relative;
  // The output goes to a folder of its own, so that the listing of the sources at the end still
  // shows just the two files.
  expectedArguments.push_back("/w" + (out / "expected"));
  RunResult expected = RunKolverta(expectedArguments, data.path());
  ASSERT_EQ(expected.exitCode, 0) << expected.output;

  // The /w switch has to come first: placed after the case's arguments it would follow -- and be
  // taken for a third name.
  std::vector<std::string> arguments = {"/w" + (out / "june")};
  for (const std::string& a : Absolute(c.arguments)) arguments.push_back(a);
  // The run starts in the empty folder, so a name that lost its folder on the way would not be
  // found.
  RunResult result = RunKolverta(arguments, elsewhere.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const std::string worksheet = out / "june.WK1";
  std::string shown = expected.output;
  std::string::size_type at = shown.find(out / "expected.WK1");
  // The two runs name different worksheets in their success line, so the name is exchanged before
  // the comparison. With /v- there is no such line, nothing is found, and the text is compared as
  // it is.
  if (at != std::string::npos) shown.replace(at, (out / "expected.WK1").size(), worksheet);
  EXPECT_EQ(result.output, shown);
  ASSERT_TRUE(PathExists(worksheet));
  // An empty text from the comparison means that the two worksheets do not differ.
  EXPECT_EQ(FirstDifference(ReadFile(out / "expected.WK1"), ReadFile(worksheet)), "");
  EXPECT_TRUE(ListFolder(elsewhere.path()).empty());
  EXPECT_EQ(ListFolder(data.path()), (std::vector<std::string>{"in.lay", "in.txt"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfSwitches,
    ::testing::Values(
        EndOfSwitchesCase{"BothNamesAfterTheEnd", {"--", "IN", "LAY"}, {"in.txt", "in.lay"}},
        EndOfSwitchesCase{"SwitchesBeforeTheEnd", {"/v-", "/t-", "/fnc", "--", "IN", "LAY"},
                          {"in.txt", "in.lay", "/v-", "/t-", "/fnc"}},
        EndOfSwitchesCase{"InputBeforeTheEnd", {"../IN", "--", "LAY"}, {"in.txt", "in.lay"}},
        EndOfSwitchesCase{"SwitchBetweenTheNames", {"../IN", "/fd3", "--", "LAY"}, {"in.txt", "in.lay", "/fd3"}}),
    [](const ::testing::TestParamInfo<EndOfSwitchesCase>& info) { return info.param.name; });
// clang-format on

TEST_F(EndOfSwitches, WithoutItAnAbsoluteNameIsASwitchAsBefore) {
  // Both names begin with a slash and no -- stands before them.
  RunResult result = RunKolverta({data / "in.txt", data / "in.lay"}, elsewhere.path());
  EXPECT_EQ(result.exitCode, 255);
  // The layout's name, the rightmost argument, is taken as a switch and refused.
  EXPECT_EQ(result.output.rfind("\n", 0), 0u) << result.output;
  // The path is looked for without its leading slash, because a report may show the argument with
  // its prefix, as for /vx, or without it, as for /x1. Which one applies depends on the first
  // letter of the temporary folder's path.
  EXPECT_NE(result.output.find(data.path().substr(1)), std::string::npos) << result.output;
  EXPECT_TRUE(ListFolder(elsewhere.path()).empty());
  EXPECT_EQ(ListFolder(data.path()), (std::vector<std::string>{"in.lay", "in.txt"}));
}

// The name outdir/ has an empty last component, so adding the extension gives outdir/.WK1.
TEST(WorksheetName, ThatNamesNoFileIsRefusedBeforeTheOverwriteQuestion) {
  TempFolder folder;
  WriteFile(folder / "in.txt", "abc\n");
  WriteFile(folder / "in.lay", "Name,3,L\n");
  ASSERT_EQ(mkdir((folder / "outdir").c_str(), 0700), 0);
  // The file exists already, so a check made too late would first show the overwrite question, and
  // the exact comparison of the output would fail.
  WriteFile(folder / "outdir/.WK1", "kept");
  RunSettings settings;
  // With this answer waiting, a question asked by mistake would be agreed to and the content of
  // the file put at risk.
  settings.standardInput = "y";
  RunResult result = RunKolverta({"in.txt", "in.lay", "/woutdir/"}, folder.path(), settings);
  EXPECT_EQ(result.output, Report("Cannot open WK1 File", "outdir/.WK1"));
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(ReadFile(folder / "outdir/.WK1"), "kept");
  // The folder outdir appears as one entry, so what is inside it is checked by reading the file
  // above.
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.lay", "in.txt", "outdir"}));
}

// The missing layout ends the run with an error, and /v- holds back that message too. Only the
// errorlevel tells the caller of the failure.
TEST(CommandLine, QuietRunShowsNothing) {
  TempFolder folder;
  RunResult result = RunKolverta({"IN", "LAY", "/v-"}, folder.path());
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exitCode, 254);
}

// The name is 100 characters long and must come back whole in the message, followed by the
// system's reason.
TEST(CommandLine, FileNamesAreNeverCut) {
  TempFolder folder;
  std::string longName(100, 'L');
  RunResult result = RunKolverta({"IN", longName}, folder.path());
  EXPECT_EQ(result.output, Report("Error opening layout file", longName + " (No such file or directory)"));
  EXPECT_EQ(result.exitCode, 254);
}

// The worksheet is written only after the layout and the input were read;
// an existing worksheet is asked about first.
class OverwritePrompt : public ::testing::Test {
 protected:
  // IN.WK1 is the name derived from the input IN, so every run of this fixture without a /w meets
  // an existing worksheet. Neither IN nor LAY is created: a run that gets past the question ends
  // at the missing layout.
  void SetUp() override { WriteFile(folder / "IN.WK1", "old worksheet"); }
  // The keys are the whole of standard input, so an empty string means that the input ends before
  // any answer. Further switches go after the two names, which must keep the first two places.
  RunResult Answer(const std::string& keys, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"IN", "LAY"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    RunSettings settings;
    settings.standardInput = keys;
    return RunKolverta(arguments, folder.path(), settings);
  }
  TempFolder folder;
  // There is no line feed at the end, because the echoed answer follows on the same line.
  const std::string prompt = "IN.WK1 already exists.  Overwrite? (Y/N) ";
};

// The answer is echoed when it is a printable character, and the question's
// line ends whatever the answer.
TEST_F(OverwritePrompt, AnythingButYesEndsTheRun) {
  // One line feed before the answer is passed over: after "\nq" the q is the answer and is echoed,
  // while in "\n\n" the second line feed is the answer and shows nothing. The escape sequence
  // "\x1b[A" counts as its first character, so its printable rest is not echoed. The empty entry
  // is the end of the input.
  const struct {
    const char* keys;
    const char* echoed;
  } cases[] = {
      {"n", "n"},
      {"N", "N"},
      {"\r", ""},
      {"\x1b", ""},
      {"\x1b[A", ""},
      {"", ""},
      {"\n\n", ""},
      {"\nq", "q"},
      {"q", "q"},
  };
  for (const auto& c : cases) {
    RunResult result = Answer(c.keys);
    // The question's line must be all that is shown. A run that went on would add the message
    // about the missing layout and end with 254.
    EXPECT_EQ(result.output, prompt + c.echoed + "\n") << "answer " << c.keys;
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(ReadFile(folder / "IN.WK1"), "old worksheet");
  }
}

TEST_F(OverwritePrompt, YesGoesOn) {
  // The entry with a line feed in front shows that it does not use up the answer; the last
  // character of each entry is the one echoed, in the case it was typed.
  for (std::string keys : {"y", "Y", "\ny"}) {
    RunResult result = Answer(keys);
    // The report starts with a line feed of its own, so an empty line stands between the answered
    // question and the message.
    EXPECT_EQ(result.output, prompt + keys.back() + "\n" + Report("Error opening layout file", "LAY (No such file or directory)"))
        << "answer " << keys;
    EXPECT_EQ(result.exitCode, 254);
  }
}

// /v- drops the message about the layout but not the question, since a run waiting for a key
// without a word would seem to hang. The errorlevel 254 shows that the answer was taken and the
// run went on.
TEST_F(OverwritePrompt, IsShownWhenQuietToo) {
  RunResult result = Answer("y", {"/v-"});
  EXPECT_EQ(result.output, prompt + "y\n");
  EXPECT_EQ(result.exitCode, 254);
}

// A folder cannot be overwritten like a file, so no question is asked. No keys are supplied
// either, and the run must reach the missing layout without them.
TEST(OverwritePromptNotShown, ForADirectoryOfTheWorksheetsName) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "IN.WK1").c_str(), 0700), 0);
  RunResult result = RunKolverta({"IN", "LAY"}, folder.path());
  EXPECT_EQ(result.output, Report("Error opening layout file", "LAY (No such file or directory)"));
}

// The worksheet may never replace the file it is made from, however named.
struct SameFileCase {
  // Shown as the test's name, so letters and digits only.
  const char* name;
  std::vector<std::string> arguments;
};

class WorksheetIsASource : public ::testing::TestWithParam<SameFileCase> {};

// The layout itself is called lay.WK1, so that a worksheet name can meet it, and link.WK1 is a
// symbolic link to the input. Comparing names alone would miss the link.
TEST_P(WorksheetIsASource, IsRefusedBeforeAnythingIsTouched) {
  TempFolder folder;
  WriteFile(folder / "data.txt", "12345\n");
  WriteFile(folder / "lay.WK1", "Name,5,L\n");
  ASSERT_EQ(symlink("data.txt", (folder / "link.WK1").c_str()), 0);
  RunResult result = RunKolverta(GetParam().arguments, folder.path());
  // lay.WK1 and link.WK1 both exist, yet no overwrite question may appear: the comparison with the
  // sources comes before it, so that no answer can lead to the loss of a source.
  EXPECT_EQ(result.output, kCoincide + kUsage);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(ReadFile(folder / "data.txt"), "12345\n");
  EXPECT_EQ(ReadFile(folder / "lay.WK1"), "Name,5,L\n");
}

// Each case reaches a source by another way. /wlay becomes lay.WK1; /w./lay.txt has its extension
// replaced and becomes ./lay.WK1, the same file spelled differently; /wlink becomes the link to
// data.txt. In the last case there is no /w, and the input name lay gives lay.WK1, which is
// refused although no file called lay exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorksheetIsASource,
    ::testing::Values(SameFileCase{"GivenNameIsTheLayout", {"data.txt", "lay.WK1", "/wlay"}},
                      SameFileCase{"GivenNameIsTheLayoutInAnotherSpelling", {"data.txt", "lay.WK1", "/w./lay.txt"}},
                      SameFileCase{"GivenNameLinksToTheInput", {"data.txt", "lay.WK1", "/wlink"}},
                      SameFileCase{"DerivedNameIsTheLayout", {"lay", "lay.WK1"}}),
    [](const ::testing::TestParamInfo<SameFileCase>& info) { return info.param.name; });

}  // namespace

// Output that is no terminal ends with a line feed, so that the next prompt
// or log line starts on a line of its own, whatever the last text was.
TEST(PlainOutput, EndsWithALineFeed) {
  // The three endings differ in where their text stops: the usage text, a question answered with
  // no, and the success line of a complete run.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* answer;
    const char* lastLine;
    int exitCode;
  } cases[] = {
      {"usage text", {}, "", "On error - a value from 250..255", 255},
      {"declined question", {"in.txt", "lay.txt"}, "n", "in.WK1 already exists.  Overwrite? (Y/N) n", 255},
      {"success", {"in.txt", "lay.txt", "/win"}, "y", "in.WK1 successfully created.", 0},
  };
  for (const auto& c : cases) {
    // Each case gets a new folder, because the successful run replaces the worksheet that the
    // question depends on.
    TempFolder folder;
    WriteFile(folder / "in.txt", "abc\n");
    WriteFile(folder / "lay.txt", "Name,3,L\n");
    WriteFile(folder / "in.WK1", "old worksheet");
    RunSettings settings;
    settings.standardInput = c.answer;
    RunResult result = RunKolverta(c.arguments, folder.path(), settings);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    const std::string& output = result.output;
    // This has to end the test at once, since back() may not be called on an empty string.
    ASSERT_FALSE(output.empty()) << c.name;
    EXPECT_EQ(output.back(), '\n') << c.name;
    // The search starts one character before the final line feed, so that it finds the one that
    // ends the line before. For "a\nbc\n", 5 characters long, it starts at 3, finds 1, and the
    // last line starts at 2. When there is no earlier line feed, the last line starts at 0.
    std::size_t lastStart = output.rfind('\n', output.size() - 2);
    lastStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    EXPECT_EQ(output.substr(lastStart), std::string(c.lastLine) + "\n") << c.name;
  }
}
