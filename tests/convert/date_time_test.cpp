// Date and time cells: worksheet date serials and fractions of a day.

#include "convert/date_time.h"

#include "convert/converted_cells.h"
#include "convert/field_step.h"
#include "layout/layout.h"
#include "run/options.h"
#include "run/run_fault.h"
#include "wk1/cells.h"
#include "wk1/output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The date layouts of the patterns m/d/y, d.m.yy, d/m and m/y.
constexpr DateLayout kMonthDayYear{0, 3, 0, 6, 0};
// A layout starts with its kind: 0 for day, month and year, 1 for day and month, 2 for month and
// year. The places of the day, month and year groups follow, counted from 0, and a last 1 means a
// year of four digits. So 31.12.1999 has its day at 0, its month at 3 and its year at 6. A group
// the kind lacks has its place left at 0.
constexpr DateLayout kDayMonthLongYear{0, 0, 3, 6, 1};
constexpr DateLayout kDayMonth{1, 0, 3, 0, 0};
constexpr DateLayout kMonthYear{2, 0, 0, 3, 0};
constexpr DateLayout kMonthYearLong{2, 0, 0, 3, 1};

// The time layouts of the patterns h:m:s, h:m, h:m am and h am.
constexpr TimeLayout kHourMinuteSecond{0, 0, 3, 6, 0};
// The kind says which groups there are: 0 for hour, minute and second, 1 for hour and minute, 2
// for the hour alone. The places of the three groups follow, and a last 1 means a 12-hour clock
// with an am or pm mark.
constexpr TimeLayout kHourMinute{1, 0, 3, 0, 0};
constexpr TimeLayout kHourMinuteTwelve{1, 0, 3, 0, 1};
constexpr TimeLayout kHourTwelve{2, 0, 0, 0, 1};
constexpr TimeLayout kHour{2, 0, 0, 0, 0};

// Both marks are below zero, where no expected date serial or fraction of a day lies, so they
// cannot be taken for a value.
constexpr double kNoCell = -1;
constexpr double kError = -2;

struct DateCase {
  const char* text;
  const DateLayout* layout;
  // With 0 no two-digit year is moved; with 99 all but 99 itself are, so 12/31/98 gives 72685, a
  // day in 2098.
  std::int16_t centuryMin;
  // Counted from 1900 and used when the layout has no year group: 93 is 1993, and 199 is 2099, the
  // last year that still gives a date.
  std::int16_t defaultYear;
  std::int16_t defaultDay;
  double serial;  // or kNoCell, kError
};

// Day 1 is 1 January 1900, and 1900 counts as a leap year: 02/28/00 is 59, 02/29/00 is 60 and
// 03/01/00 is 61. So 12/31/99 is 100 years of 365 days, the 24 leap days from 1904 to 1996 and the
// extra day of 1900: 36500 + 24 + 1 = 36525.
const DateCase kDateCases[] = {
    {"12/31/99", &kMonthDayYear, 0, 93, 1, 36525},
    {"01/01/00", &kMonthDayYear, 0, 93, 1, 1},
    {"02/28/00", &kMonthDayYear, 0, 93, 1, 59},
    {"02/29/00", &kMonthDayYear, 0, 93, 1, 60},
    {"03/01/00", &kMonthDayYear, 0, 93, 1, 61},
    {"12/31/00", &kMonthDayYear, 0, 93, 1, 366},
    {"02/29/96", &kMonthDayYear, 0, 93, 1, 35124},
    {"02/29/01", &kMonthDayYear, 0, 93, 1, kError},
    {"02/30/96", &kMonthDayYear, 0, 93, 1, kError},
    {"04/31/99", &kMonthDayYear, 0, 93, 1, kError},
    {"11/31/99", &kMonthDayYear, 0, 93, 1, kError},
    {"12/31/99", &kMonthDayYear, 0, 93, 1, 36525},
    {"13/01/99", &kMonthDayYear, 0, 93, 1, kError},
    {"00/01/99", &kMonthDayYear, 0, 93, 1, kError},
    {"01/32/99", &kMonthDayYear, 0, 93, 1, kError},
    {"01/00/99", &kMonthDayYear, 0, 93, 1, kError},
    {"00/00/00", &kMonthDayYear, 0, 93, 1, kNoCell},
    {"ab/cd/ef", &kMonthDayYear, 0, 93, 1, kNoCell},
    {"        ", &kMonthDayYear, 0, 93, 1, kNoCell},
    {"", &kMonthDayYear, 0, 93, 1, kNoCell},
    // Groups are read like integers: a stray letter ends one, a sign or a
    // blank may begin one, and a short text leaves the last groups short.
    {"12/3x/99", &kMonthDayYear, 0, 93, 1, 36497},
    {"+1/ 2/99", &kMonthDayYear, 0, 93, 1, 36162},
    {"-1/01/99", &kMonthDayYear, 0, 93, 1, kError},
    {"12/31/9", &kMonthDayYear, 0, 93, 1, 3653},
    {"12/31", &kMonthDayYear, 0, 93, 1, 366},
    {"12/3", &kMonthDayYear, 0, 93, 1, 338},
    // A two-digit year below the century minimum is in the next century.
    {"01/01/49", &kMonthDayYear, 50, 93, 1, 54424},
    {"01/01/50", &kMonthDayYear, 50, 93, 1, 18264},
    {"12/31/99", &kMonthDayYear, 99, 93, 1, 36525},
    {"12/31/98", &kMonthDayYear, 99, 93, 1, 72685},
    {"00/00/00", &kMonthDayYear, 50, 93, 1, kNoCell},
    {"01/01/00", &kMonthDayYear, 50, 93, 1, 36526},
    // A four-digit year is taken as written.
    {"31.12.1999", &kDayMonthLongYear, 0, 93, 1, 36525},
    {"01.01.2000", &kDayMonthLongYear, 0, 93, 1, 36526},
    {"29.02.2000", &kDayMonthLongYear, 0, 93, 1, 36585},
    {"01.03.2000", &kDayMonthLongYear, 0, 93, 1, 36586},
    {"29.02.1900", &kDayMonthLongYear, 0, 93, 1, 60},
    {"31.12.2099", &kDayMonthLongYear, 0, 93, 1, 73050},
    {"01.01.2100", &kDayMonthLongYear, 0, 93, 1, kError},
    {"31.12.1899", &kDayMonthLongYear, 0, 93, 1, kError},
    {"01.01.1949", &kDayMonthLongYear, 50, 93, 1, 17899},
    {"01.01.1850", &kDayMonthLongYear, 0, 93, 1, kError},
    {"01.01.1850", &kDayMonthLongYear, 99, 93, 1, kError},
    {"00.00.0000", &kDayMonthLongYear, 0, 93, 1, kError},
    {"00.00.1900", &kDayMonthLongYear, 0, 93, 1, kNoCell},
    {"00.00.1900", &kDayMonthLongYear, 50, 93, 1, kNoCell},
    // Day and month: the year is the default one, never moved.
    {"25/12", &kDayMonth, 0, 93, 1, 34328},
    {"00/00", &kDayMonth, 0, 93, 1, kNoCell},
    {"01/01", &kDayMonth, 50, 10, 1, 3654},
    {"29/02", &kDayMonth, 0, 93, 1, kError},
    {"29/02", &kDayMonth, 0, 96, 1, 35124},
    {"31/12", &kDayMonth, 0, 199, 1, 73050},
    // Month and year: the day is the default one.
    {"12/93", &kMonthYear, 0, 0, 1, 34304},
    {"12/93", &kMonthYear, 0, 0, 15, 34318},
    {"12/49", &kMonthYear, 50, 0, 1, 54758},
    {"00/00", &kMonthYear, 0, 0, 1, kNoCell},
    {"00/00", &kMonthYear, 50, 0, 1, kNoCell},
    {"00/93", &kMonthYear, 0, 0, 1, kError},
    {"12-1993", &kMonthYearLong, 50, 0, 1, 34304},
    {"00-1900", &kMonthYearLong, 0, 0, 1, kNoCell},
};

// Every row goes through a fresh worksheet and is read back, so the stored cell is checked along
// with the arithmetic. The options are set again for each row, since a serial holds only with its
// own century minimum and defaults.
TEST(DateCell, ConvertsTheTableOfDates) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" century minimum " +
                 std::to_string(c.centuryMin));
    OptionsGuard guard;
    options.verbose = 0;
    options.centuryMin = c.centuryMin;
    options.defaultYear = c.defaultYear;
    options.defaultDay = c.defaultDay;
    auto cells = ConvertedCells([&](Wk1Output& out) {
      // The width is the text's own length, so a short text leaves groups outside the field. In
      // 12/31 the year at place 6 has no digits and counts as 0, which gives 31 December 1900,
      // serial 366.
      WriteDateCell(out, c.text, static_cast<std::int16_t>(std::string(c.text).size()), *c.layout, CellAddress{1, 4}, FieldPlace{});
    });
    if (c.serial == kNoCell) {
      // A blank field, or one with day, month and year all zero, makes no cell at all rather than
      // an error cell. The loop has to go on to the next row here, as the checks below need a
      // cell.
      EXPECT_TRUE(cells.empty());
      continue;
    }
    // These two checks end the test when they fail, because cells.at throws for an address that is
    // not there.
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells.count({1, 4}), 1u);
    const Wk1Cell& cell = cells.at({1, 4});
    // No row sets options.dateFormat, so this is the format in force when the test starts. It is
    // checked before the kinds part, as error cells carry it too.
    EXPECT_EQ(cell.format, 0xF2);
    if (c.serial == kError) {
      EXPECT_EQ(cell.kind, CellKind::kError);
    } else {
      EXPECT_EQ(cell.kind, CellKind::kNumber);
      // Serials are whole numbers that a double holds exactly, so no tolerance is needed.
      EXPECT_EQ(cell.value, c.serial);
    }
  }
}

// The reading without a cell says what the cell is: none, a date or an
// error cell, for every case of the table.
TEST(DateCell, IsReadWithoutACellAsTheCellIsWritten) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" century minimum " +
                 std::to_string(c.centuryMin));
    OptionsGuard guard;
    options.centuryMin = c.centuryMin;
    options.defaultYear = c.defaultYear;
    options.defaultDay = c.defaultDay;
    const auto width = static_cast<std::int16_t>(std::string(c.text).size());
    const DateTimeReading expected = c.serial == kNoCell  ? DateTimeReading::kEmpty
                                     : c.serial == kError ? DateTimeReading::kInvalid
                                                          : DateTimeReading::kValue;
    EXPECT_EQ(ReadDateText(c.text, width, *c.layout), expected);
  }
  // Only the field's width is read: what follows it on the line is not.
  EXPECT_EQ(ReadDateText("12/31/99 and more", 8, kMonthDayYear), DateTimeReading::kValue);
  // The eight blanks alone decide the answer. The month 13 comes after them and would make the
  // reading kInvalid if it were looked at.
  EXPECT_EQ(ReadDateText("        13/31/99", 8, kMonthDayYear), DateTimeReading::kEmpty);
}

TEST(DateCell, CarriesTheDateFormatInValidAndErrorCells) {
  const std::uint8_t formats[] = {2, 3, 4};
  for (std::uint8_t dateFormat : formats) {
    OptionsGuard guard;
    options.verbose = 0;
    options.dateFormat = dateFormat;
    auto cells = ConvertedCells([](Wk1Output& out) {
      WriteDateCell(out, "12/31/99", 8, kMonthDayYear, CellAddress{0, 1}, FieldPlace{});
      WriteDateCell(out, "13/31/99", 8, kMonthDayYear, CellAddress{0, 2}, FieldPlace{});
    });
    ASSERT_EQ(cells.size(), 2u);
    // The date format sits in the low four bits below 0xF0, so format 3 gives 0xF3. The error cell
    // must carry the same byte as the valid one.
    EXPECT_EQ(cells.at({0, 1}).format, 0xF0 | dateFormat);
    EXPECT_EQ(cells.at({0, 2}).format, 0xF0 | dateFormat);
    EXPECT_EQ(cells.at({0, 2}).kind, CellKind::kError);
  }
}

TEST(DateCell, IsWrittenByteForByte) {
  OptionsGuard guard;
  TempFolder folder;
  options.verbose = 0;
  // Column 3 and row 2 differ, so an exchange of the two would show in the bytes. The century
  // minimum is not part of the call: it is an option, so the same lambda can give another date
  // later.
  auto write = [](Wk1Output& out) { WriteDateCell(out, "01/01/00", 8, kMonthDayYear, CellAddress{3, 2}, FieldPlace{}); };
  std::string bytes = WrittenBytes(folder, write);
  // Year 00 is below 50 and becomes 2000. The first bytes must be taken before this line, since
  // the option holds for every later write.
  options.centuryMin = 50;
  std::string moved = WrittenBytes(folder, write);
  // 1 January 1900 is 1; moved into the next century it is 36526.
  EXPECT_WORKSHEET(bytes, "0E 00 0D 00 F2 03 00 02 00 00 00 00 00 00 00 F0 3F");
  EXPECT_WORKSHEET(moved, "0E 00 0D 00 F2 03 00 02 00 00 00 00 00 C0 D5 E1 40");
}

struct TimeCase {
  const char* text;
  const TimeLayout* layout;
  double value;  // or kError; a blank time gives kNoCell
};

// A value is the seconds since midnight over 86400: 13:30:00 is 48600 / 86400 = 0.5625. On a
// 12-hour clock the hour runs from 1 to 12, and 12 counts as 0 before pm adds 12 hours: 12:15 am
// is 900 / 86400 and 12:15 pm is 44100 / 86400. Only pm and PM mean the afternoon; Pm, pM or no
// mark leaves the morning hour. Letters in place of digits give midnight, while blanks give no
// cell.
const TimeCase kTimeCases[] = {
    {"13:30:00", &kHourMinuteSecond, 0.5625},
    {"00:00:00", &kHourMinuteSecond, 0},
    {"23:59:59", &kHourMinuteSecond, 0.999988425925926},
    {"12:00:00", &kHourMinuteSecond, 0.5},
    {"24:00:00", &kHourMinuteSecond, kError},
    {"12:60:00", &kHourMinuteSecond, kError},
    {"12:00:60", &kHourMinuteSecond, kError},
    {"-1:00:00", &kHourMinuteSecond, kError},
    {"12:00:-1", &kHourMinuteSecond, kError},
    {"ab:cd:ef", &kHourMinuteSecond, 0},
    {"        ", &kHourMinuteSecond, kNoCell},
    {"", &kHourMinuteSecond, kNoCell},
    {"13:30", &kHourMinuteSecond, 0.5625},
    {"08:05", &kHourMinute, 0.3368055555555556},
    {"23", &kHour, 0.9583333333333334},
    {"12:15 am", &kHourMinuteTwelve, 0.010416666666666666},
    {"12:15 pm", &kHourMinuteTwelve, 0.5104166666666666},
    {"12:15 PM", &kHourMinuteTwelve, 0.5104166666666666},
    {"01:00 PM", &kHourMinuteTwelve, 13.0 / 24},
    {"01:00 Pm", &kHourMinuteTwelve, 1.0 / 24},
    {"01:00 pM", &kHourMinuteTwelve, 1.0 / 24},
    {"11:59 pm", &kHourMinuteTwelve, 0.9993055555555556},
    {"00:30 am", &kHourMinuteTwelve, kError},
    {"13:00 pm", &kHourMinuteTwelve, kError},
    {"07 pm", &kHourTwelve, 0.7916666666666666},
    {"07 am", &kHourTwelve, 0.2916666666666667},
    {"07   ", &kHourTwelve, 0.2916666666666667},
};

TEST(TimeCell, ConvertsTheTableOfTimes) {
  for (const TimeCase& c : kTimeCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    OptionsGuard guard;
    options.verbose = 0;
    auto cells = ConvertedCells([&](Wk1Output& out) {
      WriteTimeCell(out, c.text, static_cast<std::int16_t>(std::string(c.text).size()), *c.layout, CellAddress{3, 6}, FieldPlace{});
    });
    if (c.value == kNoCell) {
      EXPECT_TRUE(cells.empty());
      continue;
    }
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells.count({3, 6}), 1u);
    const Wk1Cell& cell = cells.at({3, 6});
    EXPECT_EQ(cell.format, 0xF7);
    if (c.value == kError) {
      EXPECT_EQ(cell.kind, CellKind::kError);
    } else {
      EXPECT_EQ(cell.kind, CellKind::kNumber);
      // The bits are compared, so a fraction that is off in its last place fails, and so does -0.0
      // where 0 is expected, which == would let pass.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.value), std::bit_cast<std::uint64_t>(c.value))
          << cell.value;
    }
  }
}

TEST(TimeCell, IsReadWithoutACellAsTheCellIsWritten) {
  for (const TimeCase& c : kTimeCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const auto width = static_cast<std::int16_t>(std::string(c.text).size());
    const DateTimeReading expected = c.value == kNoCell  ? DateTimeReading::kEmpty
                                     : c.value == kError ? DateTimeReading::kInvalid
                                                         : DateTimeReading::kValue;
    EXPECT_EQ(ReadTimeText(c.text, width, *c.layout), expected);
  }
  // The first five characters are a valid time, and the 99:99 further on must not turn it into an
  // invalid one.
  EXPECT_EQ(ReadTimeText("07:10 and 99:99", 5, kHourMinute), DateTimeReading::kValue);
}

TEST(TimeCell, TakesMissingMinutesAndSecondsFromTheDefaults) {
  OptionsGuard guard;
  options.verbose = 0;
  // The hour-only layout takes both defaults, while 07:10 has minutes of its own and takes only
  // the seconds. This default of 30 must not reach the second cell.
  options.defaultMinute = 30;
  options.defaultSecond = 15;
  auto cells = ConvertedCells([](Wk1Output& out) {
    WriteTimeCell(out, "07 pm", 5, kHourTwelve, CellAddress{0, 0}, FieldPlace{});
    WriteTimeCell(out, "07:10", 5, kHourMinute, CellAddress{0, 1}, FieldPlace{});
  });
  ASSERT_EQ(cells.size(), 2u);
  // 7 pm is hour 19, so this is 70215 / 86400. The expected value is one division of a whole
  // number of seconds, and the cell has to match it exactly.
  EXPECT_EQ(cells.at({0, 0}).value, (19 * 3600 + 30 * 60 + 15) / 86400.0);
  EXPECT_EQ(cells.at({0, 1}).value, (7 * 3600 + 10 * 60 + 15) / 86400.0);
}

TEST(TimeCell, LooksForTheAfternoonMarkOnlyInItsOwnText) {
  OptionsGuard guard;
  options.verbose = 0;
  // The first five characters are "07 am". If the pm behind them were found, the hour would be 19
  // instead of 7.
  const std::string line = "07 ampm";
  auto cells = ConvertedCells([&](Wk1Output& out) {
    WriteTimeCell(out, std::string_view(line).substr(0, 5), 5, kHourTwelve, CellAddress{0, 0}, FieldPlace{});
    // Here the view runs on past the field, so the width of 5 is the only thing that keeps the pm
    // out; in the call above the view itself ends there.
    WriteTimeCell(out, line, 5, kHourTwelve, CellAddress{0, 1}, FieldPlace{});
  });
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells.at({0, 0}).value, 7.0 / 24);
  EXPECT_EQ(cells.at({0, 1}).value, 7.0 / 24);
}

TEST(TimeCell, CarriesTheTimeFormatInValidAndErrorCells) {
  OptionsGuard guard;
  options.verbose = 0;
  options.timeFormat = 8;
  auto cells = ConvertedCells([](Wk1Output& out) {
    WriteTimeCell(out, "10:15", 5, kHourMinute, CellAddress{0, 1}, FieldPlace{});
    // Minute 75 is out of range, which gives an error cell in the time format rather than no cell.
    WriteTimeCell(out, "10:75", 5, kHourMinute, CellAddress{0, 2}, FieldPlace{});
  });
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells.at({0, 1}).format, 0xF8);
  EXPECT_EQ(cells.at({0, 1}).kind, CellKind::kNumber);
  EXPECT_EQ(cells.at({0, 2}).format, 0xF8);
  EXPECT_EQ(cells.at({0, 2}).kind, CellKind::kError);
}

TEST(DateTimeCell, ShowTheColumnLineAndLabelOfAnInvalidValue) {
  OptionsGuard guard;
  options.verbose = 1;
  PlainTextScreen screen;
  testing::internal::CaptureStdout();
  auto cells = ConvertedCells([](Wk1Output& out) {
    // The message counts fields from 1, so column 4 is shown as field 5 and column 11 below as
    // field 12. The line number comes from FieldPlace, not from the row, which is 1 here.
    WriteDateCell(out, "02/30/99", 8, kMonthDayYear, CellAddress{4, 1}, FieldPlace{7, "Shipped"});
    WriteTimeCell(out, "25:00:00", 8, kHourMinuteSecond, CellAddress{11, 1}, FieldPlace{7, "At"});
  });
  // Text still waiting in the stdio buffer has to reach the captured stream before the capture is
  // read.
  std::fflush(stdout);
  std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_NE(shown.find("\nInvalid date value in field 5 (line 7, Shipped)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nInvalid time value in field 12 (line 7, At)"), std::string::npos) << shown;
  // With stopOnInvalid not set by this test, a message does not replace the cell: both error cells
  // are still written.
  EXPECT_EQ(cells.size(), 2u);
}

TEST(DateTimeCell, StopOnAnInvalidValue) {
  const std::function<void(Wk1Output&)> invalid[] = {
      [](Wk1Output& out) { WriteDateCell(out, "02/30/99", 8, kMonthDayYear, CellAddress{0, 1}, FieldPlace{}); },
      [](Wk1Output& out) { WriteTimeCell(out, "00:30 am", 8, kHourMinuteTwelve, CellAddress{0, 1}, FieldPlace{}); },
  };
  for (const auto& write : invalid) {
    OptionsGuard guard;
    TempFolder folder;
    options.verbose = 0;
    options.stopOnInvalid = 1;
    options.outputName = folder / "out.wk1";
    // Stays 0 if nothing is thrown, so a writer that carries on after the invalid value fails the
    // check for 250 below.
    int errorlevel = 0;
    OpenOutput(worksheet, options.outputName);
    try {
      // A valid cell goes in first, so the run stops with an output already begun, and that output
      // must be gone afterwards too.
      WriteDateCell(worksheet, "12/31/99", 8, kMonthDayYear, CellAddress{0, 0}, FieldPlace{});
      write(worksheet);
      CloseOutput(worksheet);
    } catch (const RunFault& fault) {
      errorlevel = fault.errorlevel;
    }
    // Reached with or without a fault. Both rounds use the same global worksheet, so each has to
    // end its output before the next one opens it.
    AbortOutput(worksheet);
    EXPECT_EQ(errorlevel, 250);
    EXPECT_FALSE(PathExists(options.outputName));
  }
}

// A whole field, read in words, writes what the reader of its text writes:
// layouts of every kind (day, month and year; day and month; month and year;
// four-digit years; times of three, two and one group, on 12-hour clocks),
// groups anywhere in fields of 4 to 16 characters, settings that move the
// defaults and the century, and texts of digits among separators, the
// letters of the marks, blanks and characters from 0x80 on.
TEST(DateTimeCell, AWholeFieldIsReadAsItsText) {
  OptionsGuard guard;
  // The seed is fixed and the generator is defined by the standard, so a failing field comes up
  // again in the next run.
  std::mt19937 random(1993);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto small = [&](int n) { return static_cast<std::int16_t>(below(n)); };
  // 35 of the 50 characters are digits, so many groups hold real numbers while marks, signs and
  // stray bytes still turn up often.
  const char characters[] = "01234567890123456789012345678901234 /:.-+apmPMx\x8a\xc9\xff";
  for (int i = 0; i < 50000; ++i) {
    // One time in three the default day is from 0 to 39, so it can be no day of any month. The
    // year below runs from -10 to 219 and the minute and second up to 69, also past what is valid:
    // both ways must refuse the same values.
    options.defaultDay = below(3) == 0 ? small(40) : std::int16_t{1};
    options.defaultYear = static_cast<std::int16_t>(below(230) - 10);
    options.defaultMinute = small(70);
    options.defaultSecond = small(70);
    options.centuryMin = small(100);
    FieldSpec field;
    field.length = static_cast<std::int16_t>(4 + below(13));
    // A group starts no later than four characters before the field's end, so even a four-digit
    // year fits: in a field of 16 the last place is 12, covering 12 to 15. Places are drawn one by
    // one, so groups may overlap.
    const auto at = [&] { return small(field.length - 3); };
    field.date = DateLayout{small(3), at(), at(), at(), small(2)};
    field.time = TimeLayout{small(3), at(), at(), at(), small(2)};
    const bool date = below(2) == 0;
    FieldStep step;
    step.kind = date ? ConverterKind::kDate : ConverterKind::kTime;
    step.width = field.length;
    step.column = 3;
    step.date = field.date;
    step.time = field.time;
    step.field = &field;
    // The plan depends on the layout and the length alone, so it is made once and serves all four
    // lines below.
    step.groups = date ? PlanDateGroups(field.date, field.length) : PlanTimeGroups(field.time, field.length);
    // The head is made from the format and the column but not the row, which is handed over with
    // each write. Its column must be the one in the cell address below, or the two ways would
    // differ.
    step.head = NumberHeadWord(date ? DateCellFormat() : TimeCellFormat(), step.column);
    for (int round = 0; round < 4; ++round) {
      // The field starts at 7 at the latest and is at most 16 long, so it ends by 23 and at least
      // 25 characters of the line follow it. They are random too, so a reader that let them count
      // would be found out.
      char line[48];
      // The 1 taken off keeps the string's closing zero byte out of the draw.
      for (char& c : line) c = characters[below(sizeof characters - 1)];
      step.start = static_cast<std::uint32_t>(below(8));
      const std::string_view text(line + step.start, static_cast<std::size_t>(field.length));
      TwoWaysCells cells;
      const CellAddress cell{step.column, 5};
      Octet* end = nullptr;
      if (date) {
        end = WriteWholeDateCell(cells.whole, cells.whole.bytes, step, line, 5, 9);
        WriteDateCell(cells.text, text, field.length, field.date, cell, FieldPlace{9, field.label});
      } else {
        end = WriteWholeTimeCell(cells.whole, cells.whole.bytes, step, line, 5, 9);
        WriteTimeCell(cells.text, text, field.length, field.time, cell, FieldPlace{9, field.label});
      }
      // The whole-field writers return the end of what they wrote, and the count of used bytes is
      // set from it here, before the two buffers are compared.
      cells.whole.used = static_cast<std::size_t>(end - cells.whole.bytes);
      ExpectSameCells(cells, std::string(text));
    }
  }
}

}  // namespace
