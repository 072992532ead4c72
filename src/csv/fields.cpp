/*
 * Writes a cell's label or value as the text of one comma-separated field. Each writer starts at
 * the pointer it gets and returns the place after its last byte, so calls chain; none is told
 * where the buffer ends, so the caller must leave room.
 */
#include "csv/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kSpecialType = 0x70;
constexpr std::uint8_t kTypeBits = 0x70;
constexpr std::uint8_t kLowBits = 0x0F;

// Writes `value` (0 to 9999) with `digits` digits, zeros in front.
char* PutPadded(char* at, long value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + digits;
}

bool NeedsQuotes(std::string_view bytes) {
  for (char c : bytes) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

char* PutText(char* at, std::string_view bytes, LabelEncoding encoding) {
  if (encoding == LabelEncoding::kCodePage850) return PutCodePage850AsUtf8(at, bytes);
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

}  // namespace

char* PutCsvLabel(char* at, std::string_view bytes, LabelEncoding encoding) {
  if (!NeedsQuotes(bytes)) return PutText(at, bytes, encoding);
  *at++ = '"';
  // Each piece runs up to and includes a quote, and a second quote follows it: a"b becomes "a""b".
  std::size_t start = 0;
  for (std::size_t quote = bytes.find('"'); quote != std::string_view::npos; quote = bytes.find('"', start)) {
    at = PutText(at, bytes.substr(start, quote + 1 - start), encoding);
    *at++ = '"';
    start = quote + 1;
  }
  at = PutText(at, bytes.substr(start), encoding);
  *at++ = '"';
  return at;
}

char* PutCsvValue(char* at, std::uint8_t format, double value) {
  // The top bit of the format is ignored. Infinities and NaN go to PutCsvNumber, as the date and
  // time code converts to whole numbers.
  if ((format & kTypeBits) == kSpecialType && std::isfinite(value)) {
    const std::uint8_t code = format & kLowBits;
    if (code >= 2 && code <= 4) return PutCsvDate(at, value);
    if (code == 7 || code == 8) return PutCsvTime(at, value);
  }
  return PutCsvNumber(at, value);
}

char* PutCsvNumber(char* at, double value) {
  // Written by hand so that the sign or payload of a NaN never shows.
  if (std::isnan(value)) {
    for (char c : std::string_view("nan")) *at++ = c;
    return at;
  }
  return std::to_chars(at, at + kMostCsvValueBytes, value).ptr;
}

char* PutCsvDate(char* at, double serial) {
  const auto day = static_cast<long>(std::floor(serial));
  long year = 1900;
  long month = 2;
  long dayOfMonth = 29;
  // Serial 60 stands for 29 February 1900, which the Gregorian calendar lacks, so it keeps the
  // values set above.
  if (day != 60) {
    // Days from 1 January 1970, the serial 25569 once past the day that
    // never was, turned into a date of the proleptic Gregorian calendar.
    const long z = day - (day > 60 ? 25569 : 25568) + 719468;
    // Rounds down for negative days too, so dayOfEra stays within 0 to 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years start in March here, putting the leap day last; January and February therefore add one
    // to the year below. Serial 61 gives dayOfYear 0, so 1 March 1900.
    const long shiftedMonth = (5 * dayOfYear + 2) / 153;  // from March
    dayOfMonth = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  }
  // A day before the year 1 or after 9999 (no date field gives one) is
  // written as the number it is.
  if (year < 1 || year > 9999) return PutCsvNumber(at, serial);
  at = PutPadded(at, year, 4);
  *at++ = '-';
  at = PutPadded(at, month, 2);
  *at++ = '-';
  return PutPadded(at, dayOfMonth, 2);
}

char* PutCsvTime(char* at, double fraction) {
  long seconds = std::lround(fraction * 86400);
  if (seconds < 0) seconds = 0;
  // Rounding can reach a full day: 0.999999 gives 86400 seconds, held at 23:59:59 instead of
  // 24:00:00.
  if (seconds > 86399) seconds = 86399;
  at = PutPadded(at, seconds / 3600, 2);
  *at++ = ':';
  at = PutPadded(at, seconds / 60 % 60, 2);
  *at++ = ':';
  return PutPadded(at, seconds % 60, 2);
}
