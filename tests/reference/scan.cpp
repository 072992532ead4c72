// The plain first pass of the reference program: the input read line by
// line, as many characters at most at a time as the program's scan counts
// with, and every piece counted; the spinner turned for every one, and the
// place of every worksheet's first line after the first taken before it is
// read.

#include "convert/scan.h"

#include "console/screen.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/text_file.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

TextFile plainScanFile;
constexpr char kPlainSpinner[] = "-\\|/";

struct PlainScanClose {
  ~PlainScanClose() { CloseTextFile(plainScanFile); }
};

}  // namespace

std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, ScanFault& fault,
                       InputMarks* inputMarks) {
  fault = ScanFault{};
  if (options.verbose) {
    WriteOutput("Preprocessing input file\n");
    HideCursor();
  }
  const bool opened = OpenRunInput(plainScanFile, inputName);
  PlainScanClose closesInput;
  if (!opened || !TextFileLength(plainScanFile, totals.inputSize)) {
    fault = ScanFault{plainScanFile.error, plainScanFile.copyFailed};
    return kExitFileFault;
  }
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 2;
  const std::unique_ptr<char, MemoryRelease> line(static_cast<char*>(AllocateMemory(limit + 2)));
  if (!line) return kExitNoMemory;
  const std::int64_t kept = LinesPerWorksheet();
  const std::int64_t enough = options.splitInput || kept == INT64_MAX ? INT64_MAX : kept + 1;
  std::int64_t count = totals.rowCount;
  const bool marks = options.splitInput && inputMarks && kept != INT64_MAX;
  for (;;) {
    if (count >= enough) break;
    const std::int64_t start = TextFilePosition(plainScanFile);
    if (ReadTextLine(plainScanFile, line.get(), limit) == 0) break;
    if (marks && count > 0 && count % kept == 0) inputMarks->worksheetStarts.push_back(start);
    PollBreak();
    ++count;
    if (options.verbose) ShowSpinner(kPlainSpinner[count % 4]);
  }
  if (options.verbose && count > totals.rowCount) EndSpinner(kPlainSpinner[count % 4]);
  totals.rowCount = count;
  if (plainScanFile.failed || !FinishRunInputCopy(plainScanFile)) {
    fault = ScanFault{plainScanFile.error, plainScanFile.copyFailed};
    return kExitFileFault;
  }
  if (options.verbose) ShowNormalCursor();
  return 0;
}
