#include "wk1/prologue.h"

#include "run/options.h"
#include "wk1/cells.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace {

constexpr std::uint16_t kOpcodeBof = 0x0000;
constexpr std::uint16_t kOpcodeEof = 0x0001;
constexpr std::uint16_t kOpcodeRange = 0x0006;
constexpr std::uint16_t kOpcodeColumnWidth = 0x0008;
constexpr std::uint16_t kOpcodeCellIndex = 0x0096;

constexpr std::uint16_t kRelease2Revision = 0x0406;
constexpr int kDateTimeWidth = 13;
constexpr int kMaxColumnWidth = 240;

// ---- The settings block, described as data ----

// One piece of a settings record's body.
enum class PieceKind : std::uint8_t {
  kEnd,          // no more pieces
  kEmptyRanges,  // `count` empty ranges: FF FF 00 00 FF FF 00 00 each
  kRepeat,       // `count` times the byte values[0]
  kBytes,        // the first `count` values, one byte each
  kWords,        // the first `count` values, one little-endian word each
};

struct BodyPiece {
  PieceKind kind = PieceKind::kEnd;
  std::uint16_t count = 0;
  std::uint16_t values[16] = {};
};

constexpr BodyPiece EmptyRanges(std::uint16_t count) { return {PieceKind::kEmptyRanges, count, {}}; }
constexpr BodyPiece Repeat(std::uint16_t count, std::uint8_t byte) {
  return {PieceKind::kRepeat, count, {byte}};
}
constexpr BodyPiece Zeros(std::uint16_t count) { return Repeat(count, 0x00); }

template <typename... Values>
constexpr BodyPiece Bytes(Values... values) {
  return {PieceKind::kBytes, sizeof...(values), {static_cast<std::uint16_t>(values)...}};
}

template <typename... Values>
constexpr BodyPiece Words(Values... values) {
  return {PieceKind::kWords, sizeof...(values), {static_cast<std::uint16_t>(values)...}};
}

struct SettingsRecord {
  std::uint16_t opcode;
  const char* name;  // the published name of the record type
  BodyPiece body[8];
};

// The worksheet settings every worksheet carries, in file order: automatic
// recalculation, one unsplit window on A1, no named ranges, no print setup
// beyond the defaults, and an empty graph.
// clang-format off
constexpr SettingsRecord kSettings[] = {
    {0x002F, "CALCCOUNT", {Bytes(0x01)}},  // one iteration
    {0x0002, "CALCMODE", {Bytes(0xFF)}},   // automatic recalculation
    {0x0003, "CALCORDER", {Bytes(0x00)}},  // natural order
    {0x0004, "SPLIT", {Bytes(0x00)}},      // window not split
    {0x0005, "SYNC", {Bytes(0xFF)}},       // split windows synchronised
    {0x0007, "WINDOW1",
     {Words(0, 0),          // cursor column and row
      Bytes(0x71, 0x00),    // global cell format: unprotected, general
      Words(9,              // global column width
            8, 20,          // columns and rows on screen
            0, 0,           // left column, top row
            0, 0, 0, 0,     // title columns and rows, left title column, top title row
            4, 4,           // border widths, columns and rows
            72,             // window width
            0)}},
    {0x0064, "HIDCOL", {Zeros(32)}},  // no hidden column
    {0x0018, "TABLE", {Bytes(0x00), EmptyRanges(3)}},
    {0x0019, "QRANGE", {EmptyRanges(3), Bytes(0x00)}},
    {0x001A, "PRANGE", {EmptyRanges(1)}},
    {0x0030, "UNFORMATTED", {Bytes(0x00)}},
    {0x001C, "FRANGE", {EmptyRanges(1)}},
    {0x001B, "SRANGE", {EmptyRanges(1)}},
    {0x001D, "KRANGE", {EmptyRanges(1), Bytes(0x00)}},
    {0x0023, "KRANGE2", {EmptyRanges(1), Bytes(0x00)}},
    {0x0067, "RRANGES", {EmptyRanges(3), Bytes(0x00)}},
    {0x0069, "MATRIXRANGES", {EmptyRanges(5)}},
    {0x0020, "HRANGE", {EmptyRanges(2)}},
    {0x0066, "PARSERANGES", {EmptyRanges(2)}},
    {0x0024, "PROTEC", {Bytes(0x00)}},  // global protection off
    {0x0025, "FOOTER", {Zeros(242)}},
    {0x0026, "HEADER", {Zeros(242)}},
    {0x0027, "SETUP", {Bytes(0x00), Repeat(39, ' ')}},
    {0x0028, "MARGINS", {Words(4, 76, 66, 0, 2)}},  // left, right, page length, top, bottom
    {0x0029, "LABELFMT", {Bytes('\'')}},            // labels left-aligned by default
    {0x002A, "TITLES", {EmptyRanges(2)}},
    {0x002D, "GRAPH",
     {EmptyRanges(13),     // the X range, the data ranges A to F and their label ranges
      Bytes(0x04),
      Zeros(2),
      Repeat(6, 0x03),
      Zeros(320),
      Bytes(0x71, 0x71),   // scale formats: general
      Bytes(0x01),
      Zeros(3)}},
};
// clang-format on

constexpr std::uint8_t kEmptyRange[8] = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

constexpr std::size_t PieceSize(const BodyPiece& piece) {
  switch (piece.kind) {
    case PieceKind::kEnd: return 0;
    case PieceKind::kEmptyRanges: return piece.count * sizeof kEmptyRange;
    case PieceKind::kRepeat:
    case PieceKind::kBytes: return piece.count;  // one byte for each count
    case PieceKind::kWords: return std::size_t{piece.count} * 2;
  }
  return 0;
}

constexpr std::size_t BodySize(const SettingsRecord& record) {
  std::size_t size = 0;
  for (const BodyPiece& piece : record.body) size += PieceSize(piece);
  return size;
}

constexpr std::size_t SettingsSize() {
  std::size_t size = 0;
  for (const SettingsRecord& record : kSettings) size += 4 + BodySize(record);
  return size;
}

constexpr std::size_t kSettingsSize = SettingsSize();
static_assert(std::size(kSettings) == 27);
static_assert(kSettingsSize == 1358);

// The settings records laid out as the bytes of the file.
constexpr std::array<std::uint8_t, kSettingsSize> SettingsBytes() {
  std::array<std::uint8_t, kSettingsSize> bytes{};
  std::size_t at = 0;
  auto word = [&](std::uint16_t value) {
    bytes[at++] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at++] = static_cast<std::uint8_t>(value >> 8);
  };
  for (const SettingsRecord& record : kSettings) {
    word(record.opcode);
    word(static_cast<std::uint16_t>(BodySize(record)));
    for (const BodyPiece& piece : record.body) {
      switch (piece.kind) {
        case PieceKind::kEnd: break;
        case PieceKind::kEmptyRanges:
          for (int i = 0; i < piece.count; ++i)
            for (std::uint8_t byte : kEmptyRange) bytes[at++] = byte;
          break;
        case PieceKind::kRepeat:
          for (int i = 0; i < piece.count; ++i) bytes[at++] = static_cast<std::uint8_t>(piece.values[0]);
          break;
        case PieceKind::kBytes:
          for (int i = 0; i < piece.count; ++i) bytes[at++] = static_cast<std::uint8_t>(piece.values[i]);
          break;
        case PieceKind::kWords:
          for (int i = 0; i < piece.count; ++i) word(piece.values[i]);
          break;
      }
    }
  }
  return bytes;
}

constexpr std::array<std::uint8_t, kSettingsSize> kSettingsBytes = SettingsBytes();

bool IsDateOrTime(char kind) {
  return kind == 'd' || kind == 'D' || kind == 't' || kind == 'T';
}

std::size_t LabelLength(const FieldSpec& field) {
  const char* end = std::find(field.label, field.label + sizeof field.label, '\0');
  return static_cast<std::size_t>(end - field.label);
}

template <typename Cells>
void WriteTitleRowTo(Cells& out, const FieldSpec* fields, const FileTotals& totals) {
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    if (!field.include) continue;
    std::size_t length = LabelLength(field);
    WriteLabelCell(out, std::string_view(field.label, length), static_cast<std::int16_t>(length),
                   CellAddress{field.column, 0}, options.labelPrefix);
  }
}

}  // namespace

int ColumnWidth(const FieldSpec& field) {
  // Wide enough for the contents and for the heading, whether or not the
  // heading row is written, but never wider than 1-2-3 allows.
  int base = IsDateOrTime(field.descriptor[0]) ? kDateTimeWidth : field.length + 2;
  int labelWidth = static_cast<int>(LabelLength(field)) + 2;
  int width = base > labelWidth ? base : labelWidth;
  return width > kMaxColumnWidth ? kMaxColumnWidth : width;
}

std::size_t TitleRowBytes(const FieldSpec* fields, const FileTotals& totals) {
  std::size_t bytes = 0;
  for (int i = 0; i < totals.fieldCount; ++i) {
    if (fields[i].include) bytes += LabelRecordSize(LabelLength(fields[i]));
  }
  return bytes;
}

void WriteBof(Wk1Output& out) {
  PutWord(out, kOpcodeBof);
  PutWord(out, 2);
  PutWord(out, kRelease2Revision);
}

void WriteRange(Wk1Output& out, std::int16_t rows, std::int16_t columns) {
  PutWord(out, kOpcodeRange);
  PutWord(out, 8);
  PutWord(out, 0);  // start column
  PutWord(out, 0);  // start row
  // With no rows at all the end row wraps to 0xFFFF, as 1-2-3 expects.
  PutWord(out, static_cast<std::uint16_t>(columns - 1));
  PutWord(out, static_cast<std::uint16_t>(rows - 1));
}

void WriteCellIndex(Wk1Output& out, std::int16_t rows, std::int16_t columns) {
  PutWord(out, kOpcodeCellIndex);
  PutWord(out, static_cast<std::uint16_t>(columns * 6));
  for (int column = 0; column < columns; ++column) {
    PutWord(out, static_cast<std::uint16_t>(column));
    PutWord(out, 0);  // first row
    PutWord(out, static_cast<std::uint16_t>(rows - 1));
  }
}

void WriteColumnWidths(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals) {
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    if (!field.include) continue;
    PutWord(out, kOpcodeColumnWidth);
    PutWord(out, 3);
    PutWord(out, static_cast<std::uint16_t>(field.column));
    PutByte(out, static_cast<std::uint8_t>(ColumnWidth(field)));
  }
}

void WriteSettingsBlock(Wk1Output& out) {
  for (std::uint8_t byte : kSettingsBytes) PutByte(out, byte);
}

void WriteTitleRow(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals) {
  WriteTitleRowTo(out, fields, totals);
}

void WriteTitleRow(CellBuffer& cells, const FieldSpec* fields, const FileTotals& totals) {
  WriteTitleRowTo(cells, fields, totals);
}

void WriteEof(Wk1Output& out) {
  PutWord(out, kOpcodeEof);
  PutWord(out, 0);
}
