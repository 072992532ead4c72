/*
 * Reads the decimal number a text begins with, 0 without digits.
 */
#include "driver/leading_integer.h"

#include <climits>

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

long LeadingInteger(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; IsDigit(*text); ++text) {
    int digit = *text - '0';
    // Tested before the multiplication, which could overflow; a larger magnitude gives the limit
    // of its sign.
    if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}
