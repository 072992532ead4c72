// Fuzzes the text of a label in the two outputs that hold Unicode. In the
// workbook: no zero byte (the library's strings end there), valid UTF-8, no
// more characters than a cell holds, and, once the library has escaped its
// control characters, read back (UTF-8 and the _xHHHH_ escapes) as the
// label's own characters as code page 850, all of them unless the escapes
// had to be cut. In comma-separated text: the field read back as
// RFC 4180 reads it is the label's UTF-8, quoted exactly when it must be.
// A label that is well-formed UTF-8 holds the same in both read as UTF-8.

#include "csv/fields.h"
#include "fuzz/harness.h"
#include "run/code_page.h"
#include "run/utf8.h"
#include "xlsx/cell_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The text as the library stores it: the control characters other than tab
// and line feed escaped.
std::string Stored(const std::string& handed) {
  std::string stored;
  for (char c : handed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n') {
      constexpr char kHex[] = "0123456789ABCDEF";
      stored += "_x00";
      stored += kHex[byte >> 4];
      stored += kHex[byte & 0x0F];
      stored += '_';
    } else {
      stored += c;
    }
  }
  return stored;
}

// The characters of UTF-8 text, the escapes _xHHHH_ read as the characters
// they stand for, from left to right as a reader does; false when the text
// is not valid UTF-8.
bool ReadBack(const std::string& text, std::u32string& characters) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
        text.substr(i + 2, 4).find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
      characters += static_cast<char32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      i += 7;
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                                             : lead >= 0xE0 && lead < 0xF0   ? 3
                                             : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F
                                  : length == 3   ? lead & 0x0F
                                                  : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    characters += c;
    i += length;
  }
  return true;
}

// One field of comma-separated text as RFC 4180 reads it; false when the
// text is not one whole field.
bool ReadField(const std::string& text, std::string& field) {
  if (text.empty() || text[0] != '"') {
    field = text;
    return text.find_first_of(",\"\r\n") == std::string::npos;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '"') {
      field += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      field += '"';
      ++i;
    } else {
      return i + 1 == text.size();
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u32string expected;
  for (char byte : bytes) expected += CodePage850Character(static_cast<unsigned char>(byte));
  std::string utf8;
  AppendCodePage850AsUtf8(utf8, bytes);

  std::string text;
  MakeWorkbookText(bytes, text);
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  std::u32string characters;
  FUZZ_CHECK(ReadBack(Stored(text), characters));
  std::size_t encoded = 0;
  for (char c : text) encoded += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  FUZZ_CHECK(encoded <= kLongestCellText);
  if (encoded < kLongestCellText - 7) {
    FUZZ_CHECK(characters == expected);
  } else {
    FUZZ_CHECK(expected.compare(0, characters.size(), characters) == 0);
  }

  std::string csv(MostCsvLabelBytes(bytes.size(), LabelEncoding::kCodePage850), '\0');
  csv.resize(static_cast<std::size_t>(PutCsvLabel(csv.data(), bytes, LabelEncoding::kCodePage850) - csv.data()));
  std::string field;
  FUZZ_CHECK(ReadField(csv, field));
  FUZZ_CHECK(field == utf8);
  FUZZ_CHECK((csv != utf8) == (bytes.find_first_of(",\"\r\n") != std::string::npos));

  // Read as UTF-8 (/u), where the bytes are that: the same characters, none
  // that XML cannot hold left as it is.
  if (IsValidUtf8(bytes)) {
    std::u32string own;
    const char* end = bytes.data() + bytes.size();
    for (const char* at = bytes.data(); at < end;) {
      const Utf8Character character = ReadUtf8Character(at, end);
      own += character.code;
      at += character.size;
    }
    MakeWorkbookText(bytes, text, LabelEncoding::kUtf8);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(text.find("\xEF\xBF\xBE") == std::string::npos && text.find("\xEF\xBF\xBF") == std::string::npos);
    characters.clear();
    FUZZ_CHECK(ReadBack(Stored(text), characters));
    if (bytes.size() < kLongestCellText / 8) FUZZ_CHECK(characters == own);
    csv.assign(MostCsvLabelBytes(bytes.size(), LabelEncoding::kUtf8), '\0');
    csv.resize(static_cast<std::size_t>(PutCsvLabel(csv.data(), bytes, LabelEncoding::kUtf8) - csv.data()));
    field.clear();
    FUZZ_CHECK(ReadField(csv, field));
    FUZZ_CHECK(field == bytes);
  }
  return 0;
}
