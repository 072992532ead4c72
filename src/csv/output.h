#pragma once
// Comma-separated text (.csv), one line a row, a field for every worksheet
// column from the first to the last one used, empty where no cell is. The
// cells of a row may come in any column order; the row goes out when it
// ends. The file is written beside its name and put in place only when
// complete, as a worksheet is.

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CsvOutput {
  StagedFile file;
  bool open = false;
  bool failed = false;  // a transfer to the file failed
  int firstColumn = 0;
  int lastColumn = 0;
  std::string row;                       // the text of the cells of the row, in the order they came
  std::vector<std::size_t> start;        // where each column's text begins in `row`, by column - firstColumn
  std::vector<std::size_t> size;         // and its length
  std::vector<std::int64_t> rowOfCell;   // the row whose cell each column holds now
  std::int64_t rowNumber = 0;            // the row being gathered, from 0
  std::string line;                      // the row's line, kept for its capacity
  std::size_t used = 0;                  // bytes waiting in the buffer
  std::size_t capacity = sizeof buffer;  // bytes gathered before a transfer, 1 to sizeof buffer
  char buffer[1 << 16];
};

// Opens `name` for writing beside it (OpenStagedFile) for rows of the
// columns from `firstColumn` to `lastColumn`. False when it cannot be
// opened.
bool OpenCsvOutput(CsvOutput& out, const std::string& name, int firstColumn, int lastColumn);

// A label cell of the current row (AppendCsvLabel).
void WriteCsvLabel(CsvOutput& out, int column, std::string_view bytes);

// A number, date or time cell of the current row (AppendCsvValue).
void WriteCsvValue(CsvOutput& out, int column, std::uint8_t format, double value);

// Ends the current row: its fields go out, separated by commas, with a line
// feed; the next cells belong to the next row. False once a transfer to the
// file has failed.
bool EndCsvRow(CsvOutput& out);

// Writes out what is buffered, closes the file and puts it in place. False
// when any of that fails; DiscardCsvOutput then removes what was written.
bool CommitCsvOutput(CsvOutput& out);

// Closes the file and removes what was written of it; an earlier file of
// that name stays as it was. Does nothing when none is open.
void DiscardCsvOutput(CsvOutput& out);
