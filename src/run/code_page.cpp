/*
 * Translates both ways between bytes of code page 850 and Unicode, passing everything below 0x80
 * through unchanged. One table of 128 characters is the source of it all: at compile time it is
 * turned into ready UTF-8 forms for the way out and into a list sorted by character for the way
 * back. Bytes index the forms directly, while UTF-8 text is decoded a character at a time and each
 * character is searched for in the sorted list. The tables are constant, so the calls share no
 * state that changes.
 */
#include "run/code_page.h"

#include "run/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// The characters of the bytes 0x80 to 0xFF.
// clang-format off
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// clang-format on

// The UTF-8 form of each character of the upper half, made once from the
// table: two or three bytes, every one of them below U+FFFF.
struct Utf8Form {
  char bytes[3];
  // 2 or 3; with 2 the last of `bytes` is a filler 0 that is not to be written.
  std::uint8_t size;
};

constexpr std::array<Utf8Form, 128> MakeUtf8Forms() {
  std::array<Utf8Form, 128> forms{};
  for (std::size_t i = 0; i < 128; ++i) {
    const char32_t c = kUpperHalf[i];
    // Two bytes carry 5 and 6 bits, so 0x00E9 gives 0xC3 0xA9; three carry 4, 6 and 6, so 0x2591
    // gives 0xE2 0x96 0x91. The table has nothing below 0x80, so no one-byte form is needed.
    if (c < 0x800) {
      forms[i] = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    } else {
      forms[i] = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (c & 0x3F))},
                  3};
    }
  }
  return forms;
}

constexpr std::array<Utf8Form, 128> kUtf8Forms = MakeUtf8Forms();

// The bytes of the upper half by their characters, in the order of the
// characters, for the way back.
struct ByteOf {
  char16_t character;
  unsigned char byte;
};

constexpr std::array<ByteOf, 128> MakeBytesByCharacter() {
  std::array<ByteOf, 128> table{};
  for (std::size_t i = 0; i < 128; ++i) table[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
  // Sorted by insertion: a table of 128, made once at compile time.
  for (std::size_t i = 1; i < table.size(); ++i) {
    // Whole entries are swapped, so that each byte stays with its character.
    for (std::size_t j = i; j > 0 && table[j - 1].character > table[j].character; --j) {
      const ByteOf swapped = table[j - 1];
      table[j - 1] = table[j];
      table[j] = swapped;
    }
  }
  return table;
}

constexpr std::array<ByteOf, 128> kBytesByCharacter = MakeBytesByCharacter();

}  // namespace

// `byte` is left as it was when the result is false; PutUtf8AsCodePage850 relies on that.
bool CodePage850Byte(char32_t character, unsigned char& byte) {
  if (character < 0x80) {
    byte = static_cast<unsigned char>(character);
    return true;
  }
  std::size_t low = 0;
  std::size_t high = kBytesByCharacter.size();
  // Entries before `low` are smaller than the character, those from `high` on are not, so the
  // search ends on the first entry not smaller.
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (kBytesByCharacter[middle].character < character) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // A character above the last entry, 0x25A0, leaves `low` at the size, which must be ruled out
  // before the entry is read. 0x20AC ends on 0x2500 instead and fails the comparison.
  if (low == kBytesByCharacter.size() || kBytesByCharacter[low].character != character) return false;
  byte = kBytesByCharacter[low].byte;
  return true;
}

char* PutCodePage850AsUtf8(char* at, std::string_view bytes) {
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up is negative and would pass the test below without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      *at++ = c;
      continue;
    }
    const Utf8Form& form = kUtf8Forms[byte - 0x80];
    for (std::uint8_t i = 0; i < form.size; ++i) *at++ = form.bytes[i];
  }
  return at;
}

char32_t CodePage850Character(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kUpperHalf[byte - 0x80]};
}

void AppendCodePage850AsUtf8(std::string& out, std::string_view bytes) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) continue;
    // `start` is the first byte not yet appended, so a run below 0x80 goes out in one piece: for
    // 61 82 62 (hex) this appends 61, then the form C3 A9, and the 62 is left for the append after
    // the loop.
    out.append(bytes.data() + start, i - start);
    const Utf8Form& form = kUtf8Forms[byte - 0x80];
    out.append(form.bytes, form.size);
    start = i + 1;
  }
  out.append(bytes.data() + start, bytes.size() - start);
}

char* PutUtf8AsCodePage850(char* at, std::string_view text, std::int64_t& unmapped) {
  const char* end = text.data() + text.size();
  for (const char* from = text.data(); from < end;) {
    const Utf8Character character = ReadUtf8Character(from, end);
    from += character.size;
    // Stays in place when the lookup fails, and is then what gets written.
    unsigned char byte = '?';
    if (!CodePage850Byte(character.code, byte)) ++unmapped;
    *at++ = static_cast<char>(byte);
  }
  return at;
}
