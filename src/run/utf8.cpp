/*
 * Decodes UTF-8 one character at a time; counting and validation step through a text by the size
 * each decode returns. A malformed byte has size 1, so the counting walk moves on by one byte and
 * cannot stall. Both first try the eight-byte ASCII scan, which spares plain text the decoding.
 */
#include "run/utf8.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

Utf8Character ReadUtf8Character(const char* at, const char* end) {
  const auto first = static_cast<unsigned char>(*at);
  if (first < 0x80) return {first, 1, true};
  const Utf8Character notWellFormed{first, 1, false};
  std::uint8_t size = 0;
  char32_t code = 0;
  char32_t least = 0;  // the least character of that size: a smaller one is an overlong form
  // C0 and C1 could only start overlong forms of characters below 0x80, so they fall through to
  // the last branch.
  if (first >= 0xC2 && first <= 0xDF) {
    size = 2;
    code = first & 0x1F;
    least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    size = 3;
    code = first & 0x0F;
    least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    size = 4;
    code = first & 0x07;
    least = 0x10000;
  } else {
    return notWellFormed;
  }
  // Checked before the loop, so that at[i] never reads at or past the end.
  if (end - at < size) return notWellFormed;
  for (std::uint8_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(at[i]);
    if (!IsContinuation(next)) return notWellFormed;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return notWellFormed;
  return {code, size, true};
}

bool IsAscii(std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    // The copy allows any alignment; the mask is the same in either byte order.
    std::memcpy(&word, at, sizeof word);
    if (word & 0x8080808080808080u) return false;
  }
  for (; left > 0; ++at, --left) {
    if (static_cast<unsigned char>(*at) >= 0x80) return false;
  }
  return true;
}

std::size_t CountUtf8Characters(std::string_view text) {
  if (IsAscii(text)) return text.size();
  std::size_t count = 0;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end; at += ReadUtf8Character(at, end).size) ++count;
  return count;
}

bool IsValidUtf8(std::string_view text) {
  if (IsAscii(text)) return true;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const Utf8Character character = ReadUtf8Character(at, end);
    if (!character.valid) return false;
    at += character.size;
  }
  return true;
}
