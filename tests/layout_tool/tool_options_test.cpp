// The command line of kolverta-layout, GNU style: long options with = or a
// separate value and any unambiguous start, short options alone, together
// or with their value attached, `--`, and the errors a user can make.

#include "layout_tool/tool_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One string holds each setting of a dictionary run, so a case checks the options it gives and
// also that the others kept their defaults. An absent notation shows as a dash, and flags show as
// 0 or 1.
std::string Describe(const ToolOptions& o) {
  return "dictionary=" + o.dictionary + " from=" + (o.from ? NotationName(*o.from) : "-") + " output=" + o.output +
         " descriptions=" + std::to_string(o.descriptions) + " line=" + std::to_string(o.line) +
         " include=" + std::to_string(o.includeFirst) + "-" + std::to_string(o.includeLast) + " record=" + o.record +
         " help=" + std::to_string(o.help) + " version=" + std::to_string(o.version);
}

// The arguments start after the program name: the first string is already an option or the
// operand.
struct OptionsCase {
  std::vector<std::string> arguments;
  std::string parsed;  // as Describe gives it; empty when the arguments are refused
  // The whole message is compared, not a part of it, so a change of wording in the parser has to
  // be made here too.
  std::string error;
};

// The suite has no name generator, so its cases are only numbered; the printed arguments are what
// tells a reader which one failed.
void PrintTo(const OptionsCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << " ";
}

// Reads the case's arguments and holds the result (as `describe` tells
// it) or the error to the case.
void ExpectRead(const OptionsCase& c, std::string (*describe)(const ToolOptions&)) {
  ToolOptions options;
  std::string error;
  const bool parsed = ParseToolOptions(c.arguments, options, error);
  // An empty string can stand for a refusal because neither describing function ever returns one.
  // After a refusal the contents of options are not looked at.
  if (c.parsed.empty()) {
    EXPECT_FALSE(parsed);
    EXPECT_EQ(error, c.error);
  } else {
    EXPECT_TRUE(parsed) << error;
    EXPECT_EQ(describe(options), c.parsed);
  }
}

// Each way of running has its own fixture class, so that each table is bound to the describing
// function that goes with it.
class ToolCommandLine : public ::testing::TestWithParam<OptionsCase> {};

// Some readings in the table are less plain: --l fits both --labels and --line and is refused, -hV
// is two short options, and a lone - is an operand. For --include, 5 means 5-5, -7 means 1-7, and
// 7- runs on to 1000000. With --help or --version no operand is needed.
TEST_P(ToolCommandLine, IsReadAsGnuToolsReadTheirs) {
  ExpectRead(GetParam(), Describe);
}

// This is the tail of what Describe returns, from output= on, with a leading blank so that it can
// follow the from= part. It has to stay above kCases: objects of one source file are initialized
// in order, and the table appends this string while it is being built.
const std::string kDefaults = " output= descriptions=0 line=1 include=0-0 record= help=0 version=0";

// clang-format off
const OptionsCase kCases[] = {
    {{"d.sas"}, "dictionary=d.sas from=-" + kDefaults, ""},
    {{"--from=spss", "d.txt"}, "dictionary=d.txt from=spss" + kDefaults, ""},
    {{"--fr", "STATA", "d.txt"}, "dictionary=d.txt from=stata" + kDefaults, ""},
    {{"-fcobol", "d.txt"}, "dictionary=d.txt from=cobol" + kDefaults, ""},
    {{"d.sas", "-o", "out.lay", "--labels=descriptions", "--line=2", "--include=3-300", "--record=R"},
     "dictionary=d.sas from=- output=out.lay descriptions=1 line=2 include=3-300 record=R help=0 version=0", ""},
    {{"-oout.lay", "-n", "3", "-i5", "d"}, "dictionary=d from=- output=out.lay descriptions=0 line=3 include=5-5 record= help=0 version=0", ""},
    {{"--include=7-", "d"}, "dictionary=d from=- output= descriptions=0 line=1 include=7-1000000 record= help=0 version=0", ""},
    {{"--include=-7", "d"}, "dictionary=d from=- output= descriptions=0 line=1 include=1-7 record= help=0 version=0", ""},
    {{"--", "-odd name"}, "dictionary=-odd name from=-" + kDefaults, ""},
    {{"-"}, "dictionary=- from=-" + kDefaults, ""},
    {{"--help"}, "dictionary= from=- output= descriptions=0 line=1 include=0-0 record= help=1 version=0", ""},
    {{"-hV"}, "dictionary= from=- output= descriptions=0 line=1 include=0-0 record= help=1 version=1", ""},
    {{"--vers"}, "dictionary= from=- output= descriptions=0 line=1 include=0-0 record= help=0 version=1", ""},
    {{}, "", "missing dictionary operand"},
    {{"a", "b"}, "", "extra operand 'b'"},
    {{"--from=fortran", "d"}, "", "'fortran' is no notation: give sas, spss, stata or cobol"},
    {{"--frobnicate", "d"}, "", "unrecognized option '--frobnicate'"},
    {{"--l=2", "d"}, "", "option '--l' is ambiguous"},
    {{"--help=yes"}, "", "option '--help' doesn't allow an argument"},
    {{"d", "--output"}, "", "option '--output' requires an argument"},
    {{"d", "-o"}, "", "option requires an argument -- 'o'"},
    {{"-x", "d"}, "", "invalid option -- 'x'"},
    {{"--labels=titles", "d"}, "", "--labels takes names or descriptions, not 'titles'"},
    {{"--line=0", "d"}, "", "--line takes a line number from 1, not '0'"},
    {{"--line=2x", "d"}, "", "--line takes a line number from 1, not '2x'"},
    {{"--include=9-3", "d"}, "", "--include takes FIRST-LAST (field numbers from 1), not '9-3'"},
    {{"--include=-", "d"}, "", "--include takes FIRST-LAST (field numbers from 1), not '-'"},
    {{"--include=1-99999999", "d"}, "", "--include takes FIRST-LAST (field numbers from 1), not '1-99999999'"},
    {{"-o", "", "d"}, "", "the output file name is empty"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ToolCommandLine, ::testing::ValuesIn(kCases));

// --guess and its options, and the options of either way of running that
// the other does not take.
std::string DescribeGuess(const ToolOptions& o) {
  // The choice has three values: find when neither option is given, first for --header and none
  // for --no-header.
  const char* header = o.header == HeaderChoice::kFind ? "find" : o.header == HeaderChoice::kFirstLine ? "first"
                                                                                                       : "none";
  // The one operand is kept in the same member in both ways of running, so the data file of a
  // guess is read from dictionary. A sample of 0 means that --lines was not given, as --lines=0
  // itself is refused.
  return "guess=" + std::to_string(o.guess) + " data=" + o.dictionary + " header=" + header + " lines=" + std::to_string(o.sample) +
         " output=" + o.output + " include=" + std::to_string(o.includeFirst) + "-" + std::to_string(o.includeLast);
}

class GuessCommandLine : public ::testing::TestWithParam<OptionsCase> {};

// The table also shows that --guess may come after the options that need it, so whether options go
// together can be judged only once all the arguments are read. --he is refused because it begins
// both --header and --help. For --lines, 1000000000000 is accepted and ten times as much is not.
TEST_P(GuessCommandLine, TakesTheOptionsOfAGuess) {
  ExpectRead(GetParam(), DescribeGuess);
}

// clang-format off
const OptionsCase kGuessCases[] = {
    {{"--guess", "d.txt"}, "guess=1 data=d.txt header=find lines=0 output= include=0-0", ""},
    {{"-g", "--header", "d.txt"}, "guess=1 data=d.txt header=first lines=0 output= include=0-0", ""},
    {{"d.txt", "--no-header", "--guess"}, "guess=1 data=d.txt header=none lines=0 output= include=0-0", ""},
    {{"--guess", "--lines=5000", "-o", "d.lay", "d.txt"}, "guess=1 data=d.txt header=find lines=5000 output=d.lay include=0-0", ""},
    {{"--gu", "--lines", "1000000000000", "--include=1-256", "d.txt"}, "guess=1 data=d.txt header=find lines=1000000000000 output= include=1-256", ""},
    {{"--guess"}, "", "missing data operand"},
    {{"--guess", "a", "b"}, "", "extra operand 'b'"},
    {{"--header", "d.txt"}, "", "--header goes with --guess"},
    {{"--lines=10", "d.sas"}, "", "--lines goes with --guess"},
    {{"--guess", "--header", "--no-header", "d.txt"}, "", "--header and --no-header exclude each other"},
    {{"--guess", "--from=sas", "d.txt"}, "", "--from reads a dictionary, which --guess does not"},
    {{"--guess", "--line=2", "d.txt"}, "", "--line reads a dictionary, which --guess does not"},
    {{"--guess", "--lines=0", "d.txt"}, "", "--lines takes a number of lines from 1, not '0'"},
    {{"--guess", "--lines=1e6", "d.txt"}, "", "--lines takes a number of lines from 1, not '1e6'"},
    {{"--guess", "--lines=10000000000000", "d.txt"}, "", "--lines takes a number of lines from 1, not '10000000000000'"},
    {{"--guess", "--he", "d.txt"}, "", "option '--he' is ambiguous"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GuessCommandLine, ::testing::ValuesIn(kGuessCases));

}  // namespace
