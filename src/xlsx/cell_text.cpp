#include "xlsx/cell_text.h"

#include "run/code_page.h"
#include "run/utf8.h"

#include <algorithm>

namespace {

constexpr std::string_view kEscapedZero = "_x0000_";
constexpr std::string_view kEscapedUnderscore = "_x005F_";
// The two characters of the Basic Multilingual Plane that XML cannot hold
// at all (UTF-8 passes them, and the library writes them as they are).
constexpr std::string_view kEscapedFffe = "_xFFFE_";
constexpr std::string_view kEscapedFfff = "_xFFFF_";
constexpr std::size_t kEscapeSize = 7;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The character at `at` goes into the file as an escape, which begins with
// _: a zero, the control characters the library escapes, and in UTF-8
// U+FFFE and U+FFFF (EF BF BE, EF BF BF).
bool BecomesEscape(std::string_view bytes, std::size_t at, LabelEncoding encoding) {
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (byte < 0x20) return byte != '\t' && byte != '\n';
  return encoding == LabelEncoding::kUtf8 && byte == 0xEF && at + 2 < bytes.size() &&
         static_cast<unsigned char>(bytes[at + 1]) == 0xBF && (static_cast<unsigned char>(bytes[at + 2]) & 0xFE) == 0xBE;
}

// The text at `at` would read as an escape: _x, four hexadecimal digits and
// an _, or a character whose escape begins with one.
bool ReadsAsEscape(std::string_view bytes, std::size_t at, LabelEncoding encoding) {
  if (at + kEscapeSize > bytes.size() || bytes[at] != '_' || bytes[at + 1] != 'x') return false;
  if (bytes[at + 6] != '_' && !BecomesEscape(bytes, at + 6, encoding)) return false;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!IsHexDigit(bytes[i])) return false;
  }
  return true;
}

// A byte that needs more than itself: one from 128 up, a zero, or the _
// that may begin an escape.
bool NeedsCare(char byte) {
  return static_cast<unsigned char>(byte) >= 0x80 || byte == '\0' || byte == '_';
}

}  // namespace

void MakeWorkbookText(std::string_view bytes, std::string& text, LabelEncoding encoding) {
  text.clear();
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < bytes.size() && characters < kLongestCellText) {
    // A run of bytes that stand for themselves goes in at once.
    std::size_t end = i;
    while (end < bytes.size() && !NeedsCare(bytes[end])) ++end;
    const std::size_t run = std::min(end - i, kLongestCellText - characters);
    text.append(bytes.data() + i, run);
    characters += run;
    i += run;
    if (i < end || i == bytes.size()) break;
    const char byte = bytes[i];
    std::string_view escape;
    std::size_t size = 1;  // the bytes of the character
    if (byte == '\0') {
      escape = kEscapedZero;
    } else if (byte == '_' && ReadsAsEscape(bytes, i, encoding)) {
      escape = kEscapedUnderscore;
    } else if (encoding == LabelEncoding::kUtf8 && byte != '_') {
      const Utf8Character character = ReadUtf8Character(bytes.data() + i, bytes.data() + bytes.size());
      size = character.size;
      if (character.code == 0xFFFE) escape = kEscapedFffe;
      if (character.code == 0xFFFF) escape = kEscapedFfff;
    }
    if (!escape.empty()) {
      // The escape stands for one character but counts as seven.
      if (characters + escape.size() > kLongestCellText) break;
      text += escape;
      characters += escape.size();
    } else {
      if (byte == '_') {
        text += '_';
      } else if (encoding == LabelEncoding::kUtf8) {
        text.append(bytes.data() + i, size);
      } else {
        AppendCodePage850AsUtf8(text, bytes.substr(i, 1));
      }
      ++characters;
    }
    i += size;
  }
}
