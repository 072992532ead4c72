#pragma once
// Code page 850, the letters of the bytes from 128 up in a data file: what
// the WK1 readers assume for a label, and so what the outputs that hold
// Unicode (the workbook and the comma-separated text) write for them, so that
// every kind shows the same letters.

#include <string>
#include <string_view>

// The Unicode character of a byte read as code page 850; a byte below 128
// is itself.
char32_t CodePage850Character(unsigned char byte);

// Appends the bytes, read as code page 850, to `out` as UTF-8.
void AppendCodePage850AsUtf8(std::string& out, std::string_view bytes);
