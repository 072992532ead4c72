#pragma once
// The command line: the walk over the arguments that fills Options and the
// file names, the usage text, and ReportError, through which faults are
// reported before the screen is painted.

#include <string>
#include <string_view>

// Clears the three names and sets Options and the names from the arguments,
// last argument first. Before an argument "--" every word that begins with /
// or - is a switch; after it every argument is a file name. Returns only when
// every argument was accepted; a fault is reported and ends the process with
// 255.
void ParseCommandLine(int argc, const char* const* argv);

// Writes the usage text to standard output, whatever `verbose` says.
void ShowUsage();

// When console messages are on: a line break, the message, one blank, the
// detail (nothing when there is none) and a line break on standard output.
// Prints nothing otherwise and never ends the process. Takes no memory, so
// that it can report that there is none.
void ReportError(std::string_view message, std::string_view detail = {});

// Gives the name the extension .WK1, replacing one that was given.
void ForceWk1Extension(std::string& name);
