// The plain second pass of the reference program: one line at a time on
// the run's own thread, whatever the run's kind and switches, the current
// row shown and a key looked for after every line, every fault met where
// the line is read or converted. The program's own pass is held to it.

#include "convert/rows.h"

#include "console/screen.h"
#include "convert/fields.h"
#include "convert/invalid_fields.h"
#include "convert/sheets.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/text_file.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"
#include "run/utf8.h"
#include "wk1/cells.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

TextFile plainInput;
FieldPlan plainPlan;

[[noreturn]] void FailPlainConversion(std::string_view message, std::string_view detail, std::string_view status,
                                      int errorlevel) {
  if (options.verbose) {
    WriteMessage(message);
    WriteMessage(detail);
    ShowStatusWord(status, kStatusFailureColumn);
  }
  EndRun(errorlevel);
}

constexpr long kPlainEnd = -1;
constexpr long kPlainReadFailed = -2;

// The next line into `line` (room for `limit` + 1 characters), cut at its
// line feed and at its first NUL: its length, kPlainEnd or kPlainReadFailed.
long ReadPlainLine(char* line, std::size_t limit) {
  PollBreak();
  std::size_t read = ReadTextLine(plainInput, line, limit);
  if (plainInput.failed) return kPlainReadFailed;
  if (read == 0) return kPlainEnd;
  if (line[read - 1] == '\n') line[--read] = '\0';
  std::size_t length = 0;
  while (length < read && line[length] != '\0') ++length;
  return static_cast<long>(length);
}

// Longer than the record: in characters when the input is read as UTF-8.
bool PlainTooLong(const char* line, long length, const FileTotals& totals) {
  if (!options.utf8Input) return length > totals.recordLength;
  return CountUtf8Characters(std::string_view(line, static_cast<std::size_t>(length))) >
         static_cast<std::size_t>(totals.recordLength);
}

[[noreturn]] void FailPlainLine(long length, const std::string& inputName, std::int64_t lineNumber) {
  if (length == kPlainReadFailed) {
    FailPlainConversion("\nError reading input file ", WithReason(inputName, plainInput.error), "Error - File",
                        kExitFileFault);
  }
  FailPlainConversion("\nInvalid record length in file ", inputName + " (line " + std::to_string(lineNumber) + ")",
                      "Error - Layout", kExitLayoutFault);
}

struct PlainInputClose {
  ~PlainInputClose() { CloseTextFile(plainInput); }
};

}  // namespace

// The reference converts one line after the other, whatever the places
// the scan found.
void ConvertRows(const std::string& inputName, SheetOutput& out, const FieldSpec* fields, const FileTotals& totals,
                 std::uint16_t titles, NextWorksheet next, const WorksheetParts*, const InputMarks*) {
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 1;
  // Room for the whole-field readers to read past the line's end.
  std::unique_ptr<char, MemoryRelease> held(static_cast<char*>(AllocateMemory(limit + 1 + kTextReadSlack)));
  char* line = held.get();
  if (options.verbose) ShowStatusWord("Running");
  if (!line) FailPlainConversion("\nMemory allocation error", "", "Error - Memory", kExitNoMemory);
  PlainInputClose closesInput;
  if (!OpenRunInput(plainInput, inputName)) {
    FailPlainConversion("\nCan't open file ", WithReason(inputName, plainInput.error), "Error - File",
                        kExitFileFault);
  }
  PlanFields(plainPlan, fields, totals);
  ForgetInvalidFields();
  const std::int64_t firstRow = titles ? 1 : 0;
  const std::int64_t perWorksheet = LinesPerWorksheet();
  std::int64_t worksheetLines = 0;
  std::int64_t row = firstRow;
  for (std::int64_t lines = 0; lines < totals.rowCount; ++lines) {
    const long length = ReadPlainLine(line, limit);
    if (length == kPlainEnd) break;
    if (length == kPlainReadFailed || PlainTooLong(line, length, totals)) FailPlainLine(length, inputName, lines + 1);
    if (worksheetLines == perWorksheet) {
      if (options.verbose) DrawScreen();
      next(out, fields, totals);
      row = firstRow;
      worksheetLines = 0;
    }
    if (options.verbose) ShowCurrentRow(lines + 1);
    if (out.kind == OutputKind::kWk1) {
      ConvertLine(*out.wk1, plainPlan, line, static_cast<std::size_t>(length), static_cast<std::int16_t>(row),
                  lines + 1);
    } else {
      ConvertLine(out.lineCells, plainPlan, line, static_cast<std::size_t>(length), static_cast<std::int16_t>(row),
                  lines + 1);
      WriteLineCells(out, row);
    }
    ++row;
    ++worksheetLines;
    if (options.verbose && KeyLookDue() && KeyWaiting()) PauseRun("Running");
  }
  if (options.verbose) {
    const std::int64_t count = out.wk1->unmappedCharacters;
    if (count > 0) {
      WriteMessage("\n" + std::to_string(count) +
                   (count == 1 ? " character had no WK1 form and was written as ?"
                               : " characters had no WK1 form and were written as ?"));
    }
    ShowStatusWord("Done");
  }
}
