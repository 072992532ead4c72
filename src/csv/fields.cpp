#include "csv/fields.h"

#include "run/code_page.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::uint8_t kSpecialType = 0x70;
constexpr std::uint8_t kTypeBits = 0x70;
constexpr std::uint8_t kLowBits = 0x0F;

// Appends `value` with at least `digits` digits, zeros in front.
void AppendPadded(std::string& out, long value, int digits) {
  char text[24];
  auto written = std::to_chars(text, text + sizeof text, value);
  for (auto length = written.ptr - text; length < digits; ++length) out += '0';
  out.append(text, written.ptr);
}

bool NeedsQuotes(std::string_view bytes) {
  for (char c : bytes) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

void AppendCsvLabel(std::string& out, std::string_view bytes) {
  if (!NeedsQuotes(bytes)) {
    AppendCodePage850AsUtf8(out, bytes);
    return;
  }
  out += '"';
  std::size_t start = 0;
  for (std::size_t quote = bytes.find('"'); quote != std::string_view::npos; quote = bytes.find('"', start)) {
    AppendCodePage850AsUtf8(out, bytes.substr(start, quote + 1 - start));
    out += '"';
    start = quote + 1;
  }
  AppendCodePage850AsUtf8(out, bytes.substr(start));
  out += '"';
}

void AppendCsvValue(std::string& out, std::uint8_t format, double value) {
  if ((format & kTypeBits) == kSpecialType && std::isfinite(value)) {
    const std::uint8_t code = format & kLowBits;
    if (code >= 2 && code <= 4) return AppendCsvDate(out, value);
    if (code == 7 || code == 8) return AppendCsvTime(out, value);
  }
  AppendCsvNumber(out, value);
}

void AppendCsvNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

void AppendCsvDate(std::string& out, double serial) {
  const auto day = static_cast<long>(std::floor(serial));
  long year = 1900;
  long month = 2;
  long dayOfMonth = 29;
  if (day != 60) {
    // Days from 1 January 1970, the serial 25569 once past the day that
    // never was, turned into a date of the proleptic Gregorian calendar.
    const long z = day - (day > 60 ? 25569 : 25568) + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shiftedMonth = (5 * dayOfYear + 2) / 153;  // from March
    dayOfMonth = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  }
  AppendPadded(out, year, 4);
  out += '-';
  AppendPadded(out, month, 2);
  out += '-';
  AppendPadded(out, dayOfMonth, 2);
}

void AppendCsvTime(std::string& out, double fraction) {
  long seconds = std::lround(fraction * 86400);
  if (seconds < 0) seconds = 0;
  if (seconds > 86399) seconds = 86399;
  AppendPadded(out, seconds / 3600, 2);
  out += ':';
  AppendPadded(out, seconds / 60 % 60, 2);
  out += ':';
  AppendPadded(out, seconds % 60, 2);
}
