#include "convert/label_number.h"

#include "convert/cell_faults.h"
#include "convert/number_reader.h"
#include "platform/memory.h"
#include "run/options.h"
#include "wk1/cells.h"

#include <algorithm>
#include <cstring>

namespace {

// The text up to the width; the caller has normally cut it already.
std::string_view UpToWidth(std::string_view text, std::int16_t width) {
  return text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
}

// The number cell's format byte: protected, the run's number format and the
// field's decimal places.
std::uint8_t NumberFormatByte(std::int16_t decimals) {
  return static_cast<std::uint8_t>(0x80 | options.numberFormat | (decimals & 0x0F));
}

// Writes the value read from a number field. Without a full stop in the text
// the decimal places are implied: one division by ten per place, each
// quotient rounded before the next (not the same as one division by a power
// of ten).
template <typename Cells>
inline void WriteNumberValue(Cells& out, std::uint8_t format, double value, bool hasPoint, std::int16_t decimals,
                             CellAddress cell) {
  if (!hasPoint) {
    for (std::int16_t place = 0; place < decimals; ++place) value /= 10.0;
  }
  WriteNumberRecord(out, cell, format, value);
}

// Reads the text with the general reader, from the working copy: blank,
// a number that takes the whole text, or anything else, which is invalid.
[[gnu::cold, gnu::noinline]] PlainReading ReadCopiedNumber(char* copy, std::string_view text, double& value,
                                                           bool& hasPoint) {
  const std::size_t length = text.size();
  std::memcpy(copy, text.data(), length);
  copy[length] = '\0';
  if (IsBlankField(std::string_view(copy, length))) return PlainReading::kBlank;
  hasPoint = std::find(copy, copy + length, '.') != copy + length;
  if (ReadDecimalNumber(copy, length, value) != length) return PlainReading::kOther;
  return PlainReading::kNumber;
}

template <typename Cells>
void WriteNumberCellTo(Cells& out, std::string_view text, std::int16_t width, std::int16_t decimals, CellAddress cell, FieldPlace place) {
  const std::uint8_t format = NumberFormatByte(decimals);
  const std::size_t capacity = static_cast<std::size_t>(std::max<std::int16_t>(width, 0));
  char* copy = static_cast<char*>(AllocateMemory(capacity + 1));
  if (copy == nullptr) {
    FailCellMemory(out);
    return;
  }
  text = UpToWidth(text, width);
  double value = 0;
  bool hasPoint = false;
  // The common forms are read straight from the field's text; the working
  // copy serves the general reader, which takes every other text.
  PlainReading reading = ReadPlainDecimal(text.data(), text.size(), value, hasPoint);
  if (reading == PlainReading::kOther) reading = ReadCopiedNumber(copy, text, value, hasPoint);
  ReleaseMemory(copy);
  switch (reading) {
    case PlainReading::kBlank: return;
    case PlainReading::kNumber: WriteNumberValue(out, format, value, hasPoint, decimals, cell); return;
    case PlainReading::kOther: RejectField(out, "\nInvalid number in field ", format, cell, place); return;
  }
}

}  // namespace

bool IsBlankField(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void WriteNumberCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place) {
  WriteNumberCellTo(out, text, width, decimals, cell, place);
}

void WriteNumberCell(CellBuffer& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place) {
  WriteNumberCellTo(out, text, width, decimals, cell, place);
}
