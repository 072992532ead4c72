/*
 * Parses a leading decimal integer digit by digit, holding it at the limits of long.
 */
#include "run/leading_integer.h"

#include "run/characters.h"

#include <climits>

long LeadingInteger(const char* text) {
  while (IsWhiteSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; IsDigit(*text); ++text) {
    int digit = *text - '0';
    // Tested before the multiplication, because signed overflow is undefined.
    if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}
