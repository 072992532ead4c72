/*
 * Turns one row's cell records into a line. A first walk checks that their columns strictly
 * increase, and if so a second writes them directly. Otherwise the start of each record is noted
 * by column and the fields are written from those.
 */
#include "csv/rows.h"

#include "csv/fields.h"
#include "wk1/cells.h"

namespace {

char* PutField(char* at, const CellRecord& record, LabelEncoding encoding) {
  switch (record.opcode) {
    case kOpcodeLabel: return PutCsvLabel(at, record.text, encoding);
    case kOpcodeNumber: return PutCsvValue(at, record.format, record.value);
    default: return at;  // the error cell
  }
}

// The records are in increasing column order, as they are when the layout
// gives no order field.
bool InColumnOrder(const Octet* records, const Octet* end) {
  int next = 0;
  CellRecord record;
  for (const Octet* at = records; at < end;) {
    at += ReadCellRecord(at, record);
    // A repeated column fails here too, since `next` is already one past it; so does a negative
    // one.
    if (record.cell.column < next) return false;
    next = record.cell.column + 1;
  }
  return true;
}

}  // namespace

char* PutCsvLine(char* at, const Octet* records, std::size_t size, int columns, const Octet** slots,
                 LabelEncoding encoding) {
  const Octet* const end = records + size;
  CellRecord record;
  if (InColumnOrder(records, end)) {
    int column = 0;
    for (const Octet* next = records; next < end;) {
      next += ReadCellRecord(next, record);
      // With 4 columns and records in 0 and 2: field, two commas, field, then one comma from the
      // loop below.
      for (; column < record.cell.column; ++column) *at++ = ',';
      at = PutField(at, record, encoding);
    }
    for (; column < columns - 1; ++column) *at++ = ',';
    *at++ = '\n';
    return at;
  }
  // In any other order each record is found by its column.
  for (const Octet* next = records; next < end;) {
    const Octet* start = next;
    next += ReadCellRecord(next, record);
    // A later record for the same column replaces the earlier one; columns outside the line are
    // dropped.
    if (record.cell.column >= 0 && record.cell.column < columns) slots[record.cell.column] = start;
  }
  for (int column = 0; column < columns; ++column) {
    if (column > 0) *at++ = ',';
    if (slots[column] == nullptr) continue;
    ReadCellRecord(slots[column], record);
    at = PutField(at, record, encoding);
    slots[column] = nullptr;
  }
  *at++ = '\n';
  return at;
}
