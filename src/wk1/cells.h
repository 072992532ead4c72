#pragma once
// The cell records of the worksheet: how a LABEL, a NUMBER and the error
// FORMULA are laid out, each by one encoder, and the writers that put them
// into the worksheet stream or into a block's cell buffer; also the label
// cell that the heading row and the label fields share. What goes into the
// other cells is decided by the converters.

#include "wk1/output.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr std::uint16_t kOpcodeNumber = 0x000E;
inline constexpr std::uint16_t kOpcodeLabel = 0x000F;
inline constexpr std::uint16_t kOpcodeFormula = 0x0010;
inline constexpr std::uint8_t kLabelFormat = 0xFF;  // protected, special, default

// Where a cell is: its worksheet column and row, both counted from 0.
struct CellAddress {
  std::int16_t column = 0;
  std::int16_t row = 0;
};

// The sizes of the records, frame included.
constexpr std::size_t LabelRecordSize(std::size_t textSize) {
  return textSize + 11;
}
inline constexpr std::size_t kNumberRecordSize = 17;
inline constexpr std::size_t kErrorRecordSize = 21;

// ---- The encoders: each lays one record out at `at`, which has room ----

// Stores `value` at `at`, least significant byte first.
inline void StoreLittleEndian(Octet* at, std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) at[i] = static_cast<Octet>(value >> (8 * i));
  }
}

// The frame and address every cell record begins with (opcode, body length,
// format byte, column and row): nine bytes, the first eight stored as one
// little-endian word.
inline void EncodeCellHead(Octet* at, std::uint16_t opcode, std::uint16_t length, std::uint8_t format,
                           CellAddress cell) {
  StoreLittleEndian(at, std::uint64_t{opcode} | std::uint64_t{length} << 16 | std::uint64_t{format} << 32 |
                            std::uint64_t{static_cast<std::uint16_t>(cell.column)} << 40 |
                            std::uint64_t{static_cast<std::uint8_t>(cell.row)} << 56);
  at[8] = static_cast<Octet>(static_cast<std::uint16_t>(cell.row) >> 8);
}

// LABEL before its text: the frame, format byte 0xFF, the address and the
// prefix character.
inline constexpr std::size_t kLabelHeadSize = 10;
inline void EncodeLabelHead(Octet* at, CellAddress cell, char prefix, std::size_t textSize) {
  // The body: format, column, row, prefix, the text and its terminating 0.
  EncodeCellHead(at, kOpcodeLabel, static_cast<std::uint16_t>(textSize + 7), kLabelFormat, cell);
  at[9] = static_cast<Octet>(prefix);
}

// LABEL: the prefix character, then the text, then a 0 byte.
inline void EncodeLabelRecord(Octet* at, CellAddress cell, char prefix, std::string_view text) {
  EncodeLabelHead(at, cell, prefix, text.size());
  std::memcpy(at + kLabelHeadSize, text.data(), text.size());
  at[kLabelHeadSize + text.size()] = Octet{0};
}

// NUMBER: the format byte and the value as an IEEE 754 double.
inline void EncodeNumberRecord(Octet* at, CellAddress cell, std::uint8_t format, double value) {
  EncodeCellHead(at, kOpcodeNumber, 13, format, cell);
  StoreLittleEndian(at + 9, std::bit_cast<std::uint64_t>(value));
}

// FORMULA holding the error function, shown as ERR; `format` is the format
// byte the cell would have carried had its data been valid. The stored
// value is positive infinity (six zero bytes, then F0 7F); the formula code
// is the ERR function, then the end of the formula.
inline void EncodeErrorRecord(Octet* at, CellAddress cell, std::uint8_t format) {
  EncodeCellHead(at, kOpcodeFormula, 17, format, cell);
  StoreLittleEndian(at + 9, 0x7FF0000000000000u);
  constexpr Octet kFormula[] = {Octet{0x02}, Octet{0x00}, Octet{0x20}, Octet{0x03}};
  std::memcpy(at + 17, kFormula, sizeof kFormula);
}

// ---- Reading a record back ----

// A cell record as the encoders above lay it out: what the kinds of output
// other than WK1 take from the conversion, which makes every cell a record.
struct CellRecord {
  std::uint16_t opcode = 0;  // kOpcodeLabel, kOpcodeNumber, or kOpcodeFormula for the error cell
  std::uint8_t format = 0;   // the format byte
  CellAddress cell;
  char prefix = '\'';     // of a label: its alignment
  std::string_view text;  // of a label: its characters, without the 0 after them
  double value = 0;       // of a number
};

// The eight bytes at `at` as a little-endian word.
inline std::uint64_t LoadLittleEndian(const Octet* at) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) value |= std::uint64_t{static_cast<std::uint8_t>(at[i])} << (8 * i);
  }
  return value;
}

// Reads the record that starts at `at` into `record` and returns its size,
// frame included. The text of a label stays where it is.
inline std::size_t ReadCellRecord(const Octet* at, CellRecord& record) {
  const std::uint64_t head = LoadLittleEndian(at);
  const auto length = static_cast<std::uint16_t>(head >> 16);
  record.opcode = static_cast<std::uint16_t>(head);
  record.format = static_cast<std::uint8_t>(head >> 32);
  record.cell.column = static_cast<std::int16_t>(static_cast<std::uint16_t>(head >> 40));
  record.cell.row = static_cast<std::int16_t>(static_cast<std::uint16_t>(head >> 56 | std::uint16_t{static_cast<std::uint8_t>(at[8])} << 8));
  if (record.opcode == kOpcodeLabel) {
    record.prefix = static_cast<char>(at[9]);
    record.text = std::string_view(reinterpret_cast<const char*>(at + kLabelHeadSize), length - 7u);
  } else if (record.opcode == kOpcodeNumber) {
    record.value = std::bit_cast<double>(LoadLittleEndian(at + 9));
  }
  return std::size_t{length} + 4;
}

// ---- The writers ----

// A record that would fill the worksheet's buffer goes out through
// PutBytes, so that the transfers, and the write whose failure test notices
// a failed one, are exactly those of a stream written one byte at a time.
[[gnu::cold, gnu::noinline]] void PutLabelRecord(Wk1Output& out, CellAddress cell, char prefix, std::string_view text);
[[gnu::cold, gnu::noinline]] void PutNumberRecord(Wk1Output& out, CellAddress cell, std::uint8_t format, double value);
[[gnu::cold, gnu::noinline]] void PutErrorRecord(Wk1Output& out, CellAddress cell, std::uint8_t format);

// Where the buffer has room, a record goes in as a whole, with multi-byte
// stores.
inline void WriteLabelRecord(Wk1Output& out, CellAddress cell, char prefix, std::string_view text) {
  const std::size_t size = LabelRecordSize(text.size());
  Octet* at = RecordRoom(out, size);
  if (at == nullptr) [[unlikely]] {
    PutLabelRecord(out, cell, prefix, text);
    return;
  }
  EncodeLabelRecord(at, cell, prefix, text);
  out.used += size;
}

inline void WriteNumberRecord(Wk1Output& out, CellAddress cell, std::uint8_t format, double value) {
  Octet* at = RecordRoom(out, kNumberRecordSize);
  if (at == nullptr) [[unlikely]] {
    PutNumberRecord(out, cell, format, value);
    return;
  }
  EncodeNumberRecord(at, cell, format, value);
  out.used += kNumberRecordSize;
}

inline void WriteErrorRecord(Wk1Output& out, CellAddress cell, std::uint8_t format) {
  Octet* at = RecordRoom(out, kErrorRecordSize);
  if (at == nullptr) [[unlikely]] {
    PutErrorRecord(out, cell, format);
    return;
  }
  EncodeErrorRecord(at, cell, format);
  out.used += kErrorRecordSize;
}

// A cell buffer always has room: its owner sized it.
inline void WriteLabelRecord(CellBuffer& cells, CellAddress cell, char prefix, std::string_view text) {
  EncodeLabelRecord(cells.bytes + cells.used, cell, prefix, text);
  cells.used += LabelRecordSize(text.size());
}

inline void WriteNumberRecord(CellBuffer& cells, CellAddress cell, std::uint8_t format, double value) {
  EncodeNumberRecord(cells.bytes + cells.used, cell, format, value);
  cells.used += kNumberRecordSize;
}

inline void WriteErrorRecord(CellBuffer& cells, CellAddress cell, std::uint8_t format) {
  EncodeErrorRecord(cells.bytes + cells.used, cell, format);
  cells.used += kErrorRecordSize;
}

// The text of a label cell: cut to the width, trailing blanks removed (a
// text of only blanks keeps its first one).
inline std::string_view LabelText(std::string_view text, std::int16_t width) {
  // The text up to the width; the caller has normally cut it already.
  text = text.substr(0, static_cast<std::size_t>(width < 0 ? 0 : width));
  std::size_t length = text.size();
  while (length > 1 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

// Writes the text as a LABEL cell of LabelText with the prefix (' left,
// ^ centred, " right).
void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, CellAddress cell, char prefix);
void WriteLabelCell(CellBuffer& cells, std::string_view text, std::int16_t width, CellAddress cell, char prefix);
