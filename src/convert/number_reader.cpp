#include "convert/number_reader.h"

#include "run/characters.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// True when the `length` characters at `at` begin with `word`.
bool StartsWith(const char* at, std::size_t length, const char (&word)[4]) {
  return length >= 3 && at[0] == word[0] && at[1] == word[1] && at[2] == word[2];
}

// An exponent beyond this cannot bring any digit string of a field back into
// the range of a double, so larger ones are held here.
constexpr std::int64_t kExponentLimit = 100000;

// Integers of up to 15 digits and the powers of ten up to 10^22 are exact
// doubles.
constexpr std::int64_t kExactDigits = 15;
constexpr std::int64_t kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

std::size_t ReadDecimalNumber(const char* text, std::size_t length, double& value) {
  std::size_t at = 0;
  while (at < length && IsWhiteSpace(text[at])) ++at;

  bool negative = false;
  bool hasSign = false;
  if (at < length && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    hasSign = true;
    ++at;
  }

  // Infinity and not-a-number are written in capitals and only after a sign.
  if (hasSign) {
    if (StartsWith(text + at, length - at, "INF")) {
      value = negative ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
      return at + 3;
    }
    if (StartsWith(text + at, length - at, "NAN")) {
      value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
      return at + 3;
    }
  }

  // The mantissa: digits with at most one full stop. Its leading zeros carry
  // no value; the digits from the first other one are gathered into
  // leadingValue, which is only used while they are few enough to be exact.
  const char* const mantissa = text + at;
  const char* const end = text + length;
  const char* next = mantissa;
  std::uint64_t leadingValue = 0;
  auto gatherDigits = [&] {
    for (unsigned digit; next < end && (digit = static_cast<unsigned char>(*next) - '0') <= 9; ++next) {
      leadingValue = leadingValue * 10 + digit;
    }
  };
  while (next < end && *next == '0') ++next;
  const char* significantStart = next;
  gatherDigits();
  std::int64_t digitsBeforePoint = next - mantissa;
  std::int64_t significantDigits = next - significantStart;
  std::int64_t digits = digitsBeforePoint;
  if (next < end && *next == '.') {
    const char* fraction = ++next;
    if (significantDigits == 0) {
      while (next < end && *next == '0') ++next;
    }
    significantStart = next;
    gatherDigits();
    significantDigits += next - significantStart;
    digits += next - fraction;
  }
  at = static_cast<std::size_t>(next - text);
  if (digits == 0) return 0;
  // Where the first significant digit stands tells an overflow from an
  // underflow when the value is out of range.
  const std::int64_t firstSignificant = significantDigits > 0 ? digits - significantDigits : -1;
  const char* const mantissaEnd = text + at;

  // The exponent: E or e, an optional sign, digits. The E and its sign are
  // taken even when no digit follows; the exponent is then 0.
  std::int64_t exponent = 0;
  if (at < length && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponentNegative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) {
      exponentNegative = text[at] == '-';
      ++at;
    }
    for (; at < length && IsDigit(text[at]); ++at) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[at] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  const std::size_t consumed = at;

  // Few digits and a small exponent: the digits and the power of ten are
  // exact doubles, so one multiplication or division rounds correctly.
  const std::int64_t scale = exponent - (digits - digitsBeforePoint);
  if (significantDigits <= kExactDigits && scale >= -kExactPowers && scale <= kExactPowers) {
    const auto mantissaValue = static_cast<double>(leadingValue);
    const double magnitude = scale < 0 ? mantissaValue / kPowersOfTen[-scale]
                                       : mantissaValue * kPowersOfTen[scale];
    value = negative ? -magnitude : magnitude;
    return consumed;
  }

  // The unsigned mantissa and its exponent are one span of the text, apart
  // from a bare exponent, which the conversion leaves unread and which is 0.
  double magnitude = 0;
  const char* numberEnd = exponent != 0 ? text + consumed : mantissaEnd;
  auto result = std::from_chars(mantissa, numberEnd, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: the largest one for a large magnitude, a
    // zero for a vanishing one.
    std::int64_t leadingExponent = digitsBeforePoint - 1 - firstSignificant + exponent;
    magnitude = firstSignificant >= 0 && leadingExponent > 0 ? std::numeric_limits<double>::max()
                                                             : 0.0;
  }
  value = negative ? -magnitude : magnitude;
  return consumed;
}
