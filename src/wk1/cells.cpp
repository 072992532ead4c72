/*
 * The Put functions encode into a local array and pass it to PutBytes, which may split it across
 * transfers. The WriteLabelCell overloads trim the text first, so the encoded length matches the
 * characters stored.
 */
#include "wk1/cells.h"

void PutLabelRecord(Wk1Output& out, CellAddress cell, char prefix, std::string_view text) {
  Octet head[kLabelHeadSize];
  // The length precedes the text, which follows from the caller's memory: 5 characters make a body
  // of 12 bytes.
  EncodeLabelHead(head, cell, prefix, text.size());
  PutBytes(out, head, sizeof head);
  PutBytes(out, reinterpret_cast<const Octet*>(text.data()), text.size());
  PutByte(out, 0);
}

void PutNumberRecord(Wk1Output& out, CellAddress cell, std::uint8_t format, double value) {
  Octet record[kNumberRecordSize];
  EncodeNumberRecord(record, cell, format, value);
  PutBytes(out, record, sizeof record);
}

void PutErrorRecord(Wk1Output& out, CellAddress cell, std::uint8_t format) {
  Octet record[kErrorRecordSize];
  EncodeErrorRecord(record, cell, format);
  PutBytes(out, record, sizeof record);
}

void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, CellAddress cell, char prefix) {
  WriteLabelRecord(out, cell, prefix, LabelText(text, width));
}

void WriteLabelCell(CellBuffer& cells, std::string_view text, std::int16_t width, CellAddress cell, char prefix) {
  WriteLabelRecord(cells, cell, prefix, LabelText(text, width));
}
