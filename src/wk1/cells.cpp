#include "wk1/cells.h"

#include "run/options.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

constexpr std::uint16_t kOpcodeFormula = 0x0010;

// The opcode, the body length and the cell's format byte and address, which
// every cell record begins with.
void WriteCellHeader(Wk1Output& out, std::uint16_t opcode, std::uint16_t length,
                     std::uint8_t format, std::int16_t column, std::int16_t row) {
  putWord(opcode, out);
  putWord(length, out);
  putByte(format, out);
  putWord(static_cast<std::uint16_t>(column), out);
  putWord(static_cast<std::uint16_t>(row), out);
}

}  // namespace

void PutLabelRecord(Wk1Output& out, std::int16_t column, std::int16_t row, char prefix,
                    std::string_view text) {
  // The body: format, column, row, prefix, the text and its terminating 0.
  auto length = static_cast<std::uint16_t>(text.size() + 7);
  WriteCellHeader(out, kOpcodeLabel, length, kLabelFormat, column, row);
  putByte(static_cast<std::uint8_t>(prefix), out);
  for (char character : text) putByte(static_cast<std::uint8_t>(character), out);
  putByte(0, out);
}

void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t row,
                    std::int16_t column) {
  // The text up to the width; the caller has normally cut it already.
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  // Trailing blanks go; a text of blanks only keeps its first one.
  std::size_t length = text.size();
  while (length > 1 && text[length - 1] == ' ') --length;
  WriteLabelRecord(out, column, row, options.labelPrefix, text.substr(0, length));
}

void PutNumberRecord(Wk1Output& out, std::uint8_t format, std::int16_t column, std::int16_t row,
                     double value) {
  WriteCellHeader(out, kOpcodeNumber, 13, format, column, row);
  // The double's bits, least significant byte first, whatever the host's order.
  auto bits = std::bit_cast<std::uint64_t>(value);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) putByte(static_cast<std::uint8_t>(bits >> (8 * i)), out);
}

void WriteErrorCell(Wk1Output& out, std::int16_t row, std::int16_t column, std::uint8_t format) {
  WriteCellHeader(out, kOpcodeFormula, 17, format, column, row);
  // The stored value, positive infinity: six zero bytes, then F0 7F.
  putWord(0, out);
  putWord(0, out);
  putWord(0, out);
  putByte(0xF0, out);
  putByte(0x7F, out);
  // The formula code: the ERR function, then the end of the formula.
  putWord(2, out);
  putByte(0x20, out);
  putByte(0x03, out);
}
