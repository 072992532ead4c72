/*
 * Tests two readers of decimal text: ReadDecimalNumber, which returns how many characters it took
 * and stores the value, and ReadPlainDecimal, which handles only the common forms and answers
 * blank, number or other. Tables fix what each accepts and refuses. Random texts are then held
 * against a second opinion: strtod for the general reader, and the general reader for the plain
 * one. Read and Bits serve both halves, and comparing bits rather than values shows a wrong last
 * place or a lost sign of zero. The random generators have fixed seeds, so failures repeat.
 */
#include "convert/number_reader.h"
#include "support/locales.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Lets 0.0 and -0.0 be told apart, which == on doubles cannot do.
std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

struct Reading {
  std::size_t consumed = 0;
  double value = 0;
};

Reading Read(const std::string& text) {
  Reading reading;
  reading.value = 12345.0;  // must be overwritten whenever a number is read
  reading.consumed = ReadDecimalNumber(text.data(), text.size(), reading.value);
  return reading;
}

// The reference: strtod in the "C" locale, an overflow held at the largest
// double as the number cells want it.
double Reference(const std::string& text) {
  errno = 0;
  // strtod also takes forms the reader refuses, such as inf, and reads 0x10 as 16, so it is a fair
  // reference only for texts of digits, a full stop and an exponent.
  double value = std::strtod(text.c_str(), nullptr);
  // An infinity can only come from an overflow here, as no text passed in spells one. The sign is
  // kept, so -1e400 becomes -kMax.
  if (std::isinf(value)) value = std::copysign(kMax, value);
  return value;
}

struct Case {
  const char* text;
  // Leading white space counts but trailing does not: "  123" gives 5 and "123  " gives 3. An
  // exponent without digits is taken yet changes nothing, so "12E+" gives 4 with the value 12. A
  // refused text gives 0.
  std::size_t consumed;
  double value;  // ignored when consumed is 0
};

// Consumed counts and values of the accepted forms and the refused ones.
const Case kCases[] = {
    {"123", 3, 123},
    {"  123", 5, 123},
    {"\t\n\v\f\r 7", 7, 7},
    {"123  ", 3, 123},
    {"-0012", 5, -12},
    {"+5", 2, 5},
    {"1e3", 3, 1000},
    {"1E3", 3, 1000},
    {"1e+3", 4, 1000},
    {"15e-1", 5, 1.5},
    {"12E", 3, 12},
    {"12e", 3, 12},
    {"12E+", 4, 12},
    {"12E-", 4, 12},
    {"12Ex", 3, 12},
    {"1.5", 3, 1.5},
    {".5", 2, 0.5},
    {"5.", 2, 5},
    {"-.25e1", 6, -2.5},
    {"1.2.3", 3, 1.2},
    {"1,234", 1, 1},
    {"12-3", 2, 12},
    {"0x10", 1, 0},
    {"1e0", 3, 1},
    {"1e-0", 4, 1},
    {"0e999999", 8, 0},
    {"1e400", 5, kMax},
    {"-1e400", 6, -kMax},
    {"1e99999999999999999999999", 25, kMax},
    {"1e-400", 6, 0},
    {"1e-99999999999999999999999", 26, 0},
    {"4.9e-324", 8, 4.9406564584124654e-324},
    {"2.2250738585072014e-308", 23, 2.2250738585072014e-308},
    {"2.2250738585072011e-308", 23, 2.2250738585072009e-308},
    {"1.7976931348623157e308", 22, kMax},
    {"+INF", 4, kInf},
    {"-INF", 4, -kInf},
    {"+INFINITY", 4, kInf},
    {"INF", 0, 0},
    {"inf", 0, 0},
    {"+inf", 0, 0},
    {"+Infinity", 0, 0},
    {"NAN", 0, 0},
    {"nan", 0, 0},
    {"+nan", 0, 0},
    {"", 0, 0},
    {"   ", 0, 0},
    {"+", 0, 0},
    {"-", 0, 0},
    {".", 0, 0},
    {"+.", 0, 0},
    {"e5", 0, 0},
    {"-e5", 0, 0},
    {"- 5", 0, 0},
    {"+-5", 0, 0},
    {"$5", 0, 0},
    {"5%", 1, 5},
};

TEST(NumberReader, ReadsTheTableOfForms) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Reading reading = Read(c.text);
    EXPECT_EQ(reading.consumed, c.consumed);
    // A refused text has no value to compare, so only its count is checked.
    if (c.consumed != 0) {
      EXPECT_EQ(Bits(reading.value), Bits(c.value));
    }
  }
}

TEST(NumberReader, LooksNoFurtherThanTheLengthGiven) {
  const char text[] = "12345e7";
  double value = 0;
  EXPECT_EQ(ReadDecimalNumber(text, 3, value), 3u);
  EXPECT_EQ(value, 123);
  // The length ends before the 7, so the e is counted but does not scale the value.
  EXPECT_EQ(ReadDecimalNumber(text, 6, value), 6u);  // "12345e": a bare exponent
  EXPECT_EQ(value, 12345);
  // With three characters the reader sees only "+IN", which is no number, although the F is there
  // in memory.
  EXPECT_EQ(ReadDecimalNumber("+INF", 3, value), 0u);
}

TEST(NumberReader, HoldsAnOverflowAtTheLargestDouble) {
  // 309 nines are just under 1e309, beyond the largest double of about 1.8e308. With e-700 the
  // same digits fall below the smallest double and give a zero, and with e-309 they are so close
  // to 1 that they round to it. Size must therefore be judged from digits and exponent together.
  std::string nines(309, '9');
  EXPECT_EQ(Read(nines).value, kMax);
  EXPECT_EQ(Read("-" + nines).value, -kMax);
  EXPECT_EQ(Read("0." + nines + "e309").value, kMax);
  EXPECT_EQ(Read("-" + nines + "e-700").value, -0.0);
  // The line above would pass for +0.0 as well, so the sign needs this check of its own.
  EXPECT_TRUE(std::signbit(Read("-" + nines + "e-700").value));
  EXPECT_EQ(Read(nines + "e-309").value, 1.0);
}

TEST(NumberReader, KeepsTheSignOfZero) {
  const char* negativeZeros[] = {"-0", "-0.000", "-0e5", "-1e-400", "-.0"};
  for (const char* text : negativeZeros) {
    SCOPED_TRACE(text);
    Reading reading = Read(text);
    EXPECT_EQ(reading.consumed, std::string(text).size());
    EXPECT_EQ(reading.value, 0.0);
    EXPECT_TRUE(std::signbit(reading.value));
  }
  EXPECT_FALSE(std::signbit(Read("0").value));
  EXPECT_FALSE(std::signbit(Read("+1e-400").value));
}

TEST(NumberReader, ReadsNotANumberWithItsSign) {
  // NaN is not equal even to itself, so these readings are checked with isnan and signbit. In the
  // second text the reader stops before the x.
  Reading positive = Read("+NAN");
  Reading negative = Read("-NANx");
  EXPECT_EQ(positive.consumed, 4u);
  EXPECT_EQ(negative.consumed, 4u);
  EXPECT_TRUE(std::isnan(positive.value));
  EXPECT_TRUE(std::isnan(negative.value));
  EXPECT_FALSE(std::signbit(positive.value));
  EXPECT_TRUE(std::signbit(negative.value));
}

TEST(NumberReader, RoundsTheSmallestValuesLikeTheCLibrary) {
  // The second and third texts lie just above and just below half of the smallest double, so one
  // rounds up to it and the other down to zero. The last text is tiny through its zeros alone,
  // without an exponent.
  const char* texts[] = {
      "4.9406564584124654e-324",
      "2.4703282292062328e-324",
      "2.4703282292062327e-324",
      "7.4109846876186982e-324",
      "1e-320",
      "-3e-310",
      "2.2250738585072012e-308",
      "0.000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000005",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Bits(Read(text).value), Bits(Reference(text)));
  }
  // The smallest positive double has the bit pattern 1, so this check does not lean on strtod.
  EXPECT_EQ(Bits(Read("4.9e-324").value), 1u);
}

// Integers from 2^52 to 2^53 are the doubles there, so a half after one of
// them is a tie, broken to the even neighbour, and anything after the half,
// however far down a long digit string, rounds up.
TEST(NumberReader, RoundsTiesAndLongDigitStringsCorrectly) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 2000; ++i) {
    // The shift leaves 52 random bits, so n runs from 2^52 to 2^53 - 1 and both n and n + 1 are
    // exact doubles.
    std::uint64_t n = (std::uint64_t{1} << 52) + (random() >> 12);
    std::string tie = std::to_string(n) + ".5";
    std::string above = tie + std::string(200, '0') + "1";
    std::string below = std::to_string(n) + ".4" + std::string(200, '9');
    // For 4503599627370497.5 n is odd, so the tie goes up to 4503599627370498; for an even n it
    // goes down to n.
    double even = static_cast<double>(n % 2 == 0 ? n : n + 1);
    EXPECT_EQ(Read(tie).value, even) << tie;
    EXPECT_EQ(Read(above).value, static_cast<double>(n + 1)) << above;
    EXPECT_EQ(Read(below).value, static_cast<double>(n)) << below;
    EXPECT_EQ(Read(above).consumed, above.size());
  }
}

// Random decimal texts of every length a field can have, with exponents
// spread over the whole range and crowded at its two ends.
TEST(NumberReader, AgreesWithTheCLibraryOnRandomTexts) {
  std::mt19937_64 random(77);
  auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  // 308 lies at the overflow limit, -308 where the normal doubles end and -324 at the smallest
  // double.
  const int exponentCentres[] = {0, 308, -308, -324, 290, -340, 20};
  for (int i = 0; i < 6000; ++i) {
    std::string text;
    if (below(2)) text += below(2) ? '-' : '+';
    int digits = 1 + (below(4) == 0 ? below(230) : below(25));
    // -1 means no full stop, and so does a place equal to the digit count, which the loop never
    // reaches. A full stop written here is therefore followed by a digit.
    int point = below(3) == 0 ? -1 : below(digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + (d == 0 && below(3) == 0 ? 0 : below(10)));
    }
    int centre = exponentCentres[below(7)];
    // The exponent lies within 20 of the centre. Past 20 digits it is lowered by up to the digit
    // count less one, as the digits themselves make the number larger.
    int exponent = centre + below(41) - 20 - (digits > 20 ? below(digits) : 0);
    text += below(2) ? 'e' : 'E';
    text += std::to_string(exponent);
    SCOPED_TRACE(text);
    Reading reading = Read(text);
    ASSERT_EQ(reading.consumed, text.size());
    ASSERT_EQ(Bits(reading.value), Bits(Reference(text)));
  }
}

TEST(NumberReader, IgnoresTheDecimalCommaOfTheLocale) {
  std::string whyNot;
  const std::string folder = GeneratedLocaleFolder("de_DE.UTF-8", whyNot);
  if (folder.empty()) GTEST_SKIP() << whyNot;
  // Declared outside the block so that the readings are made under the German locale but compared
  // after it has ended.
  Reading point, comma, exponent;
  {
    LocaleSwitch german(folder, "de_DE.UTF-8");
    ASSERT_TRUE(german.active()) << "de_DE.UTF-8 from " << folder;
    // Without a comma really in force, the readings below would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    point = Read("1.5");
    comma = Read("1,5");
    exponent = Read(" -2.75e2");
  }
  EXPECT_EQ(point.consumed, 3u);
  EXPECT_EQ(point.value, 1.5);
  // The comma ends the number even in this locale, so only the 1 is read.
  EXPECT_EQ(comma.consumed, 1u);
  EXPECT_EQ(comma.value, 1);
  EXPECT_EQ(exponent.consumed, 8u);
  EXPECT_EQ(exponent.value, -275);
}

}  // namespace

// ---- The plain reader ----

struct PlainCase {
  const char* text;
  // kOther leaves the text to the general reader and does not mean it is no number: "1e3" and "123
  // " are kOther here, though ReadDecimalNumber reads both. So are 16 digits, while 15 are still
  // read; a whole number of 15 digits is below 2^53 and exact in a double.
  PlainReading reading;
  double value;   // when read
  bool hasPoint;  // when read
};

TEST(PlainNumberReader, ReadsTheCommonFormsAndLeavesTheRest) {
  // clang-format off
  const PlainCase cases[] = {
      {"", PlainReading::kBlank, 0, false},
      {"        ", PlainReading::kBlank, 0, false},
      {"  123", PlainReading::kNumber, 123, false},
      {"-0012", PlainReading::kNumber, -12, false},
      {"+7", PlainReading::kNumber, 7, false},
      {" 1.5", PlainReading::kNumber, 1.5, true},
      {"5.", PlainReading::kNumber, 5, true},
      {"-.25", PlainReading::kNumber, -0.25, true},
      {"          12.345", PlainReading::kNumber, 12.345, true},       // 16 characters
      {"-12345678.1234567", PlainReading::kNumber, -12345678.1234567, true},  // 17: one at a time
      {"123456789012345", PlainReading::kNumber, 123456789012345, false},
      {"1234567890123456", PlainReading::kOther, 0, false},  // 16 digits
      {"0.00000000000001", PlainReading::kNumber, 0.00000000000001, true},
      {"123  ", PlainReading::kOther, 0, false},
      {"\t12", PlainReading::kOther, 0, false},
      {"1e3", PlainReading::kOther, 0, false},
      {"+INF", PlainReading::kOther, 0, false},
      {"1.2.3", PlainReading::kOther, 0, false},
      {"12-3", PlainReading::kOther, 0, false},
      {"- 1", PlainReading::kOther, 0, false},
      {".", PlainReading::kOther, 0, false},
      {"-", PlainReading::kOther, 0, false},
      {"1 2", PlainReading::kOther, 0, false},
      {"\xB1" "1", PlainReading::kOther, 0, false},
  };
  // clang-format on
  for (const PlainCase& test : cases) {
    SCOPED_TRACE(test.text);
    double value = 12345.0;
    // Starts as the opposite of the expected answer, so a reader that forgets to set it fails.
    bool hasPoint = !test.hasPoint;
    const std::string text = test.text;
    EXPECT_EQ(ReadPlainDecimal(text.data(), text.size(), value, hasPoint), test.reading);
    if (test.reading != PlainReading::kNumber) continue;
    EXPECT_EQ(Bits(value), Bits(test.value));
    EXPECT_EQ(hasPoint, test.hasPoint);
  }
}

TEST(PlainNumberReader, LooksNoFurtherThanTheLengthGiven) {
  double value = 0;
  bool hasPoint = false;
  // The x would make the text kOther if it were seen, and so would the e in the next text.
  EXPECT_EQ(ReadPlainDecimal("  42x", 4, value, hasPoint), PlainReading::kNumber);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(ReadPlainDecimal("9.5e7", 3, value, hasPoint), PlainReading::kNumber);
  EXPECT_EQ(value, 9.5);
}

// Whatever the plain reader reads, it reads as the general reader does, to
// the bit; and it takes most plain texts itself.
TEST(PlainNumberReader, AgreesWithTheGeneralReader) {
  std::mt19937_64 random(1717);
  auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  // Characters from 0x80 on among them: no digit, whatever a carry does.
  const std::string characters = "0123456789          ..+-eE\t\x8a\xc9\xff";
  int read = 0;
  const int total = 200000;
  for (int i = 0; i < total; ++i) {
    std::string text;
    // Lengths from 0 to 23 fall on both sides of 16 characters, the length the table above marks
    // as the last before texts are read one character at a time.
    const int length = below(24);
    if (below(2)) {
      // Mostly plain: blanks, a sign, digits and perhaps a full stop.
      const int blanks = below(length + 1);
      text.assign(static_cast<std::size_t>(blanks), ' ');
      if (below(3) == 0) text += below(2) ? '-' : '+';
      // The place is counted from the start of the text. If it falls on the sign or at the very
      // end, no full stop is written.
      const int point = below(3) == 0 ? -1 : blanks + below(length - blanks + 1);
      while (static_cast<int>(text.size()) < length) {
        text += static_cast<int>(text.size()) == point ? '.' : static_cast<char>('0' + below(10));
      }
    } else {
      for (int c = 0; c < length; ++c) text += characters[static_cast<std::size_t>(below(static_cast<int>(characters.size())))];
    }
    SCOPED_TRACE(text);
    double value = 0;
    bool hasPoint = false;
    const PlainReading reading = ReadPlainDecimal(text.data(), text.size(), value, hasPoint);
    if (reading == PlainReading::kBlank) {
      ASSERT_EQ(text.find_first_not_of(' '), std::string::npos);
    } else if (reading == PlainReading::kNumber) {
      ++read;
      Reading general = Read(text);
      // The plain reader takes a text whole or not at all, so the general reader must use up every
      // character as well.
      ASSERT_EQ(general.consumed, text.size());
      ASSERT_EQ(Bits(value), Bits(general.value));
      ASSERT_EQ(hasPoint, text.find('.') != std::string::npos);
    }
  }
  // Texts answered kOther are not checked in the loop, so a reader that refused everything would
  // pass without this count: more than 50000 of the 200000 must be read.
  EXPECT_GT(read, total / 4);
}
