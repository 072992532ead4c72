#include "csv/output.h"

#include "csv/fields.h"

#include <cstring>

namespace {

void Send(CsvOutput& out) {
  if (out.used == 0) return;
  if (!WriteOutputFile(out.file.file, out.buffer, out.used)) out.failed = true;
  out.used = 0;
}

void Put(CsvOutput& out, const char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t room = out.capacity - out.used;
    const std::size_t part = size < room ? size : room;
    std::memcpy(out.buffer + out.used, bytes, part);
    out.used += part;
    bytes += part;
    size -= part;
    if (out.used >= out.capacity) Send(out);
  }
}

// The place of the column's text in the row: its text begins at the end of
// the row's text so far, and a cell written twice keeps the later text.
std::size_t BeginCell(CsvOutput& out, int column) {
  const auto slot = static_cast<std::size_t>(column - out.firstColumn);
  out.start[slot] = out.row.size();
  out.rowOfCell[slot] = out.rowNumber;
  return slot;
}

void EndCell(CsvOutput& out, std::size_t slot) {
  out.size[slot] = out.row.size() - out.start[slot];
}

bool InRange(const CsvOutput& out, int column) {
  return column >= out.firstColumn && column <= out.lastColumn;
}

}  // namespace

bool OpenCsvOutput(CsvOutput& out, const std::string& name, int firstColumn, int lastColumn) {
  if (lastColumn < firstColumn) return false;
  if (!OpenStagedFile(out.file, name)) return false;
  out.open = true;
  out.failed = false;
  out.used = 0;
  if (out.capacity < 1 || out.capacity > sizeof out.buffer) out.capacity = sizeof out.buffer;
  out.firstColumn = firstColumn;
  out.lastColumn = lastColumn;
  const std::size_t columns = static_cast<std::size_t>(lastColumn - firstColumn) + 1;
  out.start.assign(columns, 0);
  out.size.assign(columns, 0);
  out.rowOfCell.assign(columns, -1);
  out.row.clear();
  out.rowNumber = 0;
  return true;
}

void WriteCsvLabel(CsvOutput& out, int column, std::string_view bytes) {
  if (!InRange(out, column)) return;
  const std::size_t slot = BeginCell(out, column);
  AppendCsvLabel(out.row, bytes);
  EndCell(out, slot);
}

void WriteCsvValue(CsvOutput& out, int column, std::uint8_t format, double value) {
  if (!InRange(out, column)) return;
  const std::size_t slot = BeginCell(out, column);
  AppendCsvValue(out.row, format, value);
  EndCell(out, slot);
}

bool EndCsvRow(CsvOutput& out) {
  std::string& line = out.line;
  line.clear();
  const std::size_t columns = out.start.size();
  for (std::size_t slot = 0; slot < columns; ++slot) {
    if (slot > 0) line += ',';
    if (out.rowOfCell[slot] == out.rowNumber) line.append(out.row, out.start[slot], out.size[slot]);
  }
  line += '\n';
  Put(out, line.data(), line.size());
  out.row.clear();
  ++out.rowNumber;
  return !out.failed;
}

bool CommitCsvOutput(CsvOutput& out) {
  if (!out.open) return false;
  Send(out);
  if (out.failed || !CommitStagedFile(out.file)) return false;
  out.open = false;
  return true;
}

void DiscardCsvOutput(CsvOutput& out) {
  if (!out.open) return;
  out.used = 0;
  out.failed = false;
  DiscardStagedFile(out.file);
  out.open = false;
}
