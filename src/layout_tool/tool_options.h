#pragma once
// The command line of kolverta-layout, read the way GNU tools read theirs:
// long options (--name=value or --name value, cut to any unambiguous start),
// short ones (-o FILE, -oFILE), `--` to end the options, and one operand.

#include "dictionary/notation.h"
#include "guess/layout_guess.h"

#include <cstdint>

#include <optional>
#include <string>
#include <vector>

struct ToolOptions {
  std::string dictionary;        // the operand: the dictionary, or with --guess the data file
  std::optional<Notation> from;  // --from; nullopt: known from the file
  std::string output;            // -o; empty: standard output
  bool descriptions = false;     // --labels=descriptions
  long line = 1;                 // --line
  long includeFirst = 0;         // --include=FIRST-LAST; 0 and 0: all
  long includeLast = 0;
  std::string record;                         // --record
  bool guess = false;                         // --guess: a layout drafted from the data
  HeaderChoice header = HeaderChoice::kFind;  // --header, --no-header
  std::int64_t sample = 0;                    // --lines; 0: every line
  bool help = false;
  bool version = false;
};

// Reads the arguments (without the program's name). False, with the reason
// in `error`, when they are not a command line of the program.
bool ParseToolOptions(const std::vector<std::string>& arguments, ToolOptions& options, std::string& error);

// The text of --help.
extern const char* const kToolUsage;
