#pragma once
// Text read as UTF-8 (the input with /u): a character is one well-formed
// sequence of one to four bytes (no overlong form, no surrogate, nothing
// above U+10FFFF); every other byte counts as one character, which is not
// well formed.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Utf8Character {
  char32_t code = 0;      // the character; the byte itself when not well formed
  std::uint8_t size = 1;  // its bytes, 1 to 4
  bool valid = true;      // a well-formed sequence
};

// The character that starts at `at`, before `end` (which is after `at`).
Utf8Character ReadUtf8Character(const char* at, const char* end);

// True when no byte of the text is 128 or more: then every byte is a
// character.
bool IsAscii(std::string_view text);

// The characters of the text.
std::size_t CountUtf8Characters(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The most bytes of UTF-8 one character takes.
inline constexpr std::size_t kMostUtf8Bytes = 4;
