#include "xlsx/cell_text.h"

#include "run/code_page.h"

#include <algorithm>

namespace {

constexpr std::string_view kEscapedZero = "_x0000_";
constexpr std::string_view kEscapedUnderscore = "_x005F_";
constexpr std::size_t kEscapeSize = 7;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A byte that goes into the file as an escape, which begins with _: a zero,
// and the control characters the library escapes.
bool BecomesEscape(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 && byte != '\t' && byte != '\n';
}

// The text at `at` would read as an escape: _x, four hexadecimal digits and
// an _, or a byte whose escape begins with one.
bool ReadsAsEscape(std::string_view bytes, std::size_t at) {
  if (at + kEscapeSize > bytes.size() || bytes[at] != '_' || bytes[at + 1] != 'x') return false;
  if (bytes[at + 6] != '_' && !BecomesEscape(bytes[at + 6])) return false;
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

void MakeWorkbookText(std::string_view bytes, std::string& text) {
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
    if (byte == '\0') {
      escape = kEscapedZero;
    } else if (byte == '_' && ReadsAsEscape(bytes, i)) {
      escape = kEscapedUnderscore;
    }
    if (!escape.empty()) {
      // The escape stands for one character but counts as seven.
      if (characters + escape.size() > kLongestCellText) break;
      text += escape;
      characters += escape.size();
    } else {
      if (byte == '_') {
        text += '_';
      } else {
        AppendCodePage850AsUtf8(text, bytes.substr(i, 1));
      }
      ++characters;
    }
    ++i;
  }
}
