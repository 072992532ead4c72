#include "layout/layout.h"

#include "platform/memory.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "run/exit_codes.h"
#include "run/leading_integer.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// A line of up to 248 characters and its line feed is one record; a longer
// line is cut after this many characters and its rest is the next record.
constexpr std::size_t kRecordLimit = 249;

// Every valid record is at least one character wide, so a layout of more
// records than this always fails; records beyond it share the last entry.
constexpr long kMaxKeptRecords = kMaxRecordLength + 1;

constexpr std::size_t kTextLimit = sizeof(FieldSpec::label) - 1;

const char* const kLineHeader = "File layout syntax error\n";
const char* const kFileHeader = "Layout file syntax error\n";

// Column of the next included record that has no order value. Counted in a
// wide type: a huge layout fails on its record length, never on this count.
long autoColumn = 0;

// The order value of the record ParseLayoutLine handled last, in full, so
// that a value that does not fit a column number is still reported as given.
long lastOrderValue = 0;

// The layout file, opened once per run.
TextFile layoutFile;

// The blocks ReadLayout holds while it reads, given back, and the file
// closed, when a fault ends the run.
FieldSpec* fieldsBeingRead = nullptr;
std::uint8_t* orderMarks = nullptr;

[[noreturn]] void Refuse(const char* message, const std::string& detail, int errorlevel) {
  ReportError(message, detail);
  ReleaseMemory(orderMarks);
  ReleaseMemory(fieldsBeingRead);
  orderMarks = nullptr;
  fieldsBeingRead = nullptr;
  CloseTextFile(layoutFile);
  EndRun(errorlevel);
}

[[noreturn]] void RefuseLine(const std::string& detail) {
  Refuse(kLineHeader, detail, kExitLayoutFault);
}

[[noreturn]] void RefuseFile(const std::string& detail) {
  Refuse(kFileHeader, detail, kExitLayoutFault);
}

std::string InRecord(long recordNumber) {
  return " in record " + std::to_string(recordNumber);
}

char ToUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits off the next token: commas separate tokens, a run of commas is one
// separator and commas at either end are ignored. A terminator is written
// after the token; `rest` moves past it. Null when no token is left.
char* NextToken(char*& rest) {
  while (*rest == ',') ++rest;
  if (*rest == '\0') return nullptr;
  char* token = rest;
  while (*rest != '\0' && *rest != ',') ++rest;
  if (*rest == ',') *rest++ = '\0';
  return token;
}

// Copies at most kTextLimit characters and terminates the copy.
void CopyText(char* into, const char* from) {
  std::size_t length = 0;
  while (length < kTextLimit && from[length] != '\0') ++length;
  std::memcpy(into, from, length);
  into[length] = '\0';
}

std::int16_t Narrow(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// L: the letter alone.
void ReadLabelDescriptor(const FieldSpec& field, long recordNumber) {
  if (field.descriptor[1] != '\0') {
    RefuseLine(std::string("Invalid format descriptor ") + field.descriptor + InRecord(recordNumber));
  }
}

// N<decimals>: a bare N reads as N0.
void ReadNumberDescriptor(FieldSpec& field, long recordNumber) {
  if (field.descriptor[1] == '\0') std::strcpy(field.descriptor + 1, "0");
  long decimals = LeadingInteger(field.descriptor + 1);
  if (decimals < 0 || decimals > kMaxDecimals) {
    RefuseLine("Number of decimal places specified outside allowed range [0..15]" +
               InRecord(recordNumber));
  }
}

// D<pattern>: d, m and y stand for two digits each, "yy" for a four-digit
// year; any other character stands for one character of the field.
void ReadDateDescriptor(FieldSpec& field, long length, long recordNumber) {
  const char* pattern = field.descriptor + 1;
  DateLayout& date = field.date;
  long count = 0;
  bool yearSeen = false;
  for (const char* p = pattern; *p != '\0'; ++p) {
    switch (*p) {
      case 'd':
        date.dayPos = Narrow(count);
        count += 2;
        break;
      case 'm':
        date.monthPos = Narrow(count);
        count += 2;
        break;
      case 'y':
        if (!yearSeen) date.yearPos = Narrow(count);
        yearSeen = true;
        count += 2;
        break;
      default: count += 1; break;
    }
  }
  if (count != length) {
    RefuseLine("Field length and date format descriptor length do not match" +
               InRecord(recordNumber));
  }
  const char* day = std::strchr(pattern, 'd');
  const char* month = std::strchr(pattern, 'm');
  const char* year = std::strchr(pattern, 'y');
  if (day && month && year) {
    date.kind = 0;
  } else if (day && month) {
    date.kind = 1;
  } else if (month && year && !day) {
    date.kind = 2;
  } else {
    RefuseLine(std::string("Invalid date format ") + field.descriptor + InRecord(recordNumber));
  }
  if (year && year[1] == 'y') date.fourDigitYear = 1;
}

bool IsMarkerStart(char c) {
  return c == 'a' || c == 'p';
}

// T<pattern>: h, m and s stand for two digits each; the m of an "am" or
// "pm" marker is one character of the field like any other.
void ReadTimeDescriptor(FieldSpec& field, long length, long recordNumber) {
  const char* pattern = field.descriptor + 1;
  TimeLayout& time = field.time;
  time.twelveHour = (std::strstr(pattern, "am") || std::strstr(pattern, "pm")) ? 1 : 0;
  long count = 0;
  char before = pattern[0];
  for (const char* p = pattern; *p != '\0'; before = *p, ++p) {
    switch (*p) {
      case 'h':
        time.hourPos = Narrow(count);
        count += 2;
        break;
      case 'm':
        if (IsMarkerStart(before)) {
          count += 1;
        } else {
          time.minutePos = Narrow(count);
          count += 2;
        }
        break;
      case 's':
        time.secondPos = Narrow(count);
        count += 2;
        break;
      default: count += 1; break;
    }
  }
  if (count != length) {
    RefuseLine("Field length and time format descriptor length do not match" +
               InRecord(recordNumber));
  }
  const char* hour = std::strchr(pattern, 'h');
  const char* minute = std::strchr(pattern, 'm');
  if (minute && minute > pattern && IsMarkerStart(minute[-1])) minute = std::strchr(minute + 1, 'm');
  const char* second = std::strchr(pattern, 's');
  if (hour && minute && second) {
    time.kind = 0;
  } else if (hour && minute) {
    time.kind = 1;
  } else if (hour && !second) {
    time.kind = 2;
  } else {
    RefuseLine(std::string("Invalid time format ") + pattern + InRecord(recordNumber));
  }
}

}  // namespace

void ParseLayoutLine(char* record, FieldSpec& field, long recordNumber) {
  field.include = 1;
  bool orderSeen = false;
  lastOrderValue = 0;
  long length = field.length;

  char* rest = record;
  char* token = NextToken(rest);
  if (!token) RefuseLine("Cannot find field label" + InRecord(recordNumber));
  CopyText(field.label, token);

  for (int position = 2; (token = NextToken(rest)) != nullptr; ++position) {
    switch (position) {
      case 2:
        length = LeadingInteger(token);
        break;
      case 3:
        CopyText(field.descriptor, token);
        break;
      case 4: {
        char include = ToUpper(token[0]);
        if (include != 'Y' && include != 'N') {
          RefuseLine("Include field value not 'Y' or 'N'" + InRecord(recordNumber));
        }
        field.include = include == 'Y' ? 1 : 0;
        break;
      }
      case 5: {
        orderSeen = true;
        long order = LeadingInteger(token);
        if (order == 0) {
          RefuseLine(std::string("Invalid order field value ") + token + InRecord(recordNumber));
        }
        lastOrderValue = order;
        // A column beyond 16 bits can never be valid. It is stored as -1,
        // which no accepted order value gives (0 is refused above), and
        // ReadLayout reports it with the value as written. The range is
        // tested on the order value itself, since subtracting 1 from a value
        // held at the lower limit of a long would overflow.
        field.column = (order <= INT16_MIN || order > INT16_MAX + 1L) ? -1 : static_cast<std::int16_t>(order - 1);  // NOLINT(bugprone-narrowing-conversions): the column is the worksheet's 16-bit column word, and both values fit it
        break;
      }
      default:
        RefuseLine(std::string("Invalid field ") + token + InRecord(recordNumber));
    }
  }

  if (field.include == 1) {
    if (!orderSeen) field.column = Narrow(autoColumn);
    ++autoColumn;
  }

  if (length < 1 || length > kMaxFieldLength || field.descriptor[0] == '\0') {
    RefuseLine("Invalid field length or format descriptor" + InRecord(recordNumber));
  }
  field.length = static_cast<std::int16_t>(length);

  for (char* p = field.descriptor + 1; *p != '\0'; ++p) *p = ToLower(*p);

  switch (field.descriptor[0]) {
    case 'L':
    case 'l': ReadLabelDescriptor(field, recordNumber); break;
    case 'N':
    case 'n': ReadNumberDescriptor(field, recordNumber); break;
    case 'D':
    case 'd': ReadDateDescriptor(field, length, recordNumber); break;
    case 'T':
    case 't': ReadTimeDescriptor(field, length, recordNumber); break;
    default:
      RefuseLine(std::string("Invalid format descriptor ") + field.descriptor + InRecord(recordNumber));
  }
}

namespace {

// Reads and checks the layout of the open file, as ReadLayout describes;
// `layoutName` names it in the messages.
FieldSpec* ReadOpenLayout(TextFile& file, const std::string& layoutName, FileTotals& totals) {
  autoColumn = 0;
  char record[kRecordLimit + 1];
  long fieldCount = 0;
  // A signal is acted on between two lines, also in a huge layout.
  while (ReadTextLine(file, record, kRecordLimit) > 0) {
    PollBreak();
    ++fieldCount;
  }
  // A read that fails is no end of the file: the layout would be cut short.
  if (file.failed) Refuse("Error reading layout file", WithReason(layoutName, file.error), kExitFileFault);

  if (!RewindTextFile(file)) Refuse("Error rewinding layout file", WithReason("", file.error), kExitFileFault);

  long kept = fieldCount < kMaxKeptRecords ? fieldCount : kMaxKeptRecords;
  FieldSpec* fields = fieldsBeingRead =
      static_cast<FieldSpec*>(AllocateMemory(static_cast<std::size_t>(kept) * sizeof(FieldSpec)));
  if (!fields) Refuse("Memory allocation failed", "", kExitNoMemory);
  std::uninitialized_value_construct_n(fields, kept);

  long recordLength = 0;
  long includedCount = 0;
  // The first included record whose order value is too large for a column,
  // with that value; it fails the order check when the walk reaches it.
  long wideOrderRecord = 0;
  long wideOrderValue = 0;
  for (long j = 1; j <= fieldCount; ++j) {
    PollBreak();
    if (ReadTextLine(file, record, kRecordLimit) == 0 || file.failed) {
      Refuse("Error reading layout file", WithReason(layoutName, file.error), kExitFileFault);
    }
    std::size_t size = std::strlen(record);
    if (size > 0 && record[size - 1] == '\n') record[size - 1] = '\0';

    FieldSpec& field = fields[(j < kept ? j : kept) - 1];
    if (j > kept) field = FieldSpec();
    ParseLayoutLine(record, field, j);

    recordLength += field.length;
    if (field.include == 1) {
      ++includedCount;
      if (field.column == -1 && lastOrderValue != 0 && wideOrderRecord == 0) {
        wideOrderRecord = j;
        wideOrderValue = lastOrderValue;
      }
    }
  }
  CloseTextFile(file);

  if (includedCount == 0) RefuseFile("No fields specified to include in target WK1 file");
  if (recordLength > kMaxRecordLength) {
    RefuseFile("Maximum record length of " + std::to_string(kMaxRecordLength) + " exceeded");
  }

  // From here on the layout has at most kMaxRecordLength records, all kept.
  std::uint8_t* marks = orderMarks =
      static_cast<std::uint8_t*>(AllocateMemory(static_cast<std::size_t>(includedCount)));
  if (!marks) Refuse("Memory allocation error", "", kExitNoMemory);
  std::memset(marks, 0, static_cast<std::size_t>(includedCount));

  for (long j = 1; j <= fieldCount; ++j) {
    const FieldSpec& field = fields[j - 1];
    if (field.include != 1) continue;
    long column = field.column;
    long order = j == wideOrderRecord ? wideOrderValue : column + 1;
    if (j == wideOrderRecord || column < 0 || column >= includedCount) {
      RefuseFile("Order field value " + std::to_string(order) + InRecord(j) +
                 " exceeds # of fields in file");
    }
    marks[column] = 1;
  }
  for (long mark = 0; mark < includedCount; ++mark) {
    if (marks[mark] == 0) RefuseFile("Order field values must be present for all fields or for no fields");
  }
  ReleaseMemory(marks);
  orderMarks = nullptr;
  fieldsBeingRead = nullptr;

  totals.recordLength = static_cast<std::int16_t>(recordLength);
  totals.fieldCount = static_cast<std::int16_t>(fieldCount);
  totals.includedCount = static_cast<std::int16_t>(includedCount);
  return fields;
}

}  // namespace

FieldSpec* ReadLayout(const std::string& layoutName, FileTotals& totals) {
  if (!OpenTextFile(layoutFile, layoutName)) {
    Refuse("Error opening layout file", WithReason(layoutName, layoutFile.error), kExitFileFault);
  }
  return ReadOpenLayout(layoutFile, layoutName, totals);
}

FieldSpec* ReadLayoutFromText(std::string_view text, FileTotals& totals) {
  OpenTextInMemory(layoutFile, text);
  return ReadOpenLayout(layoutFile, "", totals);
}

void ReleaseLayout(FieldSpec* fields) {
  ReleaseMemory(fields);
}
