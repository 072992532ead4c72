#pragma once
// The run: from the command line to the last byte of the worksheet, in a
// fixed order. Every failure ends the process where it is found.

#include <cstdint>
#include <string>

// Runs one conversion. Returns 0 after a complete run; every other outcome
// ends the process with its errorlevel.
int RunConversion(int argc, const char* const* argv);

// Ends the run when the standard library finds no memory for a string or a
// container, wherever that happens: before the panels "Memory allocation
// failure" on standard output, once they are up the status word
// "Error - Memory" and "\nMemory allocation error" in the message window
// (both only with messages on); the worksheet is removed when it is open,
// and the run ends with 253. Takes no memory itself.
[[noreturn]] void FailForMemory();

// Derives the worksheet name from the input name: its extension replaced by,
// or extended with, .WK1. Returns true, leaving outputName alone, when the
// input's own extension is already .WK1 in any case.
bool DefaultOutputName(const std::string& inputName, std::string& outputName);

// The name of worksheet `part` (from 1) of a run that writes several: the
// first is outputName itself, the others put "-part" before its extension,
// so that OUT.WK1 is followed by OUT-2.WK1, OUT-3.WK1, ...
std::string PartName(const std::string& outputName, std::int64_t part);

// The current calendar year minus 1900.
std::int16_t CurrentYear();
