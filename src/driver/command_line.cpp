#include "driver/command_line.h"

#include "platform/files.h"
#include "platform/output.h"
#include "platform/paths.h"
#include "run/exit_codes.h"
#include "run/leading_integer.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/report.h"
#include "run/run_fault.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The arguments of the run, for the hint on names that begin with /.
int argumentCount = 0;
const char* const* arguments = nullptr;

[[noreturn]] void Refuse(std::string_view message, std::string_view detail, bool withUsage) {
  RefuseCommandLine(message, detail, withUsage);
}

// Each switch gets its whole argument, prefix included; the letter is at
// position 1.

void ShowHelp(const std::string&) {
  RefuseCommandLine("", "", true);
}

void SetOutputName(const std::string& argument) {
  if (argument.size() < 3) Refuse("Incomplete command line parameter", argument, false);
  // The extension is the kind's, known once every switch is read.
  options.outputName = argument.substr(2);
}

// /x, /x+ and /x- set and clear a flag; anything else after the letter is refused.
void SetFlag(const std::string& argument, std::uint16_t& flag) {
  switch (argument.c_str()[2]) {
    case '\0':
    case '+': flag = 1; break;
    case '-': flag = 0; break;
    default: Refuse("Error: Invalid switch", argument, false);
  }
}

void SetVerbose(const std::string& argument) { SetFlag(argument, options.verbose); }
void SetTitles(const std::string& argument) { SetFlag(argument, options.titles); }
void SetListLayout(const std::string&) { options.listLayout = 1; }
void SetSplitInput(const std::string&) { options.splitInput = 1; }
void SetUtf8Input(const std::string&) { options.utf8Input = 1; }

void SetOutputKind(const std::string& argument) {
  const OutputKindInfo* kind = OutputKindOfLetter(argument.c_str()[2]);
  if (!kind) Refuse("Error: Invalid command line switch", argument, false);
  options.outputKind = kind->kind;
}

void SetStopOnInvalid(const std::string& argument) {
  switch (argument.c_str()[2]) {
    case 't':
    case 'T': options.stopOnInvalid = 1; break;
    case 'n':
    case 'N': options.stopOnInvalid = 0; break;
    default: Refuse("Error: Invalid command line switch", argument, false);
  }
}

void SetCenturyMin(const std::string& argument) {
  long value = LeadingInteger(argument.c_str() + 2);
  if (value < 0 || value > 99) Refuse("Century minimum must be between 0 and 99", "", false);
  options.centuryMin = static_cast<std::int16_t>(value);
}

void SetDefaultDate(const std::string& argument) {
  char which = static_cast<char>(std::tolower(static_cast<unsigned char>(argument.c_str()[2])));
  long value = which ? LeadingInteger(argument.c_str() + 3) : 0;
  if (which == 'd' && value >= 1 && value <= 28) {
    options.defaultDay = static_cast<std::int16_t>(value);
  } else if (which == 'y' && value >= 0 && value <= 199) {
    options.defaultYear = static_cast<std::int16_t>(value);
  } else {
    Refuse("Command line syntax error", argument, false);
  }
}

// The formats of /fXY: X picks the setting, Y its value.
enum class FormatSetting {
  kDate,
  kTime,
  kLabel,
  kNumber
};

struct FormatRow {
  char setting;  // X, in lower case
  char choice;   // Y, in lower case where it is a letter
  FormatSetting target;
  int value;
};

constexpr FormatRow kFormats[] = {
    {'d', '1', FormatSetting::kDate, 2},
    {'d', '2', FormatSetting::kDate, 3},
    {'d', '3', FormatSetting::kDate, 4},
    {'t', '1', FormatSetting::kTime, 7},
    {'t', '2', FormatSetting::kTime, 8},
    {'l', 'l', FormatSetting::kLabel, '\''},
    {'l', 'c', FormatSetting::kLabel, '^'},
    {'l', 'r', FormatSetting::kLabel, '"'},
    {'n', 'f', FormatSetting::kNumber, 0x00},
    {'n', 's', FormatSetting::kNumber, 0x10},
    {'n', 'c', FormatSetting::kNumber, 0x20},
    {'n', '%', FormatSetting::kNumber, 0x30},
    {'n', 'p', FormatSetting::kNumber, 0x40},
};

void StoreFormat(FormatSetting target, int value) {
  switch (target) {
    case FormatSetting::kDate: options.dateFormat = static_cast<std::uint8_t>(value); break;
    case FormatSetting::kTime: options.timeFormat = static_cast<std::uint8_t>(value); break;
    case FormatSetting::kLabel: options.labelPrefix = static_cast<char>(value); break;
    case FormatSetting::kNumber: options.numberFormat = static_cast<std::uint8_t>(value); break;
  }
}

void SetFormat(const std::string& argument) {
  const char* text = argument.c_str();
  char setting = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2])));
  char choice = setting ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[3]))) : '\0';
  for (const FormatRow& row : kFormats) {
    if (setting == row.setting && choice == row.choice) {
      StoreFormat(row.target, row.value);
      return;
    }
  }
  Refuse("Invalid command line switch", argument, false);
}

struct SwitchRow {
  const char* letters;  // the switch letter in every case it is accepted in
  void (*apply)(const std::string& argument);
};

constexpr SwitchRow kSwitches[] = {
    {"?Hh", ShowHelp},
    {"Ww", SetOutputName},
    {"Vv", SetVerbose},
    {"Tt", SetTitles},
    {"Ll", SetListLayout},
    {"Ee", SetStopOnInvalid},
    {"Cc", SetCenturyMin},
    {"Dd", SetDefaultDate},
    {"Ff", SetFormat},
    {"Ss", SetSplitInput},
    {"Oo", SetOutputKind},
    {"Uu", SetUtf8Input},
};

// The words of a Linux command line that the switches refuse, given a
// meaning of their own: both end the run with 0, since their output was
// asked for.
void ShowHelpAsked() {
  ShowUsage();
  EndRun(kExitSuccess);
}

void ShowVersion() {
  WriteOutput(kProgramTitle);
  WriteOutput("\n");
  EndRun(kExitSuccess);
}

struct WordRow {
  const char* word;
  void (*apply)();
};

constexpr WordRow kWords[] = {
    {"--help", ShowHelpAsked},
    {"--version", ShowVersion},
};

void ApplySwitch(const std::string& argument) {
  for (const WordRow& row : kWords) {
    if (argument == row.word) row.apply();
  }
  char letter = argument.c_str()[1];
  for (const SwitchRow& row : kSwitches) {
    for (const char* accepted = row.letters; letter && *accepted; ++accepted) {
      if (letter == *accepted) {
        row.apply(argument);
        return;
      }
    }
  }
  Refuse("Error: Invalid command line switch", argument.substr(1), true);
}

constexpr const char* kUsageLines[] = {
    kProgramTitle,
    "Usage: KOLVERTA AsciiFile LayoutFile [/Option1 /Option2 ...]",
    "Options are as follows",
    "/wWK1File creates file WK1File.WK1 (default is AsciiFile.WK1).",
    "/v- disables messages to console.",
    "/t- disables field headings in WK1 file.",
    "/et causes program termination when invalid data encountered.",
    "/en causes program to continue when invalid data encountered (default).",
    "/flx, x one of {l,r,c}, specifies default alignment for labels (default l).",
    "/fnx, x one of {f,c,p,s,%}, specifies default format for numbers (default f).",
    "/fdx, x one of {1,2,3}, specifies default format for dates (default 1).",
    "/ftx, x one of {1,2}, specifies default format for time data (default H:M:S).",
    "/c#, # one of {0..99}, adds 100 to 2 digit date years less than # (default 0).",
    "/dd#, # one of {1..28}, sets default day value for MY dates (default 1).",
    "/dy#, # one of {0..199}, sets default year value for DM dates (default current year).",
    "/l, writes the layout file with start and end columns to TMP#.$$$ for checking.",
    "/s, converts every line: each 8192 lines go to a worksheet of their own.",
    "/ox, x one of {w,x,c}, writes a WK1, XLSX or CSV file (default w).",
    "/u, reads the input as UTF-8: widths count characters.",
    "-- ends the switches, so that file names after it may begin with / or -.",
    "/? Displays this help screen.",
    "",
    "Sets DOS ErrorLevel on exit as follows:",
    "On successful completion - 0",
    "On error - a value from 250..255",
};

constexpr const char* kEndOfSwitches = "--";

bool IsSwitch(const char* argument) {
  return argument[0] == '-' || argument[0] == '/';
}

bool IsWorksheetSwitch(const char* argument) {
  return IsSwitch(argument) && (argument[1] == 'w' || argument[1] == 'W') && argument[2] != '\0';
}

// The position of the first "--", or argc when there is none.
int EndOfSwitches(int argc, const char* const* argv) {
  for (int position = 1; position < argc; ++position) {
    if (std::strcmp(argv[position], kEndOfSwitches) == 0) return position;
  }
  return argc;
}

// Whether the worksheet goes to standard output, which then carries it
// alone: the text of the run goes to standard error from its first message
// on. The leftmost /w before "--" is the one that counts. The switches are
// not read yet, so a name that takes an extension takes the default's; one
// written as it is, which is how standard output's pipe or device is
// named, keeps its form whatever the kind.
bool WorksheetOnStandardOutput(const char* const* argv, int end) {
  for (int position = 1; position < end; ++position) {
    if (IsWorksheetSwitch(argv[position])) return LookAtWriteTarget(OutputFileName(argv[position] + 2)).standardOutput;
  }
  return false;
}

// The position of a lone "-" that stands for standard input: before "--",
// where the first name would be (position 1 without "--", before any other
// name with it); 0 when there is none.
int StandardInputPosition(int argc, const char* const* argv, int end) {
  for (int position = 1; position < end; ++position) {
    if (std::strcmp(argv[position], "-") == 0) return position == 1 || end < argc ? position : 0;
    if (end == argc || !IsSwitch(argv[position])) return 0;
  }
  return 0;
}

// An argument taken as a switch that was meant as a file name: it begins
// with / and names a path that exists or holds a second /. A lone / is a
// prefix without a letter, and the name after /w may be absolute.
bool LooksLikeAnAbsoluteName(const char* argument) {
  if (argument[0] != '/' || argument[1] == '\0' || argument[1] == 'w' || argument[1] == 'W') return false;
  return std::strchr(argument + 1, '/') != nullptr || AnythingExists(argument);
}

bool AbsoluteNameAmongSwitches() {
  const int end = EndOfSwitches(argumentCount, arguments);
  for (int position = 1; position < end; ++position) {
    if (LooksLikeAnAbsoluteName(arguments[position])) return true;
  }
  return false;
}

constexpr const char* kAbsoluteNameHint =
    "File names that begin with / go after --:  kolverta [switches] -- FILE LAYOUT\n";

}  // namespace

void RefuseCommandLine(std::string_view message, std::string_view detail, bool withUsage) {
  if (!message.empty()) ReportError(message, detail);
  if (withUsage) ShowUsage();
  if ((withUsage || options.verbose) && AbsoluteNameAmongSwitches()) {
    EndOutputLine();
    WriteOutput(kAbsoluteNameHint);
  }
  EndRun(kExitCommandLine);
}

void ParseCommandLine(int argc, const char* const* argv) {
  options.inputName.clear();
  options.outputName.clear();
  options.layoutName.clear();
  argumentCount = argc;
  arguments = argv;
  // "--" ends the switches: every argument after it is a file name. On such a
  // command line the names are numbered in their order across the line, the
  // ones before "--" first; without it a name's number is its position. A
  // lone "-" before it that would be the first name stands for standard
  // input; anywhere else it is a switch without a letter.
  const int end = EndOfSwitches(argc, argv);
  SendOutputToErrorStream(WorksheetOnStandardOutput(argv, end));
  if (argc < 2) {
    ShowUsage();
    EndRun(kExitCommandLine);
  }
  const int standardInputAt = StandardInputPosition(argc, argv, end);
  int names = argc - 1 - end;
  for (int position = 1; end < argc && position < end; ++position) {
    if (!IsSwitch(argv[position]) || position == standardInputAt) ++names;
  }
  options.standardInput = 0;
  // Last argument first: a switch given twice takes effect as its leftmost
  // occurrence, and of several faults the rightmost is reported.
  for (int position = argc - 1; position >= 1; --position) {
    if (position == end) continue;
    std::string argument = argv[position];
    if (position < end && IsSwitch(argv[position]) && position != standardInputAt) {
      ApplySwitch(argument);
      continue;
    }
    int number = end < argc ? names-- : position;
    if (number == 1) {
      options.inputName = argument;
      options.standardInput = position == standardInputAt ? 1 : 0;
    } else if (number == 2) {
      options.layoutName = argument;
    } else {
      Refuse("Invalid command line parameter", argument, true);
    }
  }
  if (!options.outputName.empty()) options.outputName = OutputFileName(options.outputName);
}

void ShowUsage() {
  constexpr std::size_t kLines = sizeof kUsageLines / sizeof kUsageLines[0];
  for (std::size_t i = 0; i < kLines; ++i) {
    WriteOutput(kUsageLines[i]);
    if (i + 1 < kLines) WriteOutput("\n");
  }
}

void ForceOutputExtension(std::string& name) {
  PathParts parts = SplitPath(name);
  parts.extension = RunKind().extension;
  name = MergePath(parts);
}

std::string OutputFileName(const std::string& name) {
  std::string file = name;
  if (!LookAtWriteTarget(name).asItIs) ForceOutputExtension(file);
  return file;
}
