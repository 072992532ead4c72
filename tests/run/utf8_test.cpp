// Text read as UTF-8: a character is one well-formed sequence, every other
// byte a character of its own that is not well formed.

#include "run/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An invalid case expects the first byte itself as `code` and a size of 1: E2 82, cut short, gives
// 0xE2 and leaves 82 to be read next. `bytes` is a std::string so that the Zero case can hold a
// NUL.
struct CharacterCase {
  const char* name;
  std::string bytes;
  char32_t code;
  int size;
  bool valid;
};

// googletest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CharacterCase& c, std::ostream* out) {
  *out << c.name;
}

class Utf8Characters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(Utf8Characters, AreReadAsTheStandardSays) {
  const CharacterCase& c = GetParam();
  const Utf8Character character = ReadUtf8Character(c.bytes.data(), c.bytes.data() + c.bytes.size());
  EXPECT_EQ(character.valid, c.valid);
  EXPECT_EQ(character.size, c.size);
  EXPECT_EQ(character.code, c.code);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Characters, ::testing::Values(
    CharacterCase{"Ascii", "A", U'A', 1, true},
    CharacterCase{"Zero", std::string(1, '\0'), 0, 1, true},
    CharacterCase{"TwoBytes", "\xC3\xBC", U'\u00FC', 2, true},
    CharacterCase{"ThreeBytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
    CharacterCase{"FourBytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
    CharacterCase{"Fffe", "\xEF\xBF\xBE", 0xFFFE, 3, true},
    CharacterCase{"Last", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    CharacterCase{"StrayContinuation", "\x80" "A", 0x80, 1, false},
    CharacterCase{"OverlongSlash", "\xC0\xAF", 0xC0, 1, false},
    CharacterCase{"OverlongThree", "\xE0\x80\xAF", 0xE0, 1, false},
    CharacterCase{"Surrogate", "\xED\xA0\x80", 0xED, 1, false},
    CharacterCase{"PastTheLast", "\xF4\x90\x80\x80", 0xF4, 1, false},
    CharacterCase{"CutShort", "\xE2\x82", 0xE2, 1, false},
    CharacterCase{"MissingContinuation", "\xC3" "A", 0xC3, 1, false},
    CharacterCase{"Ff", "\xFF", 0xFF, 1, false}));
// clang-format on

TEST(Utf8Text, CountsCharactersAndTellsWellFormedText) {
  EXPECT_EQ(CountUtf8Characters(""), 0u);
  EXPECT_EQ(CountUtf8Characters("plain ascii text, long enough for words"), 39u);
  // Twelve bytes, but ü takes two of them and the last character four, which leaves 8 characters.
  EXPECT_EQ(CountUtf8Characters("M\xC3\xBCller \xF0\x9F\x98\x80"), 8u);
  // The three bytes after "ab" form no character, so each counts as one: 2 + 3 = 5.
  EXPECT_EQ(CountUtf8Characters("ab\xFF\xE2\x82"), 5u);
  EXPECT_TRUE(IsValidUtf8("M\xC3\xBCller \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("M\xC3\xBCller \xF0\x9F\x98"));
  EXPECT_TRUE(IsAscii("just ascii, more than eight bytes"));
  // The first 33 bytes are ASCII, so the two high bytes lie past the fourth group of eight: a
  // check that works in groups has to look at the remainder too.
  EXPECT_FALSE(IsAscii("just ascii, more than eight bytes\xC3\xBC"));
  EXPECT_FALSE(IsAscii("\x80"));
}

}  // namespace
