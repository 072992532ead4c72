// Code page 850: the table agrees with the C library's own conversion of
// every byte, and a text turns into UTF-8 with its plain bytes kept.

#include "run/code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace {

// The UTF-8 of one byte as the C library's iconv reads it as code page 850.
std::string IconvUtf8(unsigned char byte) {
  iconv_t convert = iconv_open("UTF-8", "CP850");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* from = in;
  char* to = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  std::size_t result = iconv(convert, &from, &inLeft, &to, &outLeft);
  iconv_close(convert);
  if (result == static_cast<std::size_t>(-1)) return "";
  return std::string(out, to);
}

TEST(CodePage850, EveryByteIsTheCharacterTheCLibraryReadsForIt) {
  if (IconvUtf8('A').empty()) GTEST_SKIP() << "the C library has no code page 850 (iconv CP850)";
  for (int byte = 1; byte < 256; ++byte) {
    std::string ours;
    AppendCodePage850AsUtf8(ours, std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(ours, IconvUtf8(static_cast<unsigned char>(byte))) << "byte " << byte;
  }
}

TEST(CodePage850, CharactersOfSomeBytes) {
  EXPECT_EQ(CodePage850Character('A'), U'A');
  EXPECT_EQ(CodePage850Character(0x00), U'\0');
  EXPECT_EQ(CodePage850Character(0x81), U'\u00FC');  // ü
  EXPECT_EQ(CodePage850Character(0x9F), U'\u0192');  // ƒ
  EXPECT_EQ(CodePage850Character(0xD5), U'\u0131');  // dotless i
  EXPECT_EQ(CodePage850Character(0xFF), U'\u00A0');  // no-break space
}

TEST(CodePage850, TextKeepsItsPlainBytesAndAppends) {
  std::string out = "x";
  AppendCodePage850AsUtf8(out, std::string("M\x81nchen \xB0\0z", 11));
  EXPECT_EQ(out, std::string("xM\xC3\xBCnchen \xE2\x96\x91\0z", 15));
}

}  // namespace

namespace {

TEST(CodePage850, EveryCharacterOfTheTableGoesBackToItsByte) {
  for (int byte = 0; byte < 256; ++byte) {
    unsigned char back = 0;
    ASSERT_TRUE(CodePage850Byte(CodePage850Character(static_cast<unsigned char>(byte)), back)) << byte;
    EXPECT_EQ(back, byte);
  }
  unsigned char none = 0;
  EXPECT_FALSE(CodePage850Byte(U'\u20AC', none));  // the euro sign
  EXPECT_FALSE(CodePage850Byte(U'\U0001F600', none));
}

TEST(CodePage850, Utf8BecomesItsBytesAndWhatItLacksAQuestionMark) {
  const std::string text = "M\xC3\xBCnchen \xE2\x82\xAC 5 \xE2\x94\x80";  // ü, €, ─
  std::string bytes(text.size(), '\0');
  std::int64_t unmapped = 0;
  bytes.resize(static_cast<std::size_t>(PutUtf8AsCodePage850(bytes.data(), text, unmapped) - bytes.data()));
  EXPECT_EQ(bytes, "M\x81nchen ? 5 \xC4");
  EXPECT_EQ(unmapped, 1);
}

}  // namespace
