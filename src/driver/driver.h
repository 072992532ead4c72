#pragma once
// The run: from the command line to the last byte of the worksheet, in a
// fixed order. Every failure ends the process where it is found.

#include <cstdint>
#include <string>

// Runs one conversion. Returns 0 after a complete run; every other outcome
// ends the process with its errorlevel.
int RunConversion(int argc, const char* const* argv);

// Derives the worksheet name from the input name: its extension replaced by,
// or extended with, .WK1. Returns true, leaving outputName alone, when the
// input's own extension is already .WK1 in any case.
bool DefaultOutputName(const std::string& inputName, std::string& outputName);

// The current calendar year minus 1900.
std::int16_t CurrentYear();
