// Fuzzes the decimal number reader: it never reads past the length it is
// given, and whenever it takes the whole text of a plain decimal number its
// value is the C library's, read in the "C" locale. The plain reader of the
// number cells reads no further either, and whatever it reads it reads as
// the general reader does, to the bit.

#include "convert/number_reader.h"
#include "fuzz/harness.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Only the characters of a decimal number in the C library's own syntax:
// no hexadecimal form, no infinity, no not-a-number.
bool IsPlainDecimal(const std::string& text) {
  for (char c : text) {
    bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' ||
                   c == 'E' || c == ' ' || (c >= '\t' && c <= '\r');
    if (!allowed) return false;
  }
  return true;
}

// True when the rest of the text is an exponent mark without digits ("E",
// "e+"), which the reader takes and the C library leaves.
bool IsBareExponent(const char* rest) {
  if (*rest != 'e' && *rest != 'E') return false;
  ++rest;
  if (*rest == '+' || *rest == '-') ++rest;
  return *rest == '\0';
}

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareHarness();
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that the address sanitizer sees any
  // read beyond the length.
  std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
  std::memcpy(text.get(), data, size);
  double value = -12345.0;
  std::size_t taken = ReadDecimalNumber(text.get(), size, value);
  FUZZ_CHECK(taken <= size);
  double plainValue = -12345.0;
  bool hasPoint = false;
  const PlainReading plain = ReadPlainDecimal(text.get(), size, plainValue, hasPoint);
  if (plain == PlainReading::kBlank) {
    FUZZ_CHECK(std::string(text.get(), size).find_first_not_of(' ') == std::string::npos);
  }
  if (plain == PlainReading::kNumber) {
    FUZZ_CHECK(taken == size && SameDouble(plainValue, value));
    FUZZ_CHECK(hasPoint == (std::memchr(text.get(), '.', size) != nullptr));
  }
  // The whole-field reader, given the text with room to read past it (the
  // bytes there are not blanks, so that a read of them would show).
  std::unique_ptr<char[]> padded(new char[size + 16]);
  std::memcpy(padded.get(), data, size);
  std::memset(padded.get() + size, '7', 16);
  if (size > 0) {
    const PlainNumber whole = ReadWholePlainNumber(padded.get(), size);
    FUZZ_CHECK(whole.reading == plain);
    if (plain == PlainReading::kNumber) FUZZ_CHECK(SameDouble(whole.value, plainValue) && whole.hasPoint == hasPoint);
  }
  if (taken == 0) return 0;
  std::string whole(reinterpret_cast<const char*>(data), size);
  // Infinity and not-a-number come only from their words, never from an
  // overflow.
  const std::string read = whole.substr(0, taken);
  if (std::isinf(value)) FUZZ_CHECK(read.find("INF") != std::string::npos);
  if (std::isnan(value)) FUZZ_CHECK(read.find("NAN") != std::string::npos);

  if (taken != size || whole.find('\0') != std::string::npos || !IsPlainDecimal(whole)) return 0;
  char* end = nullptr;
  double expected = std::strtod(whole.c_str(), &end);
  FUZZ_CHECK(*end == '\0' || IsBareExponent(end));
  // Beyond the range of a double the reader holds the largest one.
  if (std::isinf(expected)) expected = std::copysign(DBL_MAX, expected);
  if (!SameDouble(value, expected)) {
    std::fprintf(stderr, "text \"%s\": read %.17g, C library %.17g\n", whole.c_str(), value,
                 expected);
    std::abort();
  }
  return 0;
}
