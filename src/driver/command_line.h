#pragma once
// The command line: the walk over the arguments that fills Options and the
// file names, the usage text, and ReportError, through which faults are
// reported before the screen is painted.

#include <string>

// Clears the three names and sets Options and the names from the arguments,
// last argument first. Returns only when every argument was accepted; a fault
// is reported and ends the process with 255.
void ParseCommandLine(int argc, const char* const* argv);

// Writes the usage text to standard output, whatever `verbose` says.
void ShowUsage();

// When console messages are on: a line break, the message, one blank, the
// detail (nothing when there is none) and a line break on standard output.
// Prints nothing otherwise and never ends the process.
void ReportError(const std::string& message, const std::string& detail = std::string());

// Gives the name the extension .WK1, replacing one that was given.
void ForceWk1Extension(std::string& name);
