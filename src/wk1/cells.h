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

// The eight characters at `at` as a word, the first in the lowest byte.
inline std::uint64_t LoadLittleEndian(const char* at) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) value |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  }
  return value;
}

// The first eight bytes of a cell record but the row's (opcode, body
// length, format byte, column) as a word, the first byte lowest: what the
// cells of one field share on every line.
constexpr std::uint64_t CellHeadWord(std::uint16_t opcode, std::uint16_t length, std::uint8_t format,
                                     std::int16_t column) {
  return std::uint64_t{opcode} | std::uint64_t{length} << 16 | std::uint64_t{format} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(column)} << 40;
}

// The head words of the records: LABEL of a text of `textSize` characters
// (its body holds the format, the address, the prefix, the text and a 0),
// NUMBER and the error FORMULA with their format byte.
constexpr std::uint64_t LabelHeadWord(std::size_t textSize, std::int16_t column) {
  return CellHeadWord(kOpcodeLabel, static_cast<std::uint16_t>(textSize + 7), kLabelFormat, column);
}
constexpr std::uint64_t NumberHeadWord(std::uint8_t format, std::int16_t column) {
  return CellHeadWord(kOpcodeNumber, 13, format, column);
}
constexpr std::uint64_t ErrorHeadWord(std::uint8_t format, std::int16_t column) {
  return CellHeadWord(kOpcodeFormula, 17, format, column);
}

// The frame and address every cell record begins with: nine bytes, the
// head word with the low byte of the row in its top byte, then the row's
// high byte.
inline void EncodeCellHead(Octet* at, std::uint64_t head, std::int16_t row) {
  StoreLittleEndian(at, head | std::uint64_t{static_cast<std::uint8_t>(row)} << 56);
  at[8] = static_cast<Octet>(static_cast<std::uint16_t>(row) >> 8);
}

// LABEL before its text: the frame, format byte 0xFF, the address and the
// prefix character.
inline constexpr std::size_t kLabelHeadSize = 10;
inline void EncodeLabelHead(Octet* at, CellAddress cell, char prefix, std::size_t textSize) {
  EncodeCellHead(at, LabelHeadWord(textSize, cell.column), cell.row);
  at[9] = static_cast<Octet>(prefix);
}

// LABEL: the prefix character, then the text, then a 0 byte.
inline void EncodeLabelRecord(Octet* at, CellAddress cell, char prefix, std::string_view text) {
  EncodeLabelHead(at, cell, prefix, text.size());
  std::memcpy(at + kLabelHeadSize, text.data(), text.size());
  at[kLabelHeadSize + text.size()] = Octet{0};
}

// NUMBER: the format byte and the value as an IEEE 754 double; `head` is
// NumberHeadWord of the format and the column.
inline void EncodeNumberRecord(Octet* at, std::uint64_t head, std::int16_t row, double value) {
  EncodeCellHead(at, head, row);
  StoreLittleEndian(at + 9, std::bit_cast<std::uint64_t>(value));
}
inline void EncodeNumberRecord(Octet* at, CellAddress cell, std::uint8_t format, double value) {
  EncodeNumberRecord(at, NumberHeadWord(format, cell.column), cell.row, value);
}

// FORMULA holding the error function, shown as ERR; `format` is the format
// byte the cell would have carried had its data been valid. The stored
// value is positive infinity (six zero bytes, then F0 7F); the formula code
// is the ERR function, then the end of the formula.
inline void EncodeErrorRecord(Octet* at, CellAddress cell, std::uint8_t format) {
  EncodeCellHead(at, ErrorHeadWord(format, cell.column), cell.row);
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

// The address and the format byte a head word and a row stand for.
constexpr CellAddress AddressOf(std::uint64_t head, std::int16_t row) {
  return CellAddress{static_cast<std::int16_t>(head >> 40), row};
}
constexpr std::uint8_t FormatOf(std::uint64_t head) {
  return static_cast<std::uint8_t>(head >> 32);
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

inline void WriteNumberRecord(Wk1Output& out, std::uint64_t head, std::int16_t row, double value) {
  Octet* at = RecordRoom(out, kNumberRecordSize);
  if (at == nullptr) [[unlikely]] {
    PutNumberRecord(out, AddressOf(head, row), FormatOf(head), value);
    return;
  }
  EncodeNumberRecord(at, head, row, value);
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

inline void WriteNumberRecord(CellBuffer& cells, std::uint64_t head, std::int16_t row, double value) {
  EncodeNumberRecord(cells.bytes + cells.used, head, row, value);
  cells.used += kNumberRecordSize;
}

inline void WriteErrorRecord(CellBuffer& cells, CellAddress cell, std::uint8_t format) {
  EncodeErrorRecord(cells.bytes + cells.used, cell, format);
  cells.used += kErrorRecordSize;
}

// ---- The cells of a field that lies wholly within its line ----
//
// The walk of a line keeps the end of the cells it has laid out in a
// cursor of its own (`at`, in the cell buffer) rather than in the buffer,
// whose count of bytes used it brings up to date at the end of the line:
// the writers below lay their records out at the cursor and return it past
// them. A label is read and copied eight characters at a time: its owner
// gives the text room to be read fifteen characters past its end, and a
// cell buffer room to be written sixteen bytes past its capacity.

inline constexpr std::size_t kTextReadSlack = 15;
inline constexpr std::size_t kCellBufferSlack = 16;

// The high bit of every byte of `word` that is not a blank.
inline std::uint64_t NonBlankBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t other = word ^ 0x2020202020202020;
  return (((other & kLow) + kLow) | other) & ~kLow;
}

// The last byte (0 to 7) of the word whose high bit `highBits` holds.
inline std::size_t LastMarkedByte(std::uint64_t highBits) {
  return (63 - static_cast<std::size_t>(std::countl_zero(highBits))) >> 3;
}

// The length of LabelText(text, width) for a text of `width` characters (at
// least one): trailing blanks removed, a text of only blanks keeping its
// first one.
inline std::size_t WholeLabelLength(const char* text, std::size_t width) {
  std::size_t end = width;
  for (; end > 8; end -= 8) {
    if (const std::uint64_t kept = NonBlankBytes(LoadLittleEndian(text + end - 8))) {
      return end - 7 + LastMarkedByte(kept);
    }
  }
  // The first `end` characters (1 to 8); those after them count as blanks.
  const std::uint64_t kept = NonBlankBytes(LoadLittleEndian(text)) & (~std::uint64_t{0} >> (64 - 8 * end));
  return kept ? LastMarkedByte(kept) + 1 : 1;
}

// Lays out what WriteLabelCell writes for the whole text of `width`
// characters at `at`; `head` is LabelHeadWord(0, column).
inline Octet* WriteWholeLabelCell(Octet* at, const char* text, std::size_t width, std::uint64_t head,
                                  std::int16_t row, char prefix) {
  const std::size_t length = WholeLabelLength(text, width);
  EncodeCellHead(at, head + (std::uint64_t{length} << 16), row);
  at[9] = static_cast<Octet>(prefix);
  std::memcpy(at + kLabelHeadSize, text, 16);
  for (std::size_t copied = 16; copied < length; copied += 16) std::memcpy(at + kLabelHeadSize + copied, text + copied, 16);
  at[kLabelHeadSize + length] = Octet{0};
  return at + LabelRecordSize(length);
}

// The same for a text of 1 to 16 characters; `firstKept` holds 0xFF in
// each byte of its first word that is its own and lies before its last
// eight (of a text of up to eight characters: each of its bytes), and
// `lastWord` is the text's end less eight (for a text of more than eight).
inline Octet* WriteShortLabelCell(Octet* at, const char* text, const char* lastWord, std::size_t width,
                                  std::uint64_t firstKept, std::uint64_t head, std::int16_t row, char prefix) {
  std::size_t length = 0;
  std::uint64_t kept = 0;
  if (width > 8) kept = NonBlankBytes(LoadLittleEndian(lastWord));
  if (kept != 0) {
    length = width - 7 + LastMarkedByte(kept);
  } else {
    kept = NonBlankBytes(LoadLittleEndian(text)) & firstKept;
    length = kept ? LastMarkedByte(kept) + 1 : 1;
  }
  EncodeCellHead(at, head + (std::uint64_t{length} << 16), row);
  at[9] = static_cast<Octet>(prefix);
  std::memcpy(at + kLabelHeadSize, text, 16);
  at[kLabelHeadSize + length] = Octet{0};
  return at + LabelRecordSize(length);
}

// Lays out a NUMBER record at `at`.
inline Octet* WriteNumberRecordAt(Octet* at, std::uint64_t head, std::int16_t row, double value) {
  EncodeNumberRecord(at, head, row, value);
  return at + kNumberRecordSize;
}

// Calls `write` with the cell buffer's count of bytes used brought up to
// the cursor `at`, for what is not laid out at the cursor (a noted fault,
// an error cell), and returns the cursor past what it wrote.
template <typename Write>
inline Octet* WriteAtCursor(CellBuffer& cells, Octet* at, Write write) {
  cells.used = static_cast<std::size_t>(at - cells.bytes);
  write();
  return cells.bytes + cells.used;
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
