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

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

TextFile scanFile;
constexpr char kSpinner[] = "-\\|/";
void (*afterScan)() = nullptr;

}  // namespace

std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, ScanFault& fault,
                       InputMarks* marks) {
  fault = ScanFault{};
  if (options.verbose) {
    WriteOutput("Preprocessing input file\n");
    HideCursor();
  }
  // The input, closed however the scan ends (a break may end the run).
  struct InputClose {
    ~InputClose() { CloseTextFile(scanFile); }
  };
  const bool opened = OpenRunInput(scanFile, inputName);
  InputClose closesInput;
  if (!opened || !TextFileLength(scanFile, totals.inputSize)) {
    fault = ScanFault{scanFile.error, scanFile.copyFailed};
    return kExitFileFault;
  }
  // The lines are counted as a reading of `limit` characters at most at a
  // time would count them (an over-long line is as many pieces as that
  // reading gives), but a buffer of the file at a time, without copying
  // them. The line buffer of such a reading is still taken, so that memory
  // that has run out is met here as before.
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 2;
  const std::unique_ptr<char, MemoryRelease> line(static_cast<char*>(AllocateMemory(limit + 2)));
  if (!line) return kExitNoMemory;
  // Past the row limit nothing is converted or shown, so without /s the
  // count stops once it is known to be over the limit.
  const std::int64_t kept = LinesPerWorksheet();
  const std::int64_t enough = options.splitInput || kept == INT64_MAX ? INT64_MAX : kept + 1;
  TextPieces pieces;
  pieces.count = totals.rowCount;
  // The worksheets of /s are read from their first lines only in WK1
  // (convert/side_by_side.h); the lines of the first worksheet in blocks.
  if (marks && options.splitInput && options.outputKind == OutputKind::kWk1) {
    pieces.markEvery = kept;
    pieces.marks = &marks->worksheetStarts;
  } else if (marks) {
    pieces.markEvery = kMarkedLines;
    pieces.markUntil = std::min(kept, kMarkedLines * kMostLineMarks);
    pieces.marks = &marks->lineStarts;
  }
  bool more = true;
  while (more) {
    more = CountTextPieces(scanFile, limit, enough, pieces);
    PollBreak();
    if (options.verbose && more) ShowSpinner(kSpinner[pieces.count % 4]);
  }
  // The spinner stops on the character of the last line counted.
  if (options.verbose && pieces.count > totals.rowCount) EndSpinner(kSpinner[pieces.count % 4]);
  totals.rowCount = pieces.count;
  // A read that fails is no end of the file: the count would be short. A
  // stream read once is copied up to where the count stopped.
  if (scanFile.failed || !FinishRunInputCopy(scanFile)) {
    fault = ScanFault{scanFile.error, scanFile.copyFailed};
    return kExitFileFault;
  }
  if (options.verbose) ShowNormalCursor();
  if (afterScan) afterScan();
  return 0;
}

void RunAfterScan(void (*hook)()) {
  afterScan = hook;
}
