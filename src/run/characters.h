#pragma once
// The character classes of the numbers the program reads (command line,
// layout file, number, date and time fields), the same in every locale.

// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool IsWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
