#pragma once
// Date and time cells: a date becomes a worksheet date serial, a time a
// fraction of a day, both in NUMBER cells with a special date or time format.

#include "convert/field_step.h"
#include "convert/invalid_fields.h"
#include "layout/layout.h"
#include "wk1/cells.h"
#include "wk1/output.h"

#include <cstdint>
#include <string_view>

// What the text of a date or time field reads as, by the rules of the cells
// below and the run's options.
enum class DateTimeReading : unsigned char {
  kEmpty,    // no cell: blank, or (a date) every digit group reads 0
  kValue,    // a valid date or time
  kInvalid,  // an error cell
};

// Writes the date as a NUMBER cell, an error cell when it is invalid, or
// nothing when it is blank or all zeros, into the worksheet stream or a
// block's cell buffer (Wk1Output or CellBuffer). Invalid data is reported
// with the field's `place`; in the stream, with stopOnInvalid set, it ends
// the run with 250.
void WriteDateCell(Wk1Output& out, std::string_view text, std::int16_t width, const DateLayout& date,
                   CellAddress cell, FieldPlace place);
void WriteDateCell(CellBuffer& out, std::string_view text, std::int16_t width, const DateLayout& date,
                   CellAddress cell, FieldPlace place);

// Writes the time as a NUMBER cell, an error cell when it is invalid, or
// nothing when it is blank, into the worksheet stream or a block's cell
// buffer. Invalid data is reported with the field's `place`; in the
// stream, with stopOnInvalid set, it ends the run with 250.
void WriteTimeCell(Wk1Output& out, std::string_view text, std::int16_t width, const TimeLayout& time,
                   CellAddress cell, FieldPlace place);
void WriteTimeCell(CellBuffer& out, std::string_view text, std::int16_t width, const TimeLayout& time,
                   CellAddress cell, FieldPlace place);

// Reads the text as WriteDateCell and WriteTimeCell do, without writing
// anything: for the programs that look at data before there is a layout.
DateTimeReading ReadDateText(std::string_view text, std::int16_t width, const DateLayout& date);
DateTimeReading ReadTimeText(std::string_view text, std::int16_t width, const TimeLayout& time);

// The same for a field that lies wholly within its line (`step`, in
// `line`), into a block's cell buffer at the cursor `at`, returning the
// cursor past it (see wk1/cells.h); its characters may be read in words
// past its end (see kTextReadSlack). Invalid data is reported as input line
// `lineNumber`'s.
Octet* WriteWholeDateCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber);
Octet* WriteWholeTimeCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber);

// The same for a field whose digit groups lie within its words
// (DigitGroups::inWords): within its one word, or (`kTwoWords`) its two.
template <bool kTwoWords>
Octet* WriteWordsDateCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber);
template <bool kTwoWords>
Octet* WriteWordsTimeCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                          std::int64_t lineNumber);

// Where the digit groups of a date or a time field of `width` characters
// lie, for the converters above.
DigitGroups PlanDateGroups(const DateLayout& date, std::int16_t width);
DigitGroups PlanTimeGroups(const TimeLayout& time, std::int16_t width);

// The format bytes of date and time cells: protected, special, the run's
// date or time format.
std::uint8_t DateCellFormat();
std::uint8_t TimeCellFormat();
