#pragma once
// kolverta-layout: reads a dictionary, translates it, checks the layout with
// kolverta's own reader and writes it, saying on standard error what was
// changed or left out. The order of one run, from the command line to the
// exit status.

#include <string>
#include <vector>

// The exit statuses of the program.
enum ToolStatus : int {
  kToolExact = 0,        // every field was translated exactly
  kToolWithRemarks = 1,  // a layout was written, with remarks
  kToolFailed = 2,       // nothing usable could be written
};

// Runs the program on the arguments (without its own name) and returns its
// exit status.
int RunLayoutTool(const std::vector<std::string>& arguments);
