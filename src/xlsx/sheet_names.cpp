/*
 * Turns an input file's name into a worksheet name. The base name is decoded into code points, so
 * that replacing, cutting and comparing work on whole characters, and only the finished name is
 * encoded back to UTF-8. The steps run in a fixed order, since the cut can bring a new character
 * to the end.
 */
#include "xlsx/sheet_names.h"

#include "platform/paths.h"
#include "run/code_page.h"
#include "run/utf8.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kLongestName = 31;
constexpr std::string_view kRefused = "[]:*?/\\";

// The characters of a valid UTF-8 text; false when it is not valid UTF-8
// (a stray or missing continuation byte, an overlong form, a surrogate, a
// character past U+10FFFF).
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& characters) {
  characters.clear();
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const Utf8Character character = ReadUtf8Character(at, end);
    if (!character.valid) return false;
    characters.push_back(character.code);
    at += character.size;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A character no worksheet name may hold: the refused ones, the control
// characters and those XML cannot hold.
bool Refused(char32_t c) {
  // The range test comes before the narrowing cast: without it U+013A would shrink to 0x3A and be
  // taken for a colon.
  return c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF ||
         (c < 0x80 && kRefused.find(static_cast<char>(c)) != std::string_view::npos);
}

bool IsReserved(const std::vector<char32_t>& name) {
  constexpr std::string_view kReserved = "history";
  if (name.size() != kReserved.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<char32_t>(kReserved[i])) return false;
  }
  return true;
}

}  // namespace

std::string WorksheetName(const std::string& inputName, std::int64_t part) {
  const std::string base = SplitPath(inputName).name;
  std::vector<char32_t> name;
  if (!DecodeUtf8(base, name)) {
    // A failed decode leaves the characters read before the bad byte, so they are dropped first.
    name.clear();
    for (char byte : base) name.push_back(CodePage850Character(static_cast<unsigned char>(byte)));
  }
  for (char32_t& c : name) {
    if (Refused(c)) c = '_';
  }
  // From here on the name is never empty, which front() and back() below rely on.
  if (name.empty()) name = {'S', 'h', 'e', 'e', 't'};
  const std::string suffix = part > 1 ? "-" + std::to_string(part) : "";
  // Part 12 has the suffix "-12", which leaves 28 characters for the name.
  if (name.size() + suffix.size() > kLongestName) name.resize(kLongestName - suffix.size());
  if (name.front() == '\'') name.front() = '_';
  // With a suffix the name ends in a digit, so neither a last apostrophe nor the reserved word
  // needs changing.
  if (suffix.empty() && name.back() == '\'') name.back() = '_';
  if (suffix.empty() && IsReserved(name)) name.push_back('_');
  std::string text;
  for (char32_t c : name) AppendUtf8(text, c);
  return text + suffix;
}
