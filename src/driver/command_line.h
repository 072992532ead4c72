#pragma once
// The command line: the walk over the arguments that fills Options and the
// file names, and the usage text.

#include <string>

#include <string_view>

// Clears the three names and sets Options and the names from the arguments,
// last argument first. Before an argument "--" every word that begins with /
// or - is a switch; after it every argument is a file name. Returns only when
// every argument was accepted; a fault, and the help asked for by /? or /h,
// are reported and end the run with 255 (RunFault). --help (the usage text)
// and --version (the title line) end it with 0, having been asked for. A
// name given with /w takes the extension of the kind of output the
// switches chose, wherever /o stands (OutputFileName).
void ParseCommandLine(int argc, const char* const* argv);

// Reports a fault of the command line and ends the run with 255: the message
// and its detail (ReportError; none for an empty message), the usage text
// when `withUsage`, and, when an argument before "--" looks like a file name
// that begins with / (it names a path that exists, or holds a second /; a
// /w switch aside), a last line saying that such names go after "--". The
// line is shown with the usage text, or with the message when messages are
// on.
[[noreturn]] void RefuseCommandLine(std::string_view message, std::string_view detail, bool withUsage);

// Writes the usage text to standard output, whatever `verbose` says.
void ShowUsage();

// Gives the name the extension of the run's kind of output (.WK1, .xlsx,
// .csv), replacing one that was given.
void ForceOutputExtension(std::string& name);

// The output's name that /wNAME gives: NAME with the extension of the run's
// kind, or NAME as it is when it is written as it is (a device, a FIFO, a
// descriptor of the process such as /dev/stdout).
std::string OutputFileName(const std::string& name);
