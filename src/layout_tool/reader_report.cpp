#include "layout_tool/reader_report.h"

#include "run/report.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

// ReportError takes no memory, so that it can report that there is none:
// the report is kept in a buffer of its own.
char report[512];
std::size_t reportSize = 0;

void Keep(std::string_view text) {
  std::size_t size = text.size() < sizeof report - reportSize ? text.size() : sizeof report - reportSize;
  std::memcpy(report + reportSize, text.data(), size);
  reportSize += size;
}

}  // namespace

void ReportError(std::string_view message, std::string_view detail) {
  reportSize = 0;
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  Keep(message);
  if (!detail.empty()) {
    if (!message.empty()) Keep(": ");
    Keep(detail);
  }
}

void ShowStatusWord(std::string_view, int) {}

void ShowCurrentRow(std::int64_t) {}

void WriteMessage(std::string_view) {}

void WriteMessageNumber(std::int16_t) {}

std::string TakeReaderReport() {
  std::string taken(report, reportSize);
  reportSize = 0;
  return taken;
}
