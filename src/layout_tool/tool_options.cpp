/*
 * Turns the command line into ToolOptions. ParseToolOptions walks the arguments, finds each option
 * in one table by its long or short name and calls the setter of its row, which stores the value
 * or explains in `error` why it is refused. Conflicts between options are looked for after the
 * whole line has been read, so their order does not matter. When parsing fails, the options may be
 * partly filled.
 */
#include "layout_tool/tool_options.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// The largest line number or field number an option takes.
constexpr long kMaxNumber = 1000000;

// A count written in decimal digits, 1 to kMaxNumber; false for anything
// else.
bool ReadNumber(std::string_view text, long& value) {
  // Seven digits are enough for kMaxNumber and cannot overflow a long; 1000001 to 9999999 pass
  // here and are refused by the last test. `value` may be overwritten even when the answer is
  // false.
  if (text.empty() || text.size() > 7) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= kMaxNumber;
}

bool SetFrom(const std::string& value, ToolOptions& options, std::string& error) {
  options.from = NotationNamed(value);
  if (!options.from) error = "'" + value + "' is no notation: give sas, spss, stata or cobol";
  return options.from.has_value();
}

bool SetOutput(const std::string& value, ToolOptions& options, std::string& error) {
  // An empty name must not get through: to the writer of the layout it means standard output.
  if (value.empty()) {
    error = "the output file name is empty";
    return false;
  }
  options.output = value;
  return true;
}

bool SetLabels(const std::string& value, ToolOptions& options, std::string& error) {
  if (value == "names" || value == "descriptions") {
    options.descriptions = value == "descriptions";
    return true;
  }
  error = "--labels takes names or descriptions, not '" + value + "'";
  return false;
}

bool SetLine(const std::string& value, ToolOptions& options, std::string& error) {
  if (ReadNumber(value, options.line)) return true;
  error = "--line takes a line number from 1, not '" + value + "'";
  return false;
}

// FIRST-LAST, FIRST- (to the last field), -LAST (from the first) or N alone.
bool SetInclude(const std::string& value, ToolOptions& options, std::string& error) {
  // Set in advance for every early return below, and cleared once the range is accepted.
  error = "--include takes FIRST-LAST (field numbers from 1), not '" + value + "'";
  std::size_t dash = value.find('-');
  if (dash == std::string::npos) {
    if (!ReadNumber(value, options.includeFirst)) return false;
    options.includeLast = options.includeFirst;
  } else {
    std::string_view first = std::string_view(value).substr(0, dash);
    // The split is at the first dash, so a second one stays in this part and fails as a non-digit:
    // 1-3-5 is refused.
    std::string_view last = std::string_view(value).substr(dash + 1);
    if (first.empty() && last.empty()) return false;
    // The open ends: 4- gives 4 to 1000000, and -4 gives 1 to 4. A range never starts at 0, which
    // GuessLines takes as no range at all.
    options.includeFirst = 1;
    options.includeLast = kMaxNumber;
    if (!first.empty() && !ReadNumber(first, options.includeFirst)) return false;
    if (!last.empty() && !ReadNumber(last, options.includeLast)) return false;
    if (options.includeLast < options.includeFirst) return false;
  }
  error.clear();
  return true;
}

bool SetRecord(const std::string& value, ToolOptions& options, std::string& error) {
  if (value.empty()) {
    // An empty record name stands for no choice, so it cannot be accepted as one.
    error = "the record name is empty";
    return false;
  }
  options.record = value;
  return true;
}

bool SetGuess(const std::string&, ToolOptions& options, std::string&) {
  options.guess = true;
  return true;
}

bool SetHeader(const std::string&, ToolOptions& options, std::string&) {
  // The later of the two header options would win here; CheckMode refuses them together.
  options.header = HeaderChoice::kFirstLine;
  return true;
}

bool SetNoHeader(const std::string&, ToolOptions& options, std::string&) {
  options.header = HeaderChoice::kNone;
  return true;
}

// A count of lines: decimal digits, 1 to a trillion.
bool SetLines(const std::string& value, ToolOptions& options, std::string& error) {
  std::int64_t count = 0;
  // A trillion has 13 digits. A longer value is never added up, so the count cannot overflow.
  bool digits = !value.empty() && value.size() <= 13;
  for (char c : value) {
    if (c < '0' || c > '9') digits = false;
    if (digits) count = count * 10 + (c - '0');
  }
  if (digits && count >= 1 && count <= 1000000000000) {
    options.sample = count;
    return true;
  }
  error = "--lines takes a number of lines from 1, not '" + value + "'";
  return false;
}

bool SetHelp(const std::string&, ToolOptions& options, std::string&) {
  options.help = true;
  return true;
}

bool SetVersion(const std::string&, ToolOptions& options, std::string&) {
  options.version = true;
  return true;
}

// A row of the option table. `takesValue` decides how the parser treats what follows the name; a
// setter without a value is handed an empty string.
struct OptionSpec {
  const char* name;  // the long name, without --
  char letter;       // the short name; 0 when there is none
  bool takesValue;
  bool (*set)(const std::string& value, ToolOptions& options, std::string& error);
};

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"from",    'f', true,  SetFrom},
    {"output",  'o', true,  SetOutput},
    {"labels",  0,   true,  SetLabels},
    {"line",    'n', true,  SetLine},
    {"include", 'i', true,  SetInclude},
    {"record",  'r', true,  SetRecord},
    {"guess",   'g', false, SetGuess},
    {"header",  0,   false, SetHeader},
    {"no-header", 0, false, SetNoHeader},
    {"lines",   0,   true,  SetLines},
    {"help",    'h', false, SetHelp},
    {"version", 'V', false, SetVersion},
};
// clang-format on

// The option a long name stands for: the one of that name, else the only one
// it begins; null with the reason in `error` otherwise.
const OptionSpec* FindLong(std::string_view name, std::string& error) {
  const OptionSpec* found = nullptr;
  int matches = 0;
  for (const OptionSpec& option : kOptions) {
    // An exact name wins at once, whatever it also begins: "line" is found although "lines" starts
    // with it. Otherwise "hea" gives header, while "he" is ambiguous between header and help.
    if (name == option.name) return &option;
    if (!name.empty() && std::string_view(option.name).substr(0, name.size()) == name) {
      found = &option;
      ++matches;
    }
  }
  if (matches == 1) return found;
  error = std::string(matches == 0 ? "unrecognized option '--" : "option '--") + std::string(name) +
          (matches == 0 ? "'" : "' is ambiguous");
  return nullptr;
}

const OptionSpec* FindShort(char letter) {
  for (const OptionSpec& option : kOptions) {
    // Rows without a short name hold 0, which matches no character of an argument, since a zero
    // byte ends the argument.
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

}  // namespace

// Kept by hand beside kOptions: a change to the table needs the same change here.
const char* const kToolUsage =
    "Usage: kolverta-layout [OPTION]... DICTIONARY\n"
    "  or:  kolverta-layout --guess [--header|--no-header] [--lines=N] [OPTION]... DATA\n"
    "Turn the record layout of a dictionary (a SAS INPUT setup, an SPSS DATA LIST,\n"
    "a Stata dictionary or a COBOL copybook) into a layout file for kolverta, or\n"
    "draft one from a fixed-width data file alone.\n"
    "\n"
    "  -f, --from=NOTATION      the dictionary's notation: sas, spss, stata or cobol\n"
    "                             (default: known from its content, then its extension)\n"
    "  -o, --output=FILE        write the layout to FILE (default: standard output)\n"
    "      --labels=KIND        label the fields with their names (the default) or\n"
    "                             their descriptions (KIND: names or descriptions)\n"
    "  -n, --line=N             translate the fields of line N of each case (default 1)\n"
    "  -i, --include=FIRST-LAST keep only the included fields FIRST to LAST included\n"
    "  -r, --record=NAME        translate the COBOL record NAME (default: the first)\n"
    "  -g, --guess              draft the layout of the data file DATA from its lines\n"
    "      --header             with --guess: the first line holds the fields' names\n"
    "      --no-header          with --guess: no line holds names (default: a first\n"
    "                             line of names over columns of numbers does)\n"
    "      --lines=N            with --guess: read N lines spread over the file\n"
    "                             (default: every line)\n"
    "  -h, --help               show this help and exit\n"
    "  -V, --version            show the version and exit\n"
    "\n"
    "Remarks go to standard error as FILE:LINE: text; with --guess, a report a line\n"
    "a field. Exit status: 0 when every field was translated exactly (or guessed\n"
    "without a doubt), 1 when a layout was written with remarks, 2 when no layout\n"
    "could be written.\n";

// The options of the two ways of running (a dictionary, or --guess) that
// the other does not take, each named by the first given.
bool CheckMode(const std::vector<std::string>& given, const ToolOptions& options, std::string& error) {
  const auto has = [&](const char* name) {
    for (const std::string& g : given) {
      if (g == name) return true;
    }
    return false;
  };
  // The names compared are those of the table, so an abbreviated --no counts as no-header.
  if (has("header") && has("no-header")) {
    error = "--header and --no-header exclude each other";
    return false;
  }
  for (const std::string& name : given) {
    // Options in neither group, such as output and include, go with both ways of running.
    const bool guessOnly = name == "header" || name == "no-header" || name == "lines";
    const bool dictionaryOnly = name == "from" || name == "labels" || name == "line" || name == "record";
    if (guessOnly && !options.guess) {
      error = "--" + name + " goes with --guess";
      return false;
    }
    if (dictionaryOnly && options.guess) {
      error = "--" + name + " reads a dictionary, which --guess does not";
      return false;
    }
  }
  return true;
}

bool ParseToolOptions(const std::vector<std::string>& arguments, ToolOptions& options, std::string& error) {
  std::vector<std::string> operands;
  std::vector<std::string> given;  // the long names of the options given
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone dash is an operand, as is everything after --.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] == '-') {
      std::string_view body = std::string_view(argument).substr(2);
      std::size_t equals = body.find('=');
      const OptionSpec* option = FindLong(body.substr(0, equals), error);
      if (!option) return false;
      std::string value;
      // An equals sign with nothing after it still gives a value, the empty one, and the setter
      // judges it.
      if (equals != std::string_view::npos) {
        if (!option->takesValue) {
          error = "option '--" + std::string(option->name) + "' doesn't allow an argument";
          return false;
        }
        value = std::string(body.substr(equals + 1));
      } else if (option->takesValue) {
        if (i + 1 == arguments.size()) {
          error = "option '--" + std::string(option->name) + "' requires an argument";
          return false;
        }
        // The next argument is taken whatever it looks like: --output --guess names a file
        // "--guess". Moving `i` on keeps it from being parsed again.
        value = arguments[++i];
      }
      if (!option->set(value, options, error)) return false;
      given.emplace_back(option->name);
      continue;
    }
    // One or more short options: -hV, -oFILE, -o FILE.
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const OptionSpec* option = FindShort(argument[at]);
      if (!option) {
        error = std::string("invalid option -- '") + argument[at] + "'";
        return false;
      }
      std::string value;
      if (option->takesValue) {
        if (at + 1 < argument.size()) {
          value = argument.substr(at + 1);
        } else if (i + 1 < arguments.size()) {
          value = arguments[++i];
        } else {
          error = std::string("option requires an argument -- '") + argument[at] + "'";
          return false;
        }
        // Ends the loop over the letters, as the value has used up the rest.
        at = argument.size();
      }
      if (!option->set(value, options, error)) return false;
      given.emplace_back(option->name);
    }
  }
  // Help and version need no operand and skip the check of the mode, but an invalid option
  // anywhere on the line has already been refused.
  if (options.help || options.version) return true;
  if (!CheckMode(given, options, error)) return false;
  if (operands.empty()) {
    error = options.guess ? "missing data operand" : "missing dictionary operand";
    return false;
  }
  if (operands.size() > 1) {
    error = "extra operand '" + operands[1] + "'";
    return false;
  }
  // With --guess this is the data file.
  options.dictionary = operands.front();
  return true;
}
