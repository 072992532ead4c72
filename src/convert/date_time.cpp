#include "convert/date_time.h"

#include "convert/cell_faults.h"
#include "convert/label_number.h"
#include "convert/text_words.h"
#include "run/characters.h"
#include "run/options.h"
#include "wk1/cells.h"

#include <algorithm>
#include <cstdint>

namespace {

// Days before the first of each month in a year that is not a leap year.
constexpr std::int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151,
                                               181, 212, 243, 273, 304, 334};

// Years count from 1900; the worksheet's dates run to 2099.
constexpr std::int16_t kLastYear = 199;

// A digit group that is not simply two digits, read like a plain integer:
// leading white space, one sign, digits up to the first other character; no
// digits read as 0.
[[gnu::cold, gnu::noinline]] std::int16_t ReadIrregularGroup(const char* at, const char* end) {
  while (at < end && IsWhiteSpace(*at)) ++at;
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) {
    negative = *at == '-';
    ++at;
  }
  int value = 0;
  for (; at < end && IsDigit(*at); ++at) value = value * 10 + (*at - '0');
  return static_cast<std::int16_t>(negative ? -value : value);
}

// The digit group of `size` characters at `position`, where the text may
// end before it: characters beyond the end of the text are absent, so a
// group near the end can be shorter or empty.
[[gnu::cold, gnu::noinline]] std::int16_t ReadCutGroup(std::string_view text, std::int16_t position, std::size_t size) {
  const auto start = static_cast<std::size_t>(position);
  if (position < 0 || start >= text.size()) return 0;
  const char* at = text.data() + start;
  return ReadIrregularGroup(at, at + std::min(size, text.size() - start));
}

// The digit group of `size` characters (2 or 4) at `position`. A group of
// plain digits within the text is read on the spot, in the converter itself.
[[gnu::always_inline]] inline std::int16_t ReadGroup(std::string_view text, std::int16_t position, std::size_t size) {
  const auto start = static_cast<std::size_t>(position);
  if (position >= 0 && start + size <= text.size()) {
    const char* at = text.data() + start;
    const unsigned first = static_cast<unsigned char>(at[0]) - '0';
    const unsigned second = static_cast<unsigned char>(at[1]) - '0';
    if (size == 2 && first <= 9 && second <= 9) return static_cast<std::int16_t>(first * 10 + second);
    if (size == 4 && first <= 9 && second <= 9) {
      const unsigned third = static_cast<unsigned char>(at[2]) - '0';
      const unsigned fourth = static_cast<unsigned char>(at[3]) - '0';
      if (third <= 9 && fourth <= 9) {
        return static_cast<std::int16_t>(first * 1000 + second * 100 + third * 10 + fourth);
      }
    }
    return ReadIrregularGroup(at, at + size);
  }
  return ReadCutGroup(text, position, size);
}

// The year group as years since 1900: four characters less 1900 for a
// four-digit year, else two characters, 00 to 99 standing for 1900 to 1999.
std::int16_t ReadYear(std::string_view text, const DateLayout& date) {
  if (date.fourDigitYear) return static_cast<std::int16_t>(ReadGroup(text, date.yearPos, 4) - 1900);
  return ReadGroup(text, date.yearPos, 2);
}

// A two-digit year below the century minimum belongs to the next century; a
// four-digit year is taken as written.
std::int16_t ApplyCenturyMinimum(std::int16_t year, const DateLayout& date) {
  if (!date.fourDigitYear && year < options.centuryMin) return static_cast<std::int16_t>(year + 100);
  return year;
}

bool IsValidDate(std::int16_t day, std::int16_t month, std::int16_t year) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > kLastYear) return false;
  const bool shortMonth = month == 2 || month == 4 || month == 6 || month == 9 || month == 11;
  if (day == 31 && shortMonth) return false;
  if (day == 30 && month == 2) return false;
  if (day == 29 && month == 2 && year % 4 != 0) return false;
  return true;
}

// The worksheet's serial of a valid date: 1 is 1 January 1900, and 1900
// counts as a leap year.
std::int32_t DateSerial(std::int16_t day, std::int16_t month, std::int16_t year) {
  std::int32_t serial = std::int32_t{year} * 365 + year / 4 + kDaysBeforeMonth[month - 1] + day + 1;
  if (year % 4 == 0 && month <= 2) --serial;
  return serial;
}

// True when the text carries the afternoon mark, "pm" or "PM". A text of up
// to eight plain characters is searched all at once: a byte that is p
// followed by one that is m.
bool HasAfternoonMark(std::string_view text) {
  if (text.size() >= 2 && text.size() <= 8) {
    const std::uint64_t word = LoadUpToEight(text.data(), text.size());
    if ((word & kHighBits) == 0) {
      const std::uint64_t small = BytesEqual(word, 'p') & BytesEqual(word, 'm') >> 8;
      const std::uint64_t capital = BytesEqual(word, 'P') & BytesEqual(word, 'M') >> 8;
      return (small | capital) != 0;
    }
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((text[i - 1] == 'p' && text[i] == 'm') || (text[i - 1] == 'P' && text[i] == 'M')) return true;
  }
  return false;
}

// What the text of a date field gives: the day, month and year of a date
// (checked), or nothing for a blank field and for groups that all read 0.
DateTimeReading ReadDateParts(std::string_view text, const DateLayout& date, std::int16_t& day, std::int16_t& month,
                              std::int16_t& year) {
  if (IsBlankField(text)) return DateTimeReading::kEmpty;
  day = 0;
  month = ReadGroup(text, date.monthPos, 2);
  year = 0;
  switch (date.kind) {
    case 1:
      day = ReadGroup(text, date.dayPos, 2);
      year = options.defaultYear;
      if (day == 0 && month == 0) return DateTimeReading::kEmpty;
      break;
    case 2:
      day = options.defaultDay;
      year = ReadYear(text, date);
      if (month == 0 && year == 0) return DateTimeReading::kEmpty;
      year = ApplyCenturyMinimum(year, date);
      break;
    default:
      day = ReadGroup(text, date.dayPos, 2);
      year = ReadYear(text, date);
      if (day == 0 && month == 0 && year == 0) return DateTimeReading::kEmpty;
      year = ApplyCenturyMinimum(year, date);
      break;
  }
  return IsValidDate(day, month, year) ? DateTimeReading::kValue : DateTimeReading::kInvalid;
}

// What the text of a time field gives: the hour of the day, the minute and
// the second of a valid time, or nothing for a blank field.
DateTimeReading ReadTimeParts(std::string_view text, const TimeLayout& time, std::int32_t& hourOfDay,
                              std::int16_t& minute, std::int16_t& second) {
  if (IsBlankField(text)) return DateTimeReading::kEmpty;
  const bool afternoon = time.twelveHour && HasAfternoonMark(text);
  const std::int16_t hour = ReadGroup(text, time.hourPos, 2);
  minute = options.defaultMinute;
  second = options.defaultSecond;
  if (time.kind == 0 || time.kind == 1) minute = ReadGroup(text, time.minutePos, 2);
  if (time.kind == 0) second = ReadGroup(text, time.secondPos, 2);

  const bool hourValid = time.twelveHour ? hour >= 1 && hour <= 12 : hour >= 0 && hour <= 23;
  if (!hourValid || minute < 0 || minute > 59 || second < 0 || second > 59) return DateTimeReading::kInvalid;
  // On a 12-hour clock 12 AM is midnight and 12 PM noon.
  hourOfDay = hour;
  if (time.twelveHour) hourOfDay = hour % 12 + (afternoon ? 12 : 0);
  return DateTimeReading::kValue;
}

template <typename Cells>
void WriteDateCellTo(Cells& out, std::string_view text, std::int16_t width, const DateLayout& date, CellAddress cell,
                     FieldPlace place) {
  const auto format = static_cast<std::uint8_t>(0xF0 | options.dateFormat);
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  std::int16_t day = 0;
  std::int16_t month = 0;
  std::int16_t year = 0;
  const DateTimeReading reading = ReadDateParts(text, date, day, month, year);
  if (reading == DateTimeReading::kEmpty) return;
  if (reading == DateTimeReading::kInvalid) {
    RejectField(out, "\nInvalid date value in field ", format, cell, place);
    return;
  }
  WriteNumberRecord(out, cell, format, static_cast<double>(DateSerial(day, month, year)));
}

template <typename Cells>
void WriteTimeCellTo(Cells& out, std::string_view text, std::int16_t width, const TimeLayout& time, CellAddress cell,
                     FieldPlace place) {
  const auto format = static_cast<std::uint8_t>(0xF0 | options.timeFormat);
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  std::int32_t hourOfDay = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  const DateTimeReading reading = ReadTimeParts(text, time, hourOfDay, minute, second);
  if (reading == DateTimeReading::kEmpty) return;
  if (reading == DateTimeReading::kInvalid) {
    RejectField(out, "\nInvalid time value in field ", format, cell, place);
    return;
  }
  const std::int32_t seconds = 3600 * hourOfDay + 60 * minute + second;
  WriteNumberRecord(out, cell, format, static_cast<double>(seconds) / 86400.0);
}

}  // namespace

void WriteDateCell(Wk1Output& out, std::string_view text, std::int16_t width, const DateLayout& date,
                   CellAddress cell, FieldPlace place) {
  WriteDateCellTo(out, text, width, date, cell, place);
}

void WriteDateCell(CellBuffer& out, std::string_view text, std::int16_t width, const DateLayout& date,
                   CellAddress cell, FieldPlace place) {
  WriteDateCellTo(out, text, width, date, cell, place);
}

void WriteTimeCell(Wk1Output& out, std::string_view text, std::int16_t width, const TimeLayout& time,
                   CellAddress cell, FieldPlace place) {
  WriteTimeCellTo(out, text, width, time, cell, place);
}

void WriteTimeCell(CellBuffer& out, std::string_view text, std::int16_t width, const TimeLayout& time,
                   CellAddress cell, FieldPlace place) {
  WriteTimeCellTo(out, text, width, time, cell, place);
}

DateTimeReading ReadDateText(std::string_view text, std::int16_t width, const DateLayout& date) {
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  std::int16_t day = 0;
  std::int16_t month = 0;
  std::int16_t year = 0;
  return ReadDateParts(text, date, day, month, year);
}

DateTimeReading ReadTimeText(std::string_view text, std::int16_t width, const TimeLayout& time) {
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  std::int32_t hourOfDay = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  return ReadTimeParts(text, time, hourOfDay, minute, second);
}
