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

// By whether the year is a leap year and by month (1 to 12): the days of
// the month, and the days of the year before its first, less one in a leap
// year's January and February (the day the serial counts on 29 February
// does not lie before them).
// clang-format off
constexpr std::uint8_t kDaysInMonth[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
constexpr std::int16_t kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, -1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334}};
// clang-format on

// Years count from 1900; the worksheet's dates run to 2099.
constexpr std::int16_t kLastYear = 199;

// What a date read from its digit pairs looks up, its month being two
// digits (0 to 99): by month and by whether the year is a leap year, the
// days of the month (0 for no month) and kDaysBeforeMonth; by year, the
// serial of the day before its first, leap days before it counted and
// 1900's own (see DateSerial).
struct MonthOfYear {
  std::int16_t daysBefore = 0;
  std::uint8_t days = 0;
};
struct DateTables {
  MonthOfYear months[100][2];
  std::int32_t yearSerial[kLastYear + 1];
};
constexpr DateTables MakeDateTables() {
  DateTables tables{};
  for (int leap = 0; leap < 2; ++leap) {
    for (int month = 1; month <= 12; ++month) {
      tables.months[month][leap] = MonthOfYear{kDaysBeforeMonth[leap][month], kDaysInMonth[leap][month]};
    }
  }
  for (int year = 0; year <= kLastYear; ++year) tables.yearSerial[year] = year * 365 + year / 4 + 1;
  return tables;
}
constexpr DateTables kDateTables = MakeDateTables();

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

// 1900 counts as a leap year, as every fourth year after it does.
constexpr int IsLeapYear(std::int32_t year) {
  return (year & 3) == 0 ? 1 : 0;
}

bool IsValidDate(std::int32_t day, std::int32_t month, std::int32_t year) {
  if (static_cast<std::uint32_t>(year) > kLastYear || static_cast<std::uint32_t>(month - 1) > 11) return false;
  return static_cast<std::uint32_t>(day - 1) < kDaysInMonth[IsLeapYear(year)][month];
}

// The worksheet's serial of a valid date: 1 is 1 January 1900, and 1900
// counts as a leap year.
std::int32_t DateSerial(std::int32_t day, std::int32_t month, std::int32_t year) {
  const auto years = static_cast<std::uint32_t>(year);
  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): only a date IsValidDate took comes here, its month 1 to 12
  return year * 365 + static_cast<std::int32_t>(years / 4) + kDaysBeforeMonth[IsLeapYear(year)][month] + day + 1;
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
  const std::uint8_t format = DateCellFormat();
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
  const std::uint8_t format = TimeCellFormat();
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

// ---- Fields that lie wholly within their line ----
//
// A field of up to sixteen characters whose digit groups lie within its two
// words (DigitGroups) is read all at once; any other field, and one whose
// groups are not all plain digits, goes to the converters above.

// Places the two-digit group at `position` in `slot`; false when it lies
// within neither word.
bool PlaceGroup(DigitGroups& groups, int slot, int position) {
  int word = 0;
  int offset = position;
  if (position + 2 > 8) {
    word = 1;
    offset = position - groups.secondWord;
    if (offset < 0 || offset + 2 > 8) return false;
  }
  groups.at[slot] = static_cast<std::uint8_t>(8 * word + offset);
  groups.digits[word] |= std::uint64_t{0x8080} << (8 * offset);
  return true;
}

// Makes the group in `slot`, placed, read as invalid above `largest`: its
// byte of `limits` the larger of what it holds and 0x7F less `largest`
// (the byte may stand for two groups).
void LimitGroup(DigitGroups& groups, int slot, int largest) {
  const int word = groups.at[slot] / 8;
  const int shift = 8 * (groups.at[slot] % 8);
  const auto held = static_cast<int>((groups.limits[word] >> shift) & 0xFF);
  const int limit = std::max(held, 0x7F - largest);
  groups.limits[word] = (groups.limits[word] & ~(std::uint64_t{0xFF} << shift)) | static_cast<std::uint64_t>(limit) << shift;
}

// True when a time's default minute or second is a valid one.
bool IsValidMinute(std::int32_t minute) {
  return static_cast<std::uint32_t>(minute) <= 59;
}

DigitGroups GroupsOfWidth(std::int16_t width) {
  DigitGroups groups;
  groups.secondWord = static_cast<std::uint8_t>(width > 8 ? width - 8 : 0);
  return groups;
}

// The four groups read from the words of a whole field (0 for a group the
// field does not read); false when a character of a group read is no digit
// (and, rarely, after a character from 0x8A on: see NotDigitMarks) or, with
// `kLimited` (a time), a group is above its largest (DigitGroups::limits),
// for the readers of the field's text to read it. A field of at most eight
// characters is one word.
template <bool kTwoWords, bool kLimited>
[[gnu::always_inline]] inline bool ReadWholeGroups(const DigitGroups& groups, const char* text, int (&group)[4]) {
  const auto marks = [&](std::uint64_t word, std::uint64_t pairs, int index) {
    std::uint64_t bits = NotDigitBits(word);
    if constexpr (kLimited) bits |= pairs + groups.limits[index];
    return bits & groups.digits[index];
  };
  const std::uint64_t first = LoadEight(text);
  const std::uint64_t firstPairs = DigitPairs(first);
  std::uint64_t notDigits = marks(first, firstPairs, 0);
  // A field of one word reads no group from the second word's bytes, which
  // are left as they are.
  unsigned char values[24];
  StoreEight(values, firstPairs);
  if constexpr (kTwoWords) {
    const std::uint64_t second = LoadEight(text + groups.secondWord);
    const std::uint64_t secondPairs = DigitPairs(second);
    notDigits |= marks(second, secondPairs, 1);
    StoreEight(values + 8, secondPairs);
  }
  StoreEight(values + 16, 0);
  for (int slot = 0; slot < 4; ++slot) group[slot] = values[groups.at[slot]];
  return notDigits == 0;
}

[[gnu::cold, gnu::noinline]] void WriteDateCellOfLine(CellBuffer& out, const FieldStep& step, const char* line,
                                                      std::int16_t row, std::int64_t lineNumber) {
  WriteDateCellTo(out, std::string_view(line + step.start, static_cast<std::size_t>(step.width)), step.width,
                  step.date, AddressOf(step.head, row), FieldPlace{lineNumber, step.field->label});
}

[[gnu::cold, gnu::noinline]] void WriteTimeCellOfLine(CellBuffer& out, const FieldStep& step, const char* line,
                                                      std::int16_t row, std::int64_t lineNumber) {
  WriteTimeCellTo(out, std::string_view(line + step.start, static_cast<std::size_t>(step.width)), step.width,
                  step.time, AddressOf(step.head, row), FieldPlace{lineNumber, step.field->label});
}

[[gnu::cold, gnu::noinline]] void RejectWholeField(CellBuffer& out, const char* message, const FieldStep& step,
                                                   std::int16_t row, std::int64_t lineNumber) {
  RejectField(out, message, FormatOf(step.head), AddressOf(step.head, row), FieldPlace{lineNumber, step.field->label});
}

}  // namespace

std::uint8_t DateCellFormat() {
  return static_cast<std::uint8_t>(0xF0 | options.dateFormat);
}

std::uint8_t TimeCellFormat() {
  return static_cast<std::uint8_t>(0xF0 | options.timeFormat);
}

DigitGroups PlanDateGroups(const DateLayout& date, std::int16_t width) {
  DigitGroups groups = GroupsOfWidth(width);
  if (width > 16) return groups;
  bool placed = PlaceGroup(groups, 1, date.monthPos);
  if (date.kind != 2) placed = placed && PlaceGroup(groups, 0, date.dayPos);
  if (date.kind != 1) placed = placed && PlaceGroup(groups, 2, date.yearPos);
  if (date.kind != 1 && date.fourDigitYear) placed = placed && PlaceGroup(groups, 3, date.yearPos + 2);
  groups.inWords = placed;
  if (date.kind == 2) groups.dayDefault = options.defaultDay;
  if (date.kind == 1) {
    groups.yearDefault = options.defaultYear;
  } else if (date.fourDigitYear) {
    groups.yearScale = 100;
    groups.yearBias = -1900;
  } else {
    groups.centuryMin = options.centuryMin;
  }
  return groups;
}

DigitGroups PlanTimeGroups(const TimeLayout& time, std::int16_t width) {
  DigitGroups groups = GroupsOfWidth(width);
  if (width > 16) return groups;
  bool placed = PlaceGroup(groups, 0, time.hourPos);
  if (time.kind == 0 || time.kind == 1) placed = placed && PlaceGroup(groups, 1, time.minutePos);
  if (time.kind == 0) placed = placed && PlaceGroup(groups, 2, time.secondPos);
  if (time.kind != 0 && time.kind != 1) groups.minuteDefault = options.defaultMinute;
  if (time.kind != 0) groups.secondDefault = options.defaultSecond;
  // A default that is no valid minute or second makes every time of the
  // field invalid: the readers of its text say so.
  groups.inWords = placed && IsValidMinute(groups.minuteDefault) && IsValidMinute(groups.secondDefault);
  if (!groups.inWords) return groups;
  LimitGroup(groups, 0, time.twelveHour ? 12 : 23);
  if (time.kind == 0 || time.kind == 1) LimitGroup(groups, 1, 59);
  if (time.kind == 0) LimitGroup(groups, 2, 59);
  if (time.twelveHour && width >= 2 && width <= 8) groups.markBytes = ~std::uint64_t{0} >> (64 - 8 * width);
  return groups;
}

namespace {

// True when the whole field at `text` (which may be read in words past its
// end) carries the afternoon mark.
inline bool WholeFieldAfternoon(const char* text, const FieldStep& step) {
  if (step.groups.markBytes != 0) {
    const std::uint64_t word = LoadEight(text) & step.groups.markBytes;
    if ((word & kHighBits) == 0) {
      // A p or P (only they fold to p with the case bit set) whose next
      // byte differs from it in the bits of 0x1D: p is followed by m, P by
      // M. The bytes after the field are zeros, which no such byte follows.
      const std::uint64_t p = BytesEqual(word | kEachByte * 0x20, 'p');
      return (p & BytesEqual(word ^ word >> 8, 'p' ^ 'm')) != 0;
    }
  }
  return HasAfternoonMark(std::string_view(text, static_cast<std::size_t>(step.width)));
}

}  // namespace

template <bool kTwoWords>
Octet* WriteWordsDateCell(CellBuffer& out, Octet* at, const FieldStep& step,
                          const char* line, std::int16_t row, std::int64_t lineNumber) {
  const DigitGroups& groups = step.groups;
  int group[4];
  if (!ReadWholeGroups<kTwoWords, false>(groups, line + step.start, group)) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { WriteDateCellOfLine(out, step, line, row, lineNumber); });
  }
  const int month = group[1];
  const int yearRead = group[2] * groups.yearScale + group[3] + groups.yearBias;
  // Digit groups that all read 0 give no cell.
  if ((group[0] | month | yearRead) == 0) return at;
  const int day = group[0] + groups.dayDefault;
  int year = yearRead + groups.yearDefault;
  if (year < groups.centuryMin) year += 100;
  // As IsValidDate and DateSerial, from the tables: the month is two digits.
  const auto years = static_cast<std::uint32_t>(year);
  const MonthOfYear& ofYear = kDateTables.months[month][IsLeapYear(year)];
  if (years > kLastYear || static_cast<std::uint32_t>(day - 1) >= ofYear.days) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { RejectWholeField(out, "\nInvalid date value in field ", step, row, lineNumber); });
  }
  const std::int32_t serial = kDateTables.yearSerial[years] + ofYear.daysBefore + day;
  return WriteNumberRecordAt(at, step.head, row, static_cast<double>(serial));
}

template <bool kTwoWords>
Octet* WriteWordsTimeCell(CellBuffer& out, Octet* at, const FieldStep& step,
                          const char* line, std::int16_t row, std::int64_t lineNumber) {
  const DigitGroups& groups = step.groups;
  int group[4];
  if (!ReadWholeGroups<kTwoWords, true>(groups, line + step.start, group)) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { WriteTimeCellOfLine(out, step, line, row, lineNumber); });
  }
  const int hour = group[0];
  const int minute = group[1] + groups.minuteDefault;
  const int second = group[2] + groups.secondDefault;
  int hourOfDay = hour;
  if (step.time.twelveHour) {
    if (hour == 0) [[unlikely]] {
      return WriteAtCursor(out, at,
                           [&] { RejectWholeField(out, "\nInvalid time value in field ", step, row, lineNumber); });
    }
    // On a 12-hour clock 12 AM is midnight and 12 PM noon.
    hourOfDay = (hour == 12 ? 0 : hour) + (WholeFieldAfternoon(line + step.start, step) ? 12 : 0);
  }
  const int seconds = 3600 * hourOfDay + 60 * minute + second;
  return WriteNumberRecordAt(at, step.head, row, static_cast<double>(seconds) / 86400.0);
}

template Octet* WriteWordsDateCell<false>(CellBuffer& out, Octet* at, const FieldStep& step, const char* line,
                                          std::int16_t row, std::int64_t lineNumber);
template Octet* WriteWordsDateCell<true>(CellBuffer& out, Octet* at, const FieldStep& step, const char* line,
                                         std::int16_t row, std::int64_t lineNumber);
template Octet* WriteWordsTimeCell<false>(CellBuffer& out, Octet* at, const FieldStep& step, const char* line,
                                          std::int16_t row, std::int64_t lineNumber);
template Octet* WriteWordsTimeCell<true>(CellBuffer& out, Octet* at, const FieldStep& step, const char* line,
                                         std::int16_t row, std::int64_t lineNumber);

Octet* WriteWholeDateCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber) {
  if (!step.groups.inWords) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { WriteDateCellOfLine(out, step, line, row, lineNumber); });
  }
  if (step.groups.secondWord == 0) return WriteWordsDateCell<false>(out, at, step, line, row, lineNumber);
  return WriteWordsDateCell<true>(out, at, step, line, row, lineNumber);
}

Octet* WriteWholeTimeCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber) {
  if (!step.groups.inWords) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { WriteTimeCellOfLine(out, step, line, row, lineNumber); });
  }
  if (step.groups.secondWord == 0) return WriteWordsTimeCell<false>(out, at, step, line, row, lineNumber);
  return WriteWordsTimeCell<true>(out, at, step, line, row, lineNumber);
}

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
