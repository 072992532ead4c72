// Fuzzes the date and time cells: a digit layout that the layout reader
// could have made, run settings the command line allows, and any text. The
// cell written must be a well-formed NUMBER record holding a date serial of
// 1900 to 2099 or a fraction of a day, or an error cell, or nothing; invalid
// data with the stop switch ends the run with 250 and removes the worksheet.

#include "convert/date_time.h"
#include "fuzz/harness.h"
#include "layout/layout.h"
#include "platform/files.h"
#include "run/options.h"
#include "wk1/output.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

std::string folder;
std::string worksheetName;

// Takes the parameters from the front of the input, 0 once it is used up.
struct InputReader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

// An offset at which `digits` characters fit into the field.
std::int16_t Position(std::uint8_t byte, int digits, int width) {
  return static_cast<std::int16_t>(byte % (width - digits + 1));
}

// The width of a field whose pattern holds `needed` characters of digits
// and up to 240 characters in all.
int Width(std::uint8_t byte, int needed) {
  return needed + byte % (241 - needed);
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

double Value(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Checks what the converter left in the buffer; returns the value of a
// NUMBER cell through `value`, and whether there was one.
bool CheckCell(const std::vector<std::uint8_t>& bytes, std::uint8_t format, std::int16_t row,
               std::int16_t column, double& value) {
  if (bytes.empty()) return false;
  FUZZ_CHECK(bytes.size() >= 9);
  const std::uint16_t opcode = Word(bytes, 0);
  const std::uint16_t length = Word(bytes, 2);
  FUZZ_CHECK(bytes.size() == 4u + length);
  FUZZ_CHECK(bytes[4] == format);
  FUZZ_CHECK(Word(bytes, 5) == static_cast<std::uint16_t>(column));
  FUZZ_CHECK(Word(bytes, 7) == static_cast<std::uint16_t>(row));
  if (opcode == 0x0010) {
    FUZZ_CHECK(length == 17);
    return false;
  }
  FUZZ_CHECK(opcode == 0x000E && length == 13);
  value = Value(bytes, 9);
  return true;
}

void RemoveFolder() {
  unlink(worksheetName.c_str());
  rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareHarness();
  char pattern[] = "/tmp/kolverta-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder = pattern;
  worksheetName = folder + "/cell.wk1";
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input{data, size};
  const std::uint8_t flags = input.Byte();
  const bool isTime = flags & 1;
  const bool alternative = flags & 2;  // four-digit year, or the 12-hour clock
  const int kind = input.Byte() % 3;

  options = Options();
  options.stopOnInvalid = (flags & 4) ? 1 : 0;
  options.verbose = (flags & 8) ? 1 : 0;
  options.outputName = worksheetName;

  int width = 0;
  DateLayout date;
  TimeLayout time;
  if (isTime) {
    constexpr int kDigits[] = {6, 4, 2};
    width = Width(input.Byte(), kDigits[kind]);
    time.kind = static_cast<std::int16_t>(kind);
    time.twelveHour = alternative ? 1 : 0;
    time.hourPos = Position(input.Byte(), 2, width);
    time.minutePos = kind == 2 ? 0 : Position(input.Byte(), 2, width);
    time.secondPos = kind == 0 ? Position(input.Byte(), 2, width) : 0;
    options.timeFormat = static_cast<std::uint8_t>(7 + input.Byte() % 2);
  } else {
    const int yearDigits = alternative ? 4 : 2;
    const int needed[] = {4 + yearDigits, 4, 2 + yearDigits};
    width = Width(input.Byte(), needed[kind]);
    date.kind = static_cast<std::int16_t>(kind);
    date.fourDigitYear = alternative && kind != 1 ? 1 : 0;
    date.dayPos = kind == 2 ? 0 : Position(input.Byte(), 2, width);
    date.monthPos = Position(input.Byte(), 2, width);
    date.yearPos = kind == 1 ? 0 : Position(input.Byte(), date.fourDigitYear ? 4 : 2, width);
    options.dateFormat = static_cast<std::uint8_t>(2 + input.Byte() % 3);
    options.centuryMin = static_cast<std::int16_t>(input.Byte() % 100);
    options.defaultYear = static_cast<std::int16_t>(input.Byte() % 200);
    options.defaultDay = static_cast<std::int16_t>(1 + input.Byte() % 28);
  }
  const auto row = static_cast<std::int16_t>((input.Byte() | (input.Byte() << 8)) % 8193);
  const auto column = static_cast<std::int16_t>(input.Byte());
  // The field's text: up to its width, shorter at the end of a line.
  std::string_view text(reinterpret_cast<const char*>(input.data),
                        input.size < static_cast<std::size_t>(width) ? input.size : width);

  FUZZ_CHECK(OpenOutput(worksheet, worksheetName));
  const auto format =
      static_cast<std::uint8_t>(0xF0 | (isTime ? options.timeFormat : options.dateFormat));
  try {
    if (isTime) {
      WriteTimeCell(worksheet, text, static_cast<std::int16_t>(width), time, CellAddress{column, row}, FieldPlace{});
    } else {
      WriteDateCell(worksheet, text, static_cast<std::int16_t>(width), date, CellAddress{column, row}, FieldPlace{});
    }
  } catch (const RunFault& ended) {
    FUZZ_CHECK(ended.errorlevel == 250 && options.stopOnInvalid);
    // The end of a run removes the worksheet.
    AbortOutput(worksheet);
    FUZZ_CHECK(!FileExists(worksheetName));
    return 0;
  }
  std::vector<std::uint8_t> bytes(worksheet.used);
  if (!bytes.empty()) std::memcpy(bytes.data(), worksheet.buffer, bytes.size());
  AbortOutput(worksheet);

  double value = 0;
  if (!CheckCell(bytes, format, row, column, value)) return 0;
  if (isTime) {
    // A whole number of seconds within one day.
    FUZZ_CHECK(value >= 0 && value < 1);
    const double seconds = value * 86400;
    FUZZ_CHECK(std::fabs(seconds - std::round(seconds)) < 1e-6);
  } else {
    // 1 January 1900 to 31 December 2099.
    FUZZ_CHECK(value >= 1 && value <= 73050 && value == std::floor(value));
  }
  return 0;
}
