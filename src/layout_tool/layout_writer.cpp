/*
 * Writes layout lines as text and proves the text by reading it back. CheckLayout gives the text
 * to the layout reader, turns a refusal into a message and a line number, and otherwise compares
 * the fields with the lines they came from, stopping at the first difference. The reader's report
 * passes through one shared buffer, so it is emptied before the reading and taken right after a
 * refusal.
 */
#include "layout_tool/layout_writer.h"

#include "layout/layout.h"
#include "layout_tool/reader_report.h"
#include "run/exit_codes.h"
#include "run/run_fault.h"
#include "run/totals.h"

#include <cstddef>
#include <new>
#include <string>

namespace {

// The descriptor as the reader keeps it: letters after the first in lower
// case, a bare N as N0.
std::string AsRead(const std::string& descriptor) {
  std::string kept = descriptor;
  for (std::size_t i = 1; i < kept.size(); ++i) {
    if (kept[i] >= 'A' && kept[i] <= 'Z') kept[i] = static_cast<char>(kept[i] - 'A' + 'a');
  }
  if (kept == "N" || kept == "n") kept += '0';
  return kept;
}

}  // namespace

std::string LayoutText(const std::vector<LayoutLine>& lines) {
  std::string text;
  for (const LayoutLine& line : lines) {
    text += line.label + "," + std::to_string(line.width) + "," + line.descriptor + "," + (line.include ? "Y" : "N") + "\n";
  }
  return text;
}

long RecordOfReport(const std::string& report) {
  const std::string marker = " in record ";
  // Searched from the end, so that the last mention counts; " in record 12" gives 12.
  std::size_t at = report.rfind(marker);
  if (at == std::string::npos) return 0;
  at += marker.size();
  long record = 0;
  std::size_t digits = 0;
  // Nine digits at most, which a 32-bit long still holds.
  while (at + digits < report.size() && report[at + digits] >= '0' && report[at + digits] <= '9' && digits < 9) {
    record = record * 10 + (report[at + digits] - '0');
    ++digits;
  }
  return digits == 0 ? 0 : record;
}

LayoutCheck CheckLayout(const std::string& text, const std::vector<LayoutLine>& lines) {
  LayoutCheck check;
  FileTotals totals;
  FieldSpec* fields = nullptr;
  TakeReaderReport();
  // The reader reports a refusal and ends the run with a RunFault, which is
  // the answer here; a lack of memory is the program's, not the layout's.
  try {
    fields = ReadLayoutFromText(text, totals);
  } catch (const RunFault& fault) {
    // Thrown on as bad_alloc, so that it is not taken for a refused layout.
    if (fault.errorlevel == kExitNoMemory) throw std::bad_alloc();
    check.accepted = false;
    check.message = TakeReaderReport();
    check.record = RecordOfReport(check.message);
    return check;
  }

  // The record stays 0, as no single line is at fault. The loop below is then skipped, so it
  // indexes both lists only when their sizes agree.
  if (static_cast<std::size_t>(totals.fieldCount) != lines.size()) {
    check.accepted = false;
    check.message = "the layout reads back as " + std::to_string(totals.fieldCount) + " fields, not " + std::to_string(lines.size());
  }
  for (std::size_t i = 0; check.accepted && i < lines.size(); ++i) {
    const FieldSpec& field = fields[i];
    const LayoutLine& line = lines[i];
    if (line.label != field.label || line.width != field.length || AsRead(line.descriptor) != field.descriptor ||
        (line.include ? 1 : 0) != field.include) {
      check.accepted = false;
      check.record = static_cast<long>(i) + 1;
      check.message = "the layout line " + std::to_string(i + 1) + " reads back otherwise than it is written";
    }
  }
  // Reached after a mismatch as well; after a refusal there is nothing to release, as `fields` was
  // never assigned.
  ReleaseLayout(fields);
  return check;
}
