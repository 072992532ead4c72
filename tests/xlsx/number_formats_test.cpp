// The number format of each WK1 format byte, and the alignment of each label
// prefix.

#include "xlsx/number_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks NumberFormatOf against a table of format bytes, and AlignmentOf against single prefixes.
// In the table the high hex digit selects the kind of format and, for the numeric kinds, the low
// digit the decimals: 0x80 gives none, 0x8F fifteen. Under 0xF the low digit selects a date or
// time format instead, and bytes such as 0xF1 or 0xD2 give General.
struct FormatCase {
  std::uint8_t format;
  std::string text;
};

class NumberFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormats, FollowTheFormatByte) {
  // The byte is widened to int because a stream would print a std::uint8_t as a character.
  EXPECT_EQ(NumberFormatOf(GetParam().format), GetParam().text) << int{GetParam().format};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, NumberFormats, ::testing::Values(
    FormatCase{0x82, "0.00"},
    FormatCase{0x80, "0"},
    FormatCase{0x81, "0.0"},
    FormatCase{0x8F, "0.000000000000000"},
    FormatCase{0x02, "0.00"},
    FormatCase{0x92, "0.00E+00"},
    FormatCase{0x90, "0E+00"},
    FormatCase{0xA2, "$#,##0.00_);($#,##0.00)"},
    FormatCase{0xA0, "$#,##0_);($#,##0)"},
    FormatCase{0xA3, "$#,##0.000_);($#,##0.000)"},
    FormatCase{0xB2, "0.00%"},
    FormatCase{0xB0, "0%"},
    FormatCase{0xC2, "#,##0.00_);(#,##0.00)"},
    FormatCase{0xC0, "#,##0_);(#,##0)"},
    FormatCase{0xF2, "dd-mmm-yy"},
    FormatCase{0xF3, "dd-mmm"},
    FormatCase{0xF4, "mmm-yy"},
    FormatCase{0xF7, "hh:mm:ss AM/PM"},
    FormatCase{0xF8, "hh:mm AM/PM"},
    FormatCase{0xF1, "General"},
    FormatCase{0xFF, "General"},
    FormatCase{0xD2, "General"},
    FormatCase{0xE2, "General"}));
// clang-format on

TEST(LabelAlignment, FollowsThePrefix) {
  EXPECT_EQ(AlignmentOf('\''), TextAlignment::kLeft);
  EXPECT_EQ(AlignmentOf('"'), TextAlignment::kRight);
  EXPECT_EQ(AlignmentOf('^'), TextAlignment::kCentre);
  // The backslash names no side and shares the apostrophe's left alignment.
  EXPECT_EQ(AlignmentOf('\\'), TextAlignment::kLeft);
}

}  // namespace
