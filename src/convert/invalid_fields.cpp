#include "convert/invalid_fields.h"

#include "run/options.h"
#include "run/report.h"

namespace {

std::int64_t invalidCount = 0;
std::int64_t firstInvalidLine = 0;

// The label as a message shows it: a control character, which the terminal
// would act on, shows as a question mark.
std::string ShownLabel(const char* label) {
  std::string shown = label;
  for (char& c : shown) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

void ReportInvalidField(const InvalidField& field) {
  if (invalidCount++ == 0) firstInvalidLine = field.place.line;
  if (!options.verbose) return;
  ShowStatusWord("Error - Data");
  WriteMessage(field.message);
  WriteMessageNumber(static_cast<std::int16_t>(field.column + 1));
  WriteMessage(" (line " + std::to_string(field.place.line) + ", " + ShownLabel(field.place.label) + ")");
}

void ForgetInvalidFields() {
  invalidCount = 0;
  firstInvalidLine = 0;
}

std::int64_t InvalidFieldCount() {
  return invalidCount;
}

std::string InvalidFieldSummary() {
  if (invalidCount == 0) return {};
  const std::string line = std::to_string(firstInvalidLine);
  if (invalidCount == 1) return "\n1 field could not be read, on line " + line;
  return "\n" + std::to_string(invalidCount) + " fields could not be read, the first on line " + line;
}
