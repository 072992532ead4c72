#pragma once
// The cell records of the worksheet: how a LABEL, a NUMBER and the error
// FORMULA are laid out, and the label cell that the heading row and the label
// fields share. What goes into the other cells is decided by the converters.

#include "wk1/output.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr std::uint16_t kOpcodeNumber = 0x000E;
inline constexpr std::uint16_t kOpcodeLabel = 0x000F;
inline constexpr std::uint8_t kLabelFormat = 0xFF;  // protected, special, default

// Writes the text, cut to the width, as a LABEL cell with the run's label
// prefix, trailing blanks removed (a text of only blanks keeps its first one).
void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t row,
                    std::int16_t column);

// The records field by field through putWord and putByte: the path of a
// record that fills the buffer.
[[gnu::cold, gnu::noinline]] void PutLabelRecord(Wk1Output& out, std::int16_t column, std::int16_t row,
                                                 char prefix, std::string_view text);
[[gnu::cold, gnu::noinline]] void PutNumberRecord(Wk1Output& out, std::uint8_t format, std::int16_t column,
                                                  std::int16_t row, double value);

// Stores `value` at `at`, least significant byte first.
inline void StoreLittleEndian(Octet* at, std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) at[i] = static_cast<Octet>(value >> (8 * i));
  }
}

// The first eight bytes of a cell record (opcode, body length, format byte,
// column and the low byte of the row) as one little-endian word; the high
// byte of the row follows.
inline std::uint64_t CellHead(std::uint16_t opcode, std::uint16_t length, std::uint8_t format,
                              std::int16_t column, std::int16_t row) {
  return std::uint64_t{opcode} | std::uint64_t{length} << 16 | std::uint64_t{format} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(column)} << 40 |
         std::uint64_t{static_cast<std::uint8_t>(row)} << 56;
}

inline Octet RowHighByte(std::int16_t row) {
  return static_cast<Octet>(static_cast<std::uint16_t>(row) >> 8);
}

// LABEL: the prefix character, then the text, then a 0 byte; format byte 0xFF.
// Where the buffer has room, the record goes in as a whole.
inline void WriteLabelRecord(Wk1Output& out, std::int16_t column, std::int16_t row, char prefix,
                             std::string_view text) {
  const std::size_t size = text.size() + 11;
  Octet* at = RecordRoom(out, size);
  if (at == nullptr) [[unlikely]] {
    PutLabelRecord(out, column, row, prefix, text);
    return;
  }
  // The body: format, column, row, prefix, the text and its terminating 0.
  const auto length = static_cast<std::uint16_t>(text.size() + 7);
  StoreLittleEndian(at, CellHead(kOpcodeLabel, length, kLabelFormat, column, row));
  at[8] = RowHighByte(row);
  at[9] = static_cast<Octet>(prefix);
  std::memcpy(at + 10, text.data(), text.size());
  at[size - 1] = Octet{0};
  out.used += size;
}

// NUMBER: the format byte and the value as an IEEE 754 double. Where the
// buffer has room, the record goes in as a whole.
inline void WriteNumberRecord(Wk1Output& out, std::uint8_t format, std::int16_t column,
                              std::int16_t row, double value) {
  constexpr std::size_t kSize = 17;
  Octet* at = RecordRoom(out, kSize);
  if (at == nullptr) [[unlikely]] {
    PutNumberRecord(out, format, column, row, value);
    return;
  }
  StoreLittleEndian(at, CellHead(kOpcodeNumber, 13, format, column, row));
  at[8] = RowHighByte(row);
  StoreLittleEndian(at + 9, std::bit_cast<std::uint64_t>(value));
  out.used += kSize;
}

// FORMULA holding the error function, shown as ERR; `format` is the format
// byte the cell would have carried had its data been valid.
void WriteErrorCell(Wk1Output& out, std::int16_t row, std::int16_t column, std::uint8_t format);
