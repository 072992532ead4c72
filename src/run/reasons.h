#pragma once
// Why a file could not be opened, read, created, written, closed or renamed:
// the system's own words, on the same line as the message that names the
// file. A refusal of the program's own (a FIFO, a worksheet that would name
// its input) has no such reason and gains nothing.

#include <string>
#include <string_view>

// The detail of a message followed by the system's text for `error` in
// parentheses: "in.txt (No such file or directory)", or "(Is a directory)"
// for an empty detail; the detail alone when `error` is 0.
std::string WithReason(std::string_view detail, int error);
