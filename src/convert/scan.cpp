#include "convert/scan.h"

#include "console/screen.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "run/exit_codes.h"
#include "run/options.h"

#include <cstdint>

namespace {

TextFile scanFile;
constexpr char kSpinner[] = "-\\|/";

}  // namespace

std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, int& error) {
  error = 0;
  if (options.verbose) {
    WriteOutput("Preprocessing input file\n");
    HideCursor();
  }
  if (!OpenTextFile(scanFile, inputName)) {
    error = scanFile.error;
    return kExitFileFault;
  }
  if (!TextFileLength(scanFile, totals.inputSize)) {
    error = scanFile.error;
    CloseTextFile(scanFile);
    return kExitFileFault;
  }
  std::size_t limit = static_cast<std::size_t>(totals.recordLength) + 2;
  char* line = static_cast<char*>(AllocateMemory(limit + 2));
  if (!line) {
    CloseTextFile(scanFile);
    return kExitNoMemory;
  }
  // Past the row limit nothing is converted or shown, so without /s the
  // count stops once it is known to be over the limit.
  std::int64_t count = totals.rowCount;
  const std::int64_t enough = options.splitInput ? INT64_MAX : kMaxRows + 1;
  while (count < enough && ReadTextLine(scanFile, line, limit) > 0) {
    PollBreak();
    ++count;
    if (options.verbose) ShowSpinner(kSpinner[count % 4]);
  }
  totals.rowCount = count;
  CloseTextFile(scanFile);
  ReleaseMemory(line);
  // A read that fails is no end of the file: the count would be short.
  if (scanFile.failed) {
    error = scanFile.error;
    return kExitFileFault;
  }
  if (options.verbose) ShowNormalCursor();
  return 0;
}
