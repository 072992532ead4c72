// The fields of comma-separated text: labels quoted where they must be,
// numbers as the shortest text that reads back the same, dates and times.

#include "csv/fields.h"

#include "support/locales.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

// Each field written at the end of a text, as the tests compare it: room
// for the most bytes it may take, cut to what it took.
void AppendCsvLabel(std::string& out, std::string_view bytes, LabelEncoding encoding = LabelEncoding::kCodePage850) {
  // The old size is kept as a number, not a pointer, because the resize below may move the text to
  // other memory.
  const std::size_t start = out.size();
  // MostCsvLabelBytes has to be a true upper bound: PutCsvLabel gets a bare pointer and no size,
  // so a bound too small would let it write past the end of the string.
  out.resize(start + MostCsvLabelBytes(bytes.size(), encoding));
  // PutCsvLabel returns the place just after its last byte. Measured from the beginning of the
  // text, that is the new length with the earlier text included: "x," followed by "plain" is cut
  // to 7.
  out.resize(static_cast<std::size_t>(PutCsvLabel(out.data() + start, bytes, encoding) - out.data()));
}

// Serves the number, date, time and format writers alike: `put` takes the destination first, then
// `arguments` in order, and returns the end of what it wrote. One bound, kMostCsvValueBytes, must
// therefore cover the longest result of them all.
template <typename Put, typename... Arguments>
void AppendValue(std::string& out, Put put, Arguments... arguments) {
  const std::size_t start = out.size();
  out.resize(start + kMostCsvValueBytes);
  out.resize(static_cast<std::size_t>(put(out.data() + start, arguments...) - out.data()));
}

void AppendCsvNumber(std::string& out, double value) { AppendValue(out, PutCsvNumber, value); }
void AppendCsvDate(std::string& out, double serial) { AppendValue(out, PutCsvDate, serial); }
void AppendCsvTime(std::string& out, double fraction) { AppendValue(out, PutCsvTime, fraction); }
void AppendCsvValue(std::string& out, std::uint8_t format, double value) { AppendValue(out, PutCsvValue, format, value); }

// `bytes` is a std::string so that a case can hold a zero byte; such a case gives its length,
// since a bare literal would end at the zero.
struct TextCase {
  std::string bytes;
  std::string field;
};

class CsvLabels : public ::testing::TestWithParam<TextCase> {};

TEST_P(CsvLabels, AreQuotedWhereTheyMustBe) {
  // The text already there shows that the opening quote goes before the field, not at the
  // beginning of the buffer, and that what came earlier is kept.
  std::string out = "x,";
  AppendCsvLabel(out, GetParam().bytes);
  EXPECT_EQ(out, "x," + GetParam().field);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CsvLabels, ::testing::Values(
    TextCase{"", ""},
    TextCase{"plain", "plain"},
    TextCase{" spaced out ", " spaced out "},
    TextCase{"Smith, John", "\"Smith, John\""},
    TextCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
    TextCase{"\"", "\"\"\"\""},
    TextCase{"two\nlines", "\"two\nlines\""},
    TextCase{"carriage\rreturn", "\"carriage\rreturn\""},
    TextCase{"tab\there", "tab\there"},
    TextCase{"caf\x82", "caf\xC3\xA9"},
    TextCase{"\x82,\"", "\"\xC3\xA9,\"\"\""},
    TextCase{std::string("zero\0byte", 9), std::string("zero\0byte", 9)},
    // The most a byte can take: three bytes of UTF-8 (a box-drawing
    // character), and a quote doubled.
    TextCase{"\xC4\xC4\"", "\"\xE2\x94\x80\xE2\x94\x80\"\"\""}));
// clang-format on

TEST(CsvLabels, InUtf8KeepTheirBytes) {
  std::string out;
  // The comma makes the field quoted and its inner quotes doubled, while the bytes above 0x7F pass
  // through unconverted, even the three that encode the noncharacter U+FFFE.
  AppendCsvLabel(out, "caf\xC3\xA9, \"\xEF\xBF\xBE\"", LabelEncoding::kUtf8);
  EXPECT_EQ(out, "\"caf\xC3\xA9, \"\"\xEF\xBF\xBE\"\"\"");
}

struct NumberCase {
  double value;
  std::string text;
};

class CsvNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CsvNumbers, AreTheShortestTextThatReadsBackTheSame) {
  std::string out;
  AppendCsvNumber(out, GetParam().value);
  // Comparing text rather than doubles tells -0 from 0, and lets the NaN cases be checked at all,
  // as a NaN equals nothing.
  EXPECT_EQ(out, GetParam().text);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CsvNumbers, ::testing::Values(
    NumberCase{1234.5, "1234.5"},
    NumberCase{-7.25, "-7.25"},
    NumberCase{0, "0"},
    NumberCase{-0.0, "-0"},
    NumberCase{100, "100"},
    NumberCase{0.1, "0.1"},
    NumberCase{1234.0 / 10 / 10, "12.34"},
    NumberCase{0.1 + 0.2, "0.30000000000000004"},
    NumberCase{1e-5, "1e-05"},
    NumberCase{1e16, "1e+16"},
    NumberCase{123456789012345.0, "123456789012345"},
    NumberCase{DBL_MAX, "1.7976931348623157e+308"},
    NumberCase{5e-324, "5e-324"},
    NumberCase{kInfinity, "inf"},
    NumberCase{-kInfinity, "-inf"},
    NumberCase{std::numeric_limits<double>::quiet_NaN(), "nan"},
    NumberCase{-std::numeric_limits<double>::quiet_NaN(), "nan"}));
// clang-format on

TEST(CsvNumbers, RandomDoublesReadBackBitForBit) {
  // The fixed seed gives the same doubles on every run, so a failure can be repeated.
  std::mt19937_64 random(23);
  std::string out;
  for (int i = 0; i < 20000; ++i) {
    // Random bits, rather than random values in a range, reach both signs and exponents of every
    // size.
    const double value = std::bit_cast<double>(random());
    // Infinities and NaNs are left out: "nan" carries neither sign nor payload, so its bits could
    // not come back.
    if (!std::isfinite(value)) continue;
    out.clear();
    AppendCsvNumber(out, value);
    // strtod takes its decimal point from the current locale, so this check relies on one that
    // uses a point.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(out.c_str(), nullptr)), std::bit_cast<std::uint64_t>(value)) << out;
  }
}

TEST(CsvNumbers, AreTheSameInALocaleWithADecimalComma) {
  std::string whyNot;
  const std::string folder = GeneratedLocaleFolder("de_DE.UTF-8", whyNot);
  if (folder.empty()) GTEST_SKIP() << whyNot;
  LocaleSwitch german(folder, "de_DE.UTF-8");
  // Without this check the test would pass in a locale with a decimal point and prove nothing.
  ASSERT_TRUE(german.active());
  std::string out;
  AppendCsvNumber(out, 1234567.5);
  AppendCsvValue(out, 0x82, -0.25);
  // The two numbers stand together without a separator. A decimal comma would also split a field
  // in two.
  EXPECT_EQ(out, "1234567.5-0.25");
}

// Serial 1 is 1900-01-01, and 60 is 1900-02-29, a day the calendar did not have. 1900 thus takes
// 366 serials, and 1901 begins at 367.
struct DayCase {
  double serial;
  std::string date;
};

class CsvDates : public ::testing::TestWithParam<DayCase> {};

TEST_P(CsvDates, AreYearMonthDay) {
  std::string out;
  AppendCsvDate(out, GetParam().serial);
  EXPECT_EQ(out, GetParam().date);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CsvDates, ::testing::Values(
    DayCase{1, "1900-01-01"},
    DayCase{31, "1900-01-31"},
    DayCase{59, "1900-02-28"},
    DayCase{60, "1900-02-29"},
    DayCase{61, "1900-03-01"},
    DayCase{366, "1900-12-31"},
    DayCase{367, "1901-01-01"},
    DayCase{34334, "1993-12-31"},
    DayCase{36525, "1999-12-31"},
    DayCase{36526, "2000-01-01"},
    DayCase{36585, "2000-02-29"},
    DayCase{54424, "2049-01-01"},
    DayCase{73050, "2099-12-31"},
    DayCase{2958465, "9999-12-31"}));
// clang-format on

struct TimeCase {
  // A part of a day: 0.5625 * 24 is 13.5 hours, so 13:30:00. The case a hair under 19/24 still
  // gives 19:00:00, but 0.99999999, about 86399.999 seconds, stays at 23:59:59 instead of becoming
  // 24:00:00.
  double fraction;
  std::string time;
};

class CsvTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(CsvTimes, AreHoursMinutesSecondsOnThe24HourClock) {
  std::string out;
  AppendCsvTime(out, GetParam().fraction);
  EXPECT_EQ(out, GetParam().time);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CsvTimes, ::testing::Values(
    TimeCase{0, "00:00:00"},
    TimeCase{0.5, "12:00:00"},
    TimeCase{0.5625, "13:30:00"},
    TimeCase{15.0 * 60 / 86400, "00:15:00"},
    TimeCase{0.7916666666666666, "19:00:00"},
    TimeCase{(14 * 3600 + 5 * 60 + 59) / 86400.0, "14:05:59"},
    TimeCase{86399.0 / 86400, "23:59:59"},
    TimeCase{0.99999999, "23:59:59"}));
// clang-format on

TEST(CsvValues, FollowTheFormatByte) {
  std::string out;
  // 0x72 is 0xF2 without its top bit and gives a date as well, so that bit does not decide the
  // form.
  for (std::uint8_t format : {0xF2, 0xF3, 0xF4, 0x72}) {
    AppendCsvValue(out, format, 36526);
    out += ' ';
  }
  for (std::uint8_t format : {0xF7, 0xF8}) {
    AppendCsvValue(out, format, 0.75);
    out += ' ';
  }
  // 0xF1 and 0xFF share their high four bits with the date and time formats yet give plain
  // numbers, so those bits alone must not choose the form.
  for (std::uint8_t format : {0x82, 0xA2, 0xB2, 0xF1, 0xFF}) {
    AppendCsvValue(out, format, 0.75);
    out += ' ';
  }
  // Infinity has no day, so even under a date format it comes out as the number does.
  AppendCsvValue(out, 0xF2, kInfinity);
  EXPECT_EQ(out, "2000-01-01 2000-01-01 2000-01-01 2000-01-01 18:00:00 18:00:00 0.75 0.75 0.75 0.75 0.75 inf");
}

}  // namespace
