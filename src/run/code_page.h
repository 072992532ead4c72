#pragma once
// Code page 850, the letters of the bytes from 128 up in a data file: what
// the WK1 readers assume for a label, and so what the outputs that hold
// Unicode (the workbook and the comma-separated text) write for them, so that
// every kind shows the same letters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the bytes of a label are read: as code page 850 (the default), or as
// UTF-8 (the input read with /u, whose labels the conversion has checked).
enum class LabelEncoding : std::uint8_t {
  kCodePage850,
  kUtf8,
};

// The Unicode character of a byte read as code page 850; a byte below 128
// is itself.
char32_t CodePage850Character(unsigned char byte);

// Appends the bytes, read as code page 850, to `out` as UTF-8.
void AppendCodePage850AsUtf8(std::string& out, std::string_view bytes);

// The most bytes of UTF-8 a byte of code page 850 becomes.
inline constexpr std::size_t kMostUtf8BytesOfCodePage850 = 3;

// Writes the bytes, read as code page 850, at `at` as UTF-8 (at most
// kMostUtf8BytesOfCodePage850 for each byte); returns the end.
char* PutCodePage850AsUtf8(char* at, std::string_view bytes);

// The byte of code page 850 that stands for the character: true and
// `byte` set, or false when code page 850 has none.
bool CodePage850Byte(char32_t character, unsigned char& byte);

// Writes the well-formed UTF-8 text at `at` as code page 850, a byte a
// character; a character that code page 850 lacks becomes ?, and is
// counted in `unmapped`. Returns the end.
char* PutUtf8AsCodePage850(char* at, std::string_view text, std::int64_t& unmapped);
