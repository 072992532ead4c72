#include "convert/rows.h"

#include "console/screen.h"
#include "convert/fields.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/report.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

TextFile inputFile;
FieldPlan plan;
constexpr int kLineFeed = 10;

// Ends the pass on one of its own failures: message, status word, worksheet
// removed, errorlevel.
[[noreturn]] void FailConversion(Wk1Output& out, std::string_view message,
                                 std::string_view detail, std::string_view status, int errorlevel) {
  if (options.verbose) {
    WriteMessage(message);
    WriteMessage(detail);
    ShowStatusWord(status, kStatusFailureColumn);
  }
  AbortOutput(out);
  ExitProcess(errorlevel);
}

// Offered after a key press: the run pauses and the user may cancel it.
void PauseDialog(Wk1Output& out) {
  ReadKey();
  ShowStatusWord("Paused");
  ClearMessageWindow();
  MoveMessageCursor(2, 2);
  AskInMessageWindow("Cancel processing? (Y/N) ");
  int key = ReadKeyInMessageWindow();
  if (key == kLineFeed) key = ReadKeyInMessageWindow();
  DropLineEndOfAnswer();
  if (key != kNoKey && std::toupper(key) == 'Y') {
    ShowStatusWord("Cancelled");
    WriteMessage("\nCancelled at user request");
    AbortOutput(out);
    ExitProcess(kExitCancelled);
  }
  ShowStatusWord("Running");
}

}  // namespace

// Compiled on its own: inlined into the driver's run, which calls it once,
// the conversion loop came out about a quarter slower.
[[gnu::noinline]] void ConvertRows(const std::string& inputName, Wk1Output& out,
                                   const FieldSpec* fields, const FileTotals& totals,
                                   std::uint16_t titles, NextWorksheet next) {
  std::size_t limit = static_cast<std::size_t>(totals.recordLength) + 1;
  char* line = static_cast<char*>(AllocateMemory(limit + 1));
  if (options.verbose) ShowStatusWord("Running");
  if (!line) FailConversion(out, "\nMemory allocation error", "", "Error - Memory", kExitNoMemory);
  if (!OpenTextFile(inputFile, inputName)) {
    FailConversion(out, "\nCan't open file ", inputName, "Error - File", kExitFileFault);
  }

  PlanFields(plan, fields, totals);
  const auto firstRow = static_cast<std::int16_t>(titles ? 1 : 0);
  std::int16_t row = firstRow;
  std::int64_t shownLine = 1;
  for (std::int64_t lines = 0; lines < totals.rowCount; ++lines) {
    PollBreak();
    std::size_t read = ReadTextLine(inputFile, line, limit);
    // A read that fails is no end of the file, and the line it cut short is
    // not converted.
    if (inputFile.failed) {
      FailConversion(out, "\nError reading input file ", inputName, "Error - File", kExitFileFault);
    }
    if (read == 0) break;
    if (line[read - 1] == '\n') line[--read] = '\0';
    // The line ends at its first NUL character, if it holds one.
    const void* nul = std::memchr(line, '\0', read);
    std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line) : read;
    if (length > static_cast<std::size_t>(totals.recordLength)) {
      FailConversion(out, "\nInvalid record length in file ", inputName, "Error - Layout",
                     kExitLayoutFault);
    }
    if (lines > 0 && lines % kMaxRows == 0) {
      next(out, fields, totals);
      row = firstRow;
    }
    if (options.verbose) ShowCurrentRow(shownLine++);
    ConvertLine(out, plan, line, length, row);
    ++row;
    if (options.verbose && KeyWaiting()) PauseDialog(out);
  }

  if (options.verbose) ShowStatusWord("Done");
  CloseTextFile(inputFile);
  ReleaseMemory(line);
}
