#pragma once
// The run: from the command line to the last byte of the worksheet, in a
// fixed order. Every failure is reported where it is found and ends the run
// here, in one place.

#include <cstdint>
#include <string>

// Runs one conversion and returns its errorlevel: 0 after a complete run.
// A run that ends early, on a fault or a cancel, leaves none of its
// worksheets (earlier files of those names stay as they were). No memory
// for a string or a container of the standard library, wherever that
// happens, ends the run with 253: before the panels "Memory allocation
// failure" on standard output, once they are up the status word
// "Error - Memory" and "\nMemory allocation error" in the message window
// (both only with messages on). Only a termination signal ends the process
// from within (with that signal).
int RunConversion(int argc, const char* const* argv);

// Derives the output's name from the input name: its extension replaced by,
// or extended with, that of the run's kind (.WK1, .xlsx, .csv). Returns
// true, leaving outputName alone, when the input's own extension is already
// that one, in any case.
bool DefaultOutputName(const std::string& inputName, std::string& outputName);

// The name of worksheet `part` (from 1) of a run that writes several: the
// first is outputName itself, the others put "-part" before its extension,
// so that OUT.WK1 is followed by OUT-2.WK1, OUT-3.WK1, ...
std::string PartName(const std::string& outputName, std::int64_t part);

// The current calendar year minus 1900.
std::int16_t CurrentYear();
