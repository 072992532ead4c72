#pragma once
// The command line: the walk over the arguments that fills Options and the
// file names, and the usage text.

#include <string>

// Clears the three names and sets Options and the names from the arguments,
// last argument first. Before an argument "--" every word that begins with /
// or - is a switch; after it every argument is a file name. Returns only when
// every argument was accepted; a fault, and the help, are reported and end
// the run with 255 (RunFault). A name given with /w takes the extension of
// the kind of output the switches chose, wherever /o stands.
void ParseCommandLine(int argc, const char* const* argv);

// Writes the usage text to standard output, whatever `verbose` says.
void ShowUsage();

// Gives the name the extension of the run's kind of output (.WK1, .xlsx,
// .csv), replacing one that was given.
void ForceOutputExtension(std::string& name);
