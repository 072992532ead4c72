// Fuzzes the reading of one layout line: any text either becomes a field
// that keeps the promises the converters rely on, or is refused with 252.

#include "fuzz/harness.h"
#include "layout/layout.h"
#include "run/options.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsOneOf(char c, const char* set) {
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// The positions of a date or time lie in the field, each with its digits.
bool FitsField(std::int16_t position, int digits, std::int16_t length) {
  return position >= 0 && position + digits <= length;
}

void CheckField(const FieldSpec& field) {
  FUZZ_CHECK(std::memchr(field.label, '\0', sizeof field.label) != nullptr);
  FUZZ_CHECK(std::memchr(field.descriptor, '\0', sizeof field.descriptor) != nullptr);
  FUZZ_CHECK(field.length >= 1 && field.length <= 240);
  FUZZ_CHECK(field.include == 0 || field.include == 1);
  FUZZ_CHECK(IsOneOf(field.descriptor[0], "LlNnDdTt"));
  switch (field.descriptor[0]) {
    case 'L':
    case 'l': FUZZ_CHECK(field.descriptor[1] == '\0'); break;
    case 'N':
    case 'n': {
      long decimals = std::strtol(field.descriptor + 1, nullptr, 10);
      FUZZ_CHECK(decimals >= 0 && decimals <= 15);
      break;
    }
    case 'D':
    case 'd': {
      const DateLayout& date = field.date;
      FUZZ_CHECK(date.kind >= 0 && date.kind <= 2);
      FUZZ_CHECK(date.fourDigitYear == 0 || date.fourDigitYear == 1);
      FUZZ_CHECK(FitsField(date.monthPos, 2, field.length));
      if (date.kind != 2) FUZZ_CHECK(FitsField(date.dayPos, 2, field.length));
      if (date.kind != 1) FUZZ_CHECK(FitsField(date.yearPos, date.fourDigitYear ? 4 : 2, field.length));
      break;
    }
    default: {
      const TimeLayout& time = field.time;
      FUZZ_CHECK(time.kind >= 0 && time.kind <= 2);
      FUZZ_CHECK(time.twelveHour == 0 || time.twelveHour == 1);
      FUZZ_CHECK(FitsField(time.hourPos, 2, field.length));
      if (time.kind != 2) FUZZ_CHECK(FitsField(time.minutePos, 2, field.length));
      if (time.kind == 0) FUZZ_CHECK(FitsField(time.secondPos, 2, field.length));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A record as the reader hands it over: text ending at its first NUL.
  std::string record(reinterpret_cast<const char*>(data), size);
  FieldSpec field;
  options = Options();
  try {
    ParseLayoutLine(record.data(), field, 1);
  } catch (const RunFault& ended) {
    FUZZ_CHECK(ended.errorlevel == 252);
    return 0;
  }
  CheckField(field);
  return 0;
}
