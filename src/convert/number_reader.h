#pragma once
// Reads a decimal number the way the number cells accept it: leading white
// space, an optional sign, digits with at most one full stop, an optional
// exponent; INF and NAN in capitals after a sign. The value is the correctly
// rounded double of the text, whatever the process locale.

#include <cstddef>

// Reads from the start of `text` (`length` characters) and returns how many
// characters the number took, 0 when there is none; the value goes to
// `value`.
std::size_t ReadDecimalNumber(const char* text, std::size_t length, double& value);
