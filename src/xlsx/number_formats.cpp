#include "xlsx/number_formats.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace {

// A format whose decimals stand where the pattern has a '~': a full stop and
// that many zeros, or nothing for none.
struct DecimalPattern {
  std::uint8_t type;  // bits 4 to 6 of the format byte
  std::string_view pattern;
};

// clang-format off
constexpr DecimalPattern kDecimalPatterns[] = {
    {0x00, "0~"},                     // fixed
    {0x10, "0~E+00"},                 // scientific
    {0x20, "$#,##0~_);($#,##0~)"},    // currency
    {0x30, "0~%"},                    // percent
    {0x40, "#,##0~_);(#,##0~)"},      // punctuated
};

// The special formats of type 7, by the code in bits 0 to 3.
struct SpecialFormat {
  std::uint8_t code;
  std::string_view text;
};

constexpr SpecialFormat kSpecialFormats[] = {
    {2, "dd-mmm-yy"},
    {3, "dd-mmm"},
    {4, "mmm-yy"},
    {7, "hh:mm:ss AM/PM"},
    {8, "hh:mm AM/PM"},
};
// clang-format on

constexpr std::uint8_t kTypeBits = 0x70;
constexpr std::uint8_t kLowBits = 0x0F;
constexpr std::uint8_t kSpecialType = 0x70;
constexpr char kDecimalsMark = '~';

}  // namespace

std::string NumberFormatOf(std::uint8_t format) {
  const std::uint8_t type = format & kTypeBits;
  const std::uint8_t low = format & kLowBits;
  if (type == kSpecialType) {
    for (const SpecialFormat& special : kSpecialFormats) {
      if (special.code == low) return std::string(special.text);
    }
    return "General";
  }
  for (const DecimalPattern& decimal : kDecimalPatterns) {
    if (decimal.type != type) continue;
    std::string decimals;
    if (low > 0) decimals = "." + std::string(low, '0');
    std::string text;
    for (char c : decimal.pattern) {
      if (c == kDecimalsMark) {
        text += decimals;
      } else {
        text += c;
      }
    }
    return text;
  }
  return "General";
}

TextAlignment AlignmentOf(char prefix) {
  switch (prefix) {
    case '"': return TextAlignment::kRight;
    case '^': return TextAlignment::kCentre;
    default: return TextAlignment::kLeft;
  }
}
