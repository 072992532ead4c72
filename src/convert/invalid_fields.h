#pragma once
// The fields that could not be read: each one's report, which says where it
// is (the input line, the field's label, its worksheet column) and why (the
// message of its kind), and the run's count of them for the line that closes
// a run that went on past them.
//
// What a report needs is one plain record, InvalidField, made where the field
// is converted. On the run's own thread it is reported at once; a converter
// that may not report (a worker of the block pass) can keep the records of
// its block as they are and have them reported in the order of the lines.

#include <cstdint>
#include <string>
#include <type_traits>

// Where a field of the input is: what a converter is told besides the cell
// it writes, so that a field it cannot read can be named.
struct FieldPlace {
  std::int64_t line = 0;   // the input line, from 1, counted across every worksheet of the run
  const char* label = "";  // the field's label, kept by the layout for the whole run
};

// One field that could not be read.
struct InvalidField {
  const char* message = "";  // its kind's message, "\nInvalid number in field " and the like
  std::int16_t column = 0;   // the worksheet column, from 0 (the message shows it from 1)
  FieldPlace place;
};
static_assert(std::is_trivially_copyable_v<InvalidField>, "kept and handed back as plain bytes");

// Counts the field and, with messages on, shows the status word
// "Error - Data" and in the message window the message with the column
// from 1 and, on the same line, " (line N, LABEL)".
void ReportInvalidField(const InvalidField& field);

// Forgets the fields counted so far: the start of a conversion.
void ForgetInvalidFields();

// The fields counted since the start of the conversion.
std::int64_t InvalidFieldCount();

// The line that closes a run that went on past invalid fields, as the
// message window takes it: "\n12 fields could not be read, the first on
// line 4", "\n1 field could not be read, on line 4"; empty when there were
// none.
std::string InvalidFieldSummary();
