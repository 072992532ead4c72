// The plain way of converting the fields of a line, kept as the reference
// that the program's own conversion is checked against: the layout's
// descriptors read for every field, a heap copy of every number field read
// by the general number reader, every record written field by field through
// PutWord and PutByte. Built into the reference program in place of the
// program's field plan, cell records, label and number cells and date and
// time cells.

#include "console/screen.h"
#include "convert/date_time.h"
#include "convert/fields.h"
#include "convert/invalid_fields.h"
#include "convert/label_number.h"
#include "convert/number_reader.h"
#include "platform/memory.h"
#include "run/characters.h"
#include "run/code_page.h"
#include "run/exit_codes.h"
#include "run/leading_integer.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/run_fault.h"
#include "run/utf8.h"
#include "wk1/cells.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// ---- Cell records ----

namespace {

// The plain way of writing a byte: through PutByte into the worksheet
// stream, appended in a block's cell buffer.
void PutPlainByte(Wk1Output& out, std::uint8_t value) {
  PutByte(out, value);
}
void PutPlainByte(CellBuffer& cells, std::uint8_t value) {
  cells.bytes[cells.used++] = static_cast<Octet>(value);
}

template <typename Cells>
void PutPlainWord(Cells& out, std::uint16_t value) {
  PutPlainByte(out, static_cast<std::uint8_t>(value & 0xFF));
  PutPlainByte(out, static_cast<std::uint8_t>(value >> 8));
}

constexpr std::uint16_t kFormulaOpcode = 0x0010;

template <typename Cells>
void WriteCellHeader(Cells& out, std::uint16_t opcode, std::uint16_t length, std::uint8_t format,
                     std::int16_t column, std::int16_t row) {
  PutPlainWord(out, opcode);
  PutPlainWord(out, length);
  PutPlainByte(out, format);
  PutPlainWord(out, static_cast<std::uint16_t>(column));
  PutPlainWord(out, static_cast<std::uint16_t>(row));
}

template <typename Cells>
void PutPlainLabel(Cells& out, std::int16_t column, std::int16_t row, char prefix, std::string_view text) {
  auto length = static_cast<std::uint16_t>(text.size() + 7);
  WriteCellHeader(out, kOpcodeLabel, length, kLabelFormat, column, row);
  PutPlainByte(out, static_cast<std::uint8_t>(prefix));
  for (char character : text) PutPlainByte(out, static_cast<std::uint8_t>(character));
  PutPlainByte(out, 0);
}

template <typename Cells>
void PutPlainNumber(Cells& out, std::uint8_t format, std::int16_t column, std::int16_t row, double value) {
  WriteCellHeader(out, kOpcodeNumber, 13, format, column, row);
  auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) PutPlainByte(out, static_cast<std::uint8_t>(bits >> (8 * i)));
}

template <typename Cells>
void PutPlainError(Cells& out, std::int16_t row, std::int16_t column, std::uint8_t format) {
  WriteCellHeader(out, kFormulaOpcode, 17, format, column, row);
  PutPlainWord(out, 0);
  PutPlainWord(out, 0);
  PutPlainWord(out, 0);
  PutPlainByte(out, 0xF0);
  PutPlainByte(out, 0x7F);
  PutPlainWord(out, 2);
  PutPlainByte(out, 0x20);
  PutPlainByte(out, 0x03);
}

// A field that is not valid: in the stream, the report and the end of the
// run or an error cell; in a cell buffer, the same or (a block's, messages
// off, error cells for invalid data) the error cell alone.
void ReportPlainFault(const char* message, std::int16_t column, FieldPlace place) {
  ReportInvalidField(InvalidField{message, column, place});
  if (options.stopOnInvalid) EndRun(kExitInvalidData);
}

void RejectField(Wk1Output& out, const char* message, std::uint8_t format, std::int16_t row,
                 std::int16_t column, FieldPlace place) {
  ReportPlainFault(message, column, place);
  PutPlainError(out, row, column, format);
}

// A line's buffer on the run's thread reports as the stream does; a block's
// reports nothing.
void RejectField(CellBuffer& cells, const char* message, std::uint8_t format, std::int16_t row, std::int16_t column,
                 FieldPlace place) {
  if (cells.reportsFaults) ReportPlainFault(message, column, place);
  PutPlainError(cells, row, column, format);
}

}  // namespace

// ---- Label and number cells ----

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

[[noreturn]] void EndPlainForMemory() {
  if (options.verbose) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  }
  EndRun(kExitNoMemory);
}

void FailNumberMemory(Wk1Output&) {
  EndPlainForMemory();
}

void FailNumberMemory(CellBuffer& cells) {
  if (cells.reportsFaults) EndPlainForMemory();
  NoteInCells(cells, nullptr, 0, "", true);
}

bool IsPlainBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

template <typename Cells>
void WritePlainLabel(Cells& out, std::string_view text, std::int16_t width, std::int16_t row, std::int16_t column,
                     char prefix) {
  text = UpToWidth(text, width);
  // Trailing blanks go; a text of blanks only keeps its first one.
  std::size_t length = text.size();
  while (length > 1 && text[length - 1] == ' ') --length;
  PutPlainLabel(out, column, row, prefix, text.substr(0, length));
}

template <typename Cells>
void WritePlainNumber(Cells& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                      std::int16_t row, std::int16_t column, FieldPlace place) {
  const std::uint8_t format = NumberFormatByte(decimals);
  const std::size_t capacity = static_cast<std::size_t>(std::max<std::int16_t>(width, 0));
  char* copy = static_cast<char*>(AllocateMemory(capacity + 1));
  if (copy == nullptr) {
    FailNumberMemory(out);
    return;
  }
  text = UpToWidth(text, width);
  const std::size_t length = text.size();
  std::memcpy(copy, text.data(), length);
  copy[length] = '\0';

  if (IsPlainBlank(std::string_view(copy, length))) {
    ReleaseMemory(copy);
    return;
  }
  const bool hasPoint = std::find(copy, copy + length, '.') != copy + length;
  double value = 0;
  if (ReadDecimalNumber(copy, length, value) != length) {
    ReleaseMemory(copy);
    RejectField(out, "\nInvalid number in field ", format, row, column, place);
    return;
  }
  // Implied decimals: one division by ten per place, each quotient rounded
  // before the next (not the same as one division by a power of ten).
  if (!hasPoint) {
    for (std::int16_t place = 0; place < decimals; ++place) value /= 10.0;
  }
  ReleaseMemory(copy);
  PutPlainNumber(out, format, column, row, value);
}

}  // namespace

// ---- Date and time cells ----

namespace {

// Days before the first of each month in a year that is not a leap year.
constexpr std::int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151,
                                               181, 212, 243, 273, 304, 334};

// Years count from 1900; the worksheet's dates run to 2099.
constexpr std::int16_t kLastYear = 199;

// A digit group that is not simply two digits, read like a plain integer:
// leading white space, one sign, digits up to the first other character; no
// digits read as 0.
std::int16_t ReadIrregularGroup(const char* at, const char* end) {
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

// The digit group of `size` characters at `position`. Characters beyond the
// end of the text are absent, so a group near the end can be shorter or
// empty.
inline std::int16_t ReadGroup(std::string_view text, std::int16_t position, std::size_t size) {
  const auto start = static_cast<std::size_t>(position);
  if (position < 0 || start >= text.size()) return 0;
  const char* at = text.data() + start;
  const std::size_t available = std::min(size, text.size() - start);
  if (available == 2 && IsDigit(at[0]) && IsDigit(at[1])) {
    return static_cast<std::int16_t>((at[0] - '0') * 10 + (at[1] - '0'));
  }
  if (available == 4 && IsDigit(at[0]) && IsDigit(at[1]) && IsDigit(at[2]) && IsDigit(at[3])) {
    return static_cast<std::int16_t>((at[0] - '0') * 1000 + (at[1] - '0') * 100 +
                                     (at[2] - '0') * 10 + (at[3] - '0'));
  }
  return ReadIrregularGroup(at, at + available);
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

// True when the text carries the afternoon mark, "pm" or "PM".
bool HasAfternoonMark(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((text[i - 1] == 'p' && text[i] == 'm') || (text[i - 1] == 'P' && text[i] == 'M')) return true;
  }
  return false;
}

template <typename Cells>
void WritePlainDate(Cells& out, std::string_view text, std::int16_t width, const DateLayout& date,
                    std::int16_t row, std::int16_t column, FieldPlace place) {
  const auto format = static_cast<std::uint8_t>(0xF0 | options.dateFormat);
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  if (IsPlainBlank(text)) return;

  std::int16_t day = 0;
  std::int16_t month = ReadGroup(text, date.monthPos, 2);
  std::int16_t year = 0;
  switch (date.kind) {
    case 1:
      day = ReadGroup(text, date.dayPos, 2);
      year = options.defaultYear;
      if (day == 0 && month == 0) return;
      break;
    case 2:
      day = options.defaultDay;
      year = ReadYear(text, date);
      if (month == 0 && year == 0) return;
      year = ApplyCenturyMinimum(year, date);
      break;
    default:
      day = ReadGroup(text, date.dayPos, 2);
      year = ReadYear(text, date);
      if (day == 0 && month == 0 && year == 0) return;
      year = ApplyCenturyMinimum(year, date);
      break;
  }
  if (!IsValidDate(day, month, year)) {
    RejectField(out, "\nInvalid date value in field ", format, row, column, place);
    return;
  }
  PutPlainNumber(out, format, column, row, static_cast<double>(DateSerial(day, month, year)));
}

template <typename Cells>
void WritePlainTime(Cells& out, std::string_view text, std::int16_t width, const TimeLayout& time,
                    std::int16_t row, std::int16_t column, FieldPlace place) {
  const auto format = static_cast<std::uint8_t>(0xF0 | options.timeFormat);
  text = text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
  if (IsPlainBlank(text)) return;

  const bool afternoon = time.twelveHour && HasAfternoonMark(text);
  const std::int16_t hour = ReadGroup(text, time.hourPos, 2);
  std::int16_t minute = options.defaultMinute;
  std::int16_t second = options.defaultSecond;
  if (time.kind == 0 || time.kind == 1) minute = ReadGroup(text, time.minutePos, 2);
  if (time.kind == 0) second = ReadGroup(text, time.secondPos, 2);

  const bool hourValid = time.twelveHour ? hour >= 1 && hour <= 12 : hour >= 0 && hour <= 23;
  if (!hourValid || minute < 0 || minute > 59 || second < 0 || second > 59) {
    RejectField(out, "\nInvalid time value in field ", format, row, column, place);
    return;
  }
  // On a 12-hour clock 12 AM is midnight and 12 PM noon.
  std::int32_t hourOfDay = hour;
  if (time.twelveHour) hourOfDay = hour % 12 + (afternoon ? 12 : 0);
  const std::int32_t seconds = 3600 * hourOfDay + 60 * minute + second;
  PutPlainNumber(out, format, column, row, static_cast<double>(seconds) / 86400.0);
}

}  // namespace

// ---- The field walk ----

namespace {

// The implied decimals of an N field: the number after its letter, read as
// the layout reader read it when it checked the range 0 to 15.
std::int16_t DecimalPlaces(const char* descriptor) {
  return static_cast<std::int16_t>(LeadingInteger(descriptor + 1));
}

// Hands the field's text to the converter its descriptor names.
template <typename Cells>
void ConvertField(Cells& out, const FieldSpec& field, std::string_view text, std::int16_t row,
                  std::int64_t lineNumber) {
  const FieldPlace place{lineNumber, field.label};
  switch (field.descriptor[0]) {
    case 'L':
    case 'l': WritePlainLabel(out, text, field.length, row, field.column, options.labelPrefix); break;
    case 'N':
    case 'n': WritePlainNumber(out, text, field.length, DecimalPlaces(field.descriptor), row, field.column, place); break;
    case 'D':
    case 'd': WritePlainDate(out, text, field.length, field.date, row, field.column, place); break;
    case 'T':
    case 't': WritePlainTime(out, text, field.length, field.time, row, field.column, place); break;
    default: break;
  }
}

// ---- Lines read as UTF-8 (/u) ----
//
// The widths count characters. Each field's text is taken character by
// character; a label that is not well formed is invalid, and is written in
// WK1 as code page 850 (a character without a byte there as ?, counted),
// else as its UTF-8 bytes; a date or a time is read with one byte for each
// character, every character other than plain ASCII standing as 0x80.

std::string PlainCodePage850(std::string_view text, std::int64_t& unmapped) {
  std::string bytes;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const Utf8Character character = ReadUtf8Character(at, end);
    unsigned char byte = 0;
    if (CodePage850Byte(character.code, byte)) {
      bytes += static_cast<char>(byte);
    } else {
      bytes += '?';
      ++unmapped;
    }
    at += character.size;
  }
  return bytes;
}

std::string PlainOneBytePerCharacter(std::string_view text) {
  std::string bytes;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const Utf8Character character = ReadUtf8Character(at, end);
    bytes += character.size == 1 && character.valid ? *at : static_cast<char>(0x80);
    at += character.size;
  }
  return bytes;
}

template <typename Cells>
void ConvertPlainUtf8Field(Cells& out, const FieldSpec& field, std::string_view text, std::int16_t row,
                           std::int64_t lineNumber) {
  const FieldPlace place{lineNumber, field.label};
  const auto size = static_cast<std::int16_t>(text.size());
  switch (field.descriptor[0]) {
    case 'L':
    case 'l':
      if (!IsValidUtf8(text)) {
        RejectField(out, "\nInvalid text in field ", kLabelFormat, row, field.column, place);
      } else if (options.outputKind == OutputKind::kWk1) {
        const std::string bytes = PlainCodePage850(text, out.unmappedCharacters);
        WritePlainLabel(out, bytes, static_cast<std::int16_t>(bytes.size()), row, field.column, options.labelPrefix);
      } else {
        WritePlainLabel(out, text, size, row, field.column, options.labelPrefix);
      }
      break;
    case 'N':
    case 'n': WritePlainNumber(out, text, size, DecimalPlaces(field.descriptor), row, field.column, place); break;
    case 'D':
    case 'd': {
      const std::string bytes = PlainOneBytePerCharacter(text);
      WritePlainDate(out, bytes, static_cast<std::int16_t>(bytes.size()), field.date, row, field.column, place);
      break;
    }
    case 'T':
    case 't': {
      const std::string bytes = PlainOneBytePerCharacter(text);
      WritePlainTime(out, bytes, static_cast<std::int16_t>(bytes.size()), field.time, row, field.column, place);
      break;
    }
    default: break;
  }
}

// The line cut into its fields by characters, reached as below.
template <typename Cells>
void ConvertPlainUtf8Fields(Cells& out, const char* line, std::size_t length, const FieldSpec* fields,
                            const FileTotals& totals, std::int16_t row, std::int64_t lineNumber) {
  std::vector<std::string_view> characters;
  for (const char* at = line; at < line + length;) {
    const Utf8Character character = ReadUtf8Character(at, line + length);
    characters.emplace_back(at, character.size);
    at += character.size;
  }
  std::size_t start = 0;
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    auto width = static_cast<std::size_t>(field.length);
    if (field.include) {
      std::string text;
      for (std::size_t c = start; c < start + width && c < characters.size(); ++c) text += characters[c];
      ConvertPlainUtf8Field(out, field, text, row, lineNumber);
    }
    if (start + width > characters.size()) return;
    start += width;
  }
}

// Cuts the line into its fields. A field is reached when every field before
// it lies wholly within the line; the first one that does not is still given
// the part of it that does (possibly nothing), and the walk ends there.
template <typename Cells>
void ConvertFields(Cells& out, const char* line, std::size_t length, const FieldSpec* fields,
                   const FileTotals& totals, std::int16_t row, std::int64_t lineNumber) {
  if (options.utf8Input) {
    ConvertPlainUtf8Fields(out, line, length, fields, totals, row, lineNumber);
    return;
  }
  std::size_t start = 0;
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    auto width = static_cast<std::size_t>(field.length);
    if (field.include) {
      std::size_t available = length - start;
      ConvertField(out, field, std::string_view(line + start, width < available ? width : available),
                   row, lineNumber);
    }
    if (start + width > length) return;
    start += width;
  }
}

}  // namespace

void PlanFields(FieldPlan& plan, const FieldSpec* fields, const FileTotals& totals) {
  plan.fields = fields;
  plan.fieldCount = totals.fieldCount;
}

std::size_t MostLineBytes(const FieldSpec* fields, int fieldCount) {
  std::size_t bytes = 0;
  for (int i = 0; i < fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    if (!field.include) continue;
    const bool label = field.descriptor[0] == 'L' || field.descriptor[0] == 'l';
    // Read as UTF-8 a label keeps up to four bytes a character (but in
    // WK1), or is invalid, an error cell.
    const std::size_t perCharacter = options.utf8Input && options.outputKind != OutputKind::kWk1 ? 4 : 1;
    const std::size_t labelBytes = 11 + perCharacter * static_cast<std::size_t>(field.length);
    bytes += label ? std::max<std::size_t>(labelBytes, options.utf8Input ? 21 : 0) : 21;
  }
  return bytes;
}

// A label becomes at most three bytes of UTF-8 a byte and two quotes (read
// as UTF-8: four a character, or two for a doubled quote), any other field
// at most 24 characters; a comma or the line end a column.
std::size_t MostCsvLineBytes(const FieldSpec* fields, int fieldCount, int columns) {
  std::size_t bytes = static_cast<std::size_t>(columns);
  for (int i = 0; i < fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    if (!field.include) continue;
    const bool label = field.descriptor[0] == 'L' || field.descriptor[0] == 'l';
    const std::size_t perCharacter = options.utf8Input ? 4 : 3;
    bytes += label ? 2 + perCharacter * static_cast<std::size_t>(field.length) : 24;
  }
  return bytes;
}

void ConvertLine(Wk1Output& out, const FieldPlan& plan, const char* line, std::size_t length,
                 std::int16_t row, std::int64_t lineNumber) {
  FileTotals totals;
  totals.fieldCount = static_cast<std::int16_t>(plan.fieldCount);
  ConvertFields(out, line, length, plan.fields, totals, row, lineNumber);
}

void ConvertLine(CellBuffer& out, const FieldPlan& plan, const char* line, std::size_t length,
                 std::int16_t row, std::int64_t lineNumber) {
  FileTotals totals;
  totals.fieldCount = static_cast<std::int16_t>(plan.fieldCount);
  ConvertFields(out, line, length, plan.fields, totals, row, lineNumber);
}

// The heading row's labels, written the plain way too.
void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, CellAddress cell, char prefix) {
  WritePlainLabel(out, text, width, cell.row, cell.column, prefix);
}

void WriteLabelCell(CellBuffer& cells, std::string_view text, std::int16_t width, CellAddress cell, char prefix) {
  WritePlainLabel(cells, text, width, cell.row, cell.column, prefix);
}
