#include "layout/listing.h"

#include "platform/files.h"
#include "run/exit_codes.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"

#include <cstdio>
#include <string>

void WriteLayoutListing(const FieldSpec* fields, const FileTotals& totals) {
  // The listing is a DOS text file: every line ends in CR LF. It is made in
  // memory before the file is created, so that running out of memory leaves
  // no half-made listing behind.
  std::string listing = "Start_Col   End_Col   Description\r\n";
  long listColumn = 0;
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    long start = listColumn + 1;
    long end = listColumn + field.length;
    listColumn = end;
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "   %6ld    %6ld   ", start, end);  // NOLINT(cert-err33-c): columns of a record of at most 32000 characters always fit
    listing += numbers;
    listing += field.label;
    listing += "\r\n";
  }
  OutputFile file;
  std::string name;
  if (!CreateTempFile(file, name)) {
    ReportError("Cannot create layout file ", WithReason("", file.error));
    EndRun(kExitFileFault);
  }
  WriteOutputFile(file, listing.data(), listing.size());
  CloseOutputFile(file);
}
