#pragma once
// Reads a decimal number the way the number cells accept it: leading white
// space, an optional sign, digits with at most one full stop, an optional
// exponent; INF and NAN in capitals after a sign. The value is the correctly
// rounded double of the text, whatever the process locale.

#include <cstddef>
#include <cstdint>

// Reads from the start of `text` (`length` characters) and returns how many
// characters the number took, 0 when there is none; the value goes to
// `value`.
std::size_t ReadDecimalNumber(const char* text, std::size_t length, double& value);

// What the plain reader made of a text.
enum class PlainReading : unsigned char {
  kBlank,   // only blanks, or nothing
  kNumber,  // a plain decimal, read whole
  kOther,   // anything else, for ReadDecimalNumber to decide
};

// Reads the common form of a number field in one pass: blanks, an optional
// sign, then up to 15 digits with at most one full stop among them and
// nothing after. Such a text gives the value ReadDecimalNumber gives it, and
// `hasPoint` tells whether it holds the full stop. Every other text (other
// white space, an exponent, INF or NAN, more digits, a stray character, a
// sign or a full stop without digits) is kOther and has not been read.
PlainReading ReadPlainDecimal(const char* text, std::size_t length, double& value, bool& hasPoint);

// What the plain reader read: the value and whether the text holds the
// full stop, for a kNumber.
struct PlainNumber {
  double value = 0;
  PlainReading reading = PlainReading::kOther;
  bool hasPoint = false;
};

// Reads a text of up to eight characters held right-aligned in `word`, the
// bytes before its first character blanks, as ReadPlainDecimal does.
PlainNumber ReadPlainWordNumber(std::uint64_t word);

// The same for a text that may be read in words past its end: 15
// characters after the `length` may be read, and are not looked at.
PlainNumber ReadWholePlainNumber(const char* text, std::size_t length);
