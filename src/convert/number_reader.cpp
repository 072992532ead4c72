#include "convert/number_reader.h"

#include "convert/text_words.h"
#include "run/characters.h"

#include <bit>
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
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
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

namespace {

// ---- The plain reader: sixteen characters at a time ----
//
// A text of up to 16 characters is held in two words, right-aligned: its
// last character is the highest byte of `high`, and the bytes before its
// first character are padding. Each byte is classified in parallel; the
// classes become masks of 16 bits, bit i for byte i (the lowest byte of
// `low` is byte 0).

// A byte mask, 0xFF for every byte whose high bit is set in `highBits`.
inline std::uint64_t ByteMask(std::uint64_t highBits) {
  return (highBits >> 7) * 0xFF;
}

// The high bits of the bytes of the word that holds bytes `base` to `base`
// + 7 of the sixteen, for the bytes from byte `n` on.
inline std::uint64_t BytesFrom(unsigned n, unsigned base) {
  if (n <= base) return kHighBits;
  if (n >= base + 8) return 0;
  return kHighBits & (~std::uint64_t{0} << (8 * (n - base)));
}

// The first byte of the sixteen whose high bit is set, 16 when none is.
inline unsigned FirstByte(std::uint64_t low, std::uint64_t high) {
  if (low != 0) return static_cast<unsigned>(std::countr_zero(low)) >> 3;
  if (high != 0) return 8 + (static_cast<unsigned>(std::countr_zero(high)) >> 3);
  return 16;
}

// The bytes of `word` before byte `n` (0 to 7) moved up by one byte over
// byte `n`; the bytes after it stay.
inline std::uint64_t CloseUpBefore(std::uint64_t word, unsigned n) {
  const unsigned bit = 8 * n;
  return (word & ((std::uint64_t{1} << bit) - 1)) << 8 | (word & (~std::uint64_t{0xFF} << bit));
}

// The value of eight digit values, one a byte, the first in the lowest byte.
inline std::uint64_t EightDigits(std::uint64_t digits) {
  digits = digits * 10 + (digits >> 8);
  return ((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
          ((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
         32;
}

// Reads the sixteen bytes (`low` all padding when kShort) of a text of
// `length` characters at `text`.
template <bool kShort>
inline PlainNumber ReadPlainWords(const char* text, std::size_t length, std::uint64_t low, std::uint64_t high) {
  if ((low | high) & kHighBits) return {};
  const auto padding = static_cast<unsigned>(16 - length);
  const auto character = [&](unsigned byte) { return text[byte - padding]; };

  // The blanks before the number, padding included.
  std::uint64_t notBlankLow = 0;
  if constexpr (!kShort) notBlankLow = ~BytesEqual(low, ' ') & BytesFrom(padding, 0);
  const std::uint64_t notBlankHigh = ~BytesEqual(high, ' ') & BytesFrom(padding, 8);
  const unsigned lead = FirstByte(notBlankLow, notBlankHigh);
  if (lead == 16) return {0, PlainReading::kBlank, false};

  // The sign, then only digits and at most one full stop.
  const char first = character(lead);
  const unsigned start = lead + (first == '-' || first == '+' ? 1 : 0);
  std::uint64_t digitsLow = 0;
  std::uint64_t otherLow = 0;
  if constexpr (!kShort) {
    digitsLow = DigitBytes(low) & BytesFrom(start, 0);
    otherLow = ~digitsLow & BytesFrom(start, 0);
  }
  const std::uint64_t digitsHigh = DigitBytes(high) & BytesFrom(start, 8);
  std::uint64_t otherHigh = ~digitsHigh & BytesFrom(start, 8);
  unsigned point = 16;
  if ((otherLow | otherHigh) != 0) {
    point = FirstByte(otherLow, otherHigh);
    if (point < 8) {
      otherLow &= otherLow - 1;
    } else {
      otherHigh &= otherHigh - 1;
    }
    if ((otherLow | otherHigh) != 0 || character(point) != '.') return {};
  }
  // At most 15 digits: they and their value are exact, and so is the power
  // of ten that the digits after the full stop divide by, so that one
  // division rounds the value as ReadDecimalNumber rounds it.
  const int count = 16 - static_cast<int>(start) - (point < 16 ? 1 : 0);
  if (count < 1 || count > kExactDigits) return {};

  // The digit values, everything else zero, and the full stop taken out by
  // moving the bytes before it up by one.
  std::uint64_t valuesHigh = high & 0x0F0F0F0F0F0F0F0F & ByteMask(digitsHigh);
  std::uint64_t valuesLow = 0;
  if constexpr (!kShort) valuesLow = low & 0x0F0F0F0F0F0F0F0F & ByteMask(digitsLow);
  int fractionDigits = 0;
  if (point < 16) {
    fractionDigits = 15 - static_cast<int>(point);
    if (point >= 8) {
      valuesHigh = CloseUpBefore(valuesHigh, point - 8) | valuesLow >> 56;
      valuesLow <<= 8;
    } else {
      valuesLow = CloseUpBefore(valuesLow, point);
    }
  }
  std::uint64_t whole = EightDigits(valuesHigh);
  if constexpr (!kShort) whole += EightDigits(valuesLow) * 100000000;
  double magnitude = static_cast<double>(whole);
  if (fractionDigits > 0) magnitude /= kPowersOfTen[fractionDigits];
  return {first == '-' ? -magnitude : magnitude, PlainReading::kNumber, point < 16};
}

// Reads a text of up to eight characters held right-aligned in `word`, with
// blanks before its first character: blanks, a sign, digits with at most one
// full stop. The bytes from the first that is not a blank (`body`) run to the
// last byte; its first may be a sign, one after that a full stop, all others
// digits. A blank has a low half of 0, so that the digit values can be read
// with the blanks among them. A digit marked after a byte from 0x8A on (see
// NotDigitMarks) leaves the text to the general reader, as that byte does.
inline PlainNumber ReadPlainWord(std::uint64_t word) {
  const std::uint64_t marked = word ^ kBlanks;
  if (marked == 0) return {0, PlainReading::kBlank, false};
  const auto lead = static_cast<unsigned>(std::countr_zero(marked)) & ~7u;
  std::uint64_t body = ~std::uint64_t{0} << lead;
  const std::uint64_t values = word & 0x0F0F0F0F0F0F0F0F;
  std::uint64_t other = NotDigitMarks(word) & body;
  // The most common form: digits only.
  if (other == 0) return {static_cast<double>(EightDigits(values)), PlainReading::kNumber, false};
  const auto first = static_cast<unsigned char>(word >> lead);
  const bool negative = first == '-';
  if (negative || first == '+') {
    body <<= 8;
    other &= body;
  }
  double magnitude = 0;
  if (other == 0) {
    if (body == 0) return {};
    magnitude = static_cast<double>(EightDigits(values & body));
  } else {
    // One byte more, the full stop, with a digit before or after it: taken
    // out by moving the bytes before it up by one, over it, and divided out
    // by the power of ten of the digits after it (1 for none, which changes
    // nothing).
    if ((other & (other - 1)) != 0) return {};
    const auto point = static_cast<unsigned>(std::countr_zero(other)) & ~7u;
    if (static_cast<unsigned char>(word >> point) != '.' || body == std::uint64_t{0xFF} << point) return {};
    magnitude = static_cast<double>(EightDigits(CloseUpBefore(values & body, point >> 3))) /
                kPowersOfTen[7 - (point >> 3)];
  }
  return {negative ? -magnitude : magnitude, PlainReading::kNumber, other != 0};
}

// A number of more than eight characters, in sixteen bytes.
[[gnu::cold, gnu::noinline]] PlainNumber ReadWidePlainDecimal(const char* text, std::size_t length,
                                                              std::uint64_t low, std::uint64_t high) {
  return ReadPlainWords<false>(text, length, low, high);
}

// Blanks in the lowest `n` bytes (0 to 8) of a word, zeros above.
inline std::uint64_t BlanksBelow(std::size_t n) {
  return n == 0 ? 0 : kBlanks >> (8 * (8 - n));
}

PlainNumber ReadShortPlainDecimal(const char* text, std::size_t length) {
  if (length == 0) return {0, PlainReading::kBlank, false};
  if (length <= 8) {
    const std::uint64_t word = LoadUpToEight(text, length) << (8 * (8 - length));
    return ReadPlainWord(word | BlanksBelow(8 - length));
  }
  const std::uint64_t high = LoadEight(text + length - 8);
  const std::uint64_t low = LoadUpToEight(text, length - 8) << (8 * (16 - length));
  // A number of up to eight characters in a wider field.
  if ((low | BlanksBelow(16 - length)) == kBlanks) return ReadPlainWord(high);
  return ReadWidePlainDecimal(text, length, low, high);
}

// The same for a longer text, one character at a time.
[[gnu::cold, gnu::noinline]] PlainNumber ReadLongPlainDecimal(const char* text, std::size_t length) {
  const char* at = text;
  const char* const end = text + length;
  while (at < end && *at == ' ') ++at;
  if (at == end) return {0, PlainReading::kBlank, false};
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  const char* const digitsStart = at;
  const char* point = nullptr;
  std::uint64_t digits = 0;
  for (; at < end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - '0';
    if (digit <= 9) {
      digits = digits * 10 + digit;
    } else if (*at == '.' && point == nullptr) {
      point = at;
    } else {
      return {};
    }
  }
  const std::int64_t count = (end - digitsStart) - (point != nullptr ? 1 : 0);
  if (count == 0 || count > kExactDigits) return {};
  const auto fractionDigits = point != nullptr ? end - point - 1 : 0;
  double magnitude = static_cast<double>(digits);
  if (fractionDigits > 0) magnitude /= kPowersOfTen[fractionDigits];
  return {negative ? -magnitude : magnitude, PlainReading::kNumber, point != nullptr};
}

}  // namespace

PlainReading ReadPlainDecimal(const char* text, std::size_t length, double& value, bool& hasPoint) {
  const PlainNumber number = length <= 16 ? ReadShortPlainDecimal(text, length) : ReadLongPlainDecimal(text, length);
  if (number.reading == PlainReading::kNumber) {
    value = number.value;
    hasPoint = number.hasPoint;
  }
  return number.reading;
}

PlainNumber ReadPlainWordNumber(std::uint64_t word) {
  return ReadPlainWord(word);
}

PlainNumber ReadWholePlainNumber(const char* text, std::size_t length) {
  if (length <= 8) {
    const std::uint64_t word = LoadEight(text) << (8 * (8 - length));
    return ReadPlainWord(word | BlanksBelow(8 - length));
  }
  if (length <= 16) {
    const std::uint64_t high = LoadEight(text + length - 8);
    const std::uint64_t first = LoadEight(text);
    // A number of up to eight characters in a wider field: the characters
    // before its last eight are blanks.
    if (((first ^ kBlanks) & (~std::uint64_t{0} >> (8 * (16 - length)))) == 0) return ReadPlainWord(high);
    return ReadWidePlainDecimal(text, length, first << (8 * (16 - length)), high);
  }
  return ReadLongPlainDecimal(text, length);
}
