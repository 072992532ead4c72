#include "convert/label_number.h"

#include "convert/number_reader.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/report.h"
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

[[noreturn]] void FailNumberMemory(Wk1Output& out) {
  if (options.verbose) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  }
  AbortOutput(out);
  ExitProcess(kExitNoMemory);
}

}  // namespace

bool IsBlankField(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void WriteNumberCell(Wk1Output& out, std::string_view text, std::int16_t width,
                     std::int16_t decimals, std::int16_t row, std::int16_t column) {
  const std::uint8_t format = NumberFormatByte(decimals);
  const std::size_t capacity = static_cast<std::size_t>(std::max<std::int16_t>(width, 0));
  char* copy = static_cast<char*>(AllocateMemory(capacity + 1));
  if (copy == nullptr) FailNumberMemory(out);
  text = UpToWidth(text, width);
  const std::size_t length = text.size();
  std::memcpy(copy, text.data(), length);
  copy[length] = '\0';

  if (IsBlankField(std::string_view(copy, length))) {
    ReleaseMemory(copy);
    return;
  }
  const bool hasPoint = std::find(copy, copy + length, '.') != copy + length;
  double value = 0;
  if (ReadDecimalNumber(copy, length, value) != length) {
    ReleaseMemory(copy);
    if (options.verbose) {
      ShowStatusWord("Error - Data");
      WriteMessage("\nInvalid number in field ");
      WriteMessageNumber(static_cast<std::int16_t>(column + 1));
    }
    if (options.stopOnInvalid) {
      AbortOutput(out);
      ExitProcess(kExitInvalidData);
    }
    WriteErrorCell(out, row, column, format);
    return;
  }
  // Implied decimals: one division by ten per place, each quotient rounded
  // before the next (not the same as one division by a power of ten).
  if (!hasPoint) {
    for (std::int16_t place = 0; place < decimals; ++place) value /= 10.0;
  }
  ReleaseMemory(copy);
  WriteNumberRecord(out, format, column, row, value);
}
