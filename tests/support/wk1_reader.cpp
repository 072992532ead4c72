/*
 * Takes worksheet bytes apart into records and turns these into cells or readable text. A record
 * is a two-byte opcode, a two-byte length and a body of that length, with the low byte first in
 * both numbers. ParseWk1 checks only this framing; Wk1Cells and DescribeRecord read cell bodies by
 * fixed offsets, with the format at 0, the column at 1, the row at 3 and the content from 5.
 * FirstDifference parses two worksheets and describes the first records that differ.
 */
#include "support/wk1_reader.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

std::uint16_t Word(const std::vector<std::uint8_t>& body, std::size_t at) {
  // Low byte first: 34 12 gives 0x1234. at() throws on a body too short for the word instead of
  // reading past its end.
  return static_cast<std::uint16_t>(body.at(at) | (body.at(at + 1) << 8));
}

const char* RecordName(std::uint16_t opcode) {
  switch (opcode) {
    case 0x00: return "BOF";
    case 0x01: return "EOF";
    case 0x06: return "RANGE";
    case 0x08: return "COLW1";
    case 0x0E: return "NUMBER";
    case 0x0F: return "LABEL";
    case 0x10: return "FORMULA";
    case 0x96: return "CPI";
    default: return "settings";
  }
}

}  // namespace

std::optional<std::vector<Wk1Record>> ParseWk1(const std::string& bytes) {
  std::vector<Wk1Record> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    Wk1Record record;
    record.opcode = static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
    std::size_t length = static_cast<std::size_t>(byte(at + 2) | (byte(at + 3) << 8));
    at += 4;
    // `at` never passes the size, so the subtraction cannot wrap. Empty input skips the loop and
    // gives an empty list, not nullopt.
    if (bytes.size() - at < length) return std::nullopt;
    record.body.assign(bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(at + length));
    at += length;
    records.push_back(std::move(record));
  }
  return records;
}

std::map<std::pair<int, int>, Wk1Cell> Wk1Cells(const std::vector<Wk1Record>& records) {
  std::map<std::pair<int, int>, Wk1Cell> cells;
  for (const auto& record : records) {
    if (record.opcode != 0x0E && record.opcode != 0x0F && record.opcode != 0x10) continue;
    Wk1Cell cell;
    cell.format = record.body.at(0);
    int column = Word(record.body, 1);
    int row = Word(record.body, 3);
    if (record.opcode == 0x0F) {
      cell.kind = CellKind::kLabel;
      cell.prefix = static_cast<char>(record.body.at(5));
      // The prefix and the terminator are left out: 27 41 42 00 from offset 5 gives the prefix '
      // and the text AB. The body needs at least 7 bytes for this.
      cell.text.assign(record.body.begin() + 6, record.body.end() - 1);
    } else {
      // A FORMULA record is reported as kError; its value is taken from the same place as a
      // number's.
      cell.kind = record.opcode == 0x0E ? CellKind::kNumber : CellKind::kError;
      std::memcpy(&cell.value, record.body.data() + 5, 8);
    }
    // A later record for the same address replaces the earlier one.
    cells[{column, row}] = cell;
  }
  return cells;
}

std::string DescribeRecord(const Wk1Record& record) {
  std::ostringstream text;
  text << RecordName(record.opcode);
  char opcode[16];
  std::snprintf(opcode, sizeof opcode, "(0x%04X)", record.opcode);
  text << opcode << " length " << record.body.size();
  // Lengths are checked here so that a damaged record can still be shown in a failure message: 5
  // bytes hold the format and address, 7 also a label's prefix and terminator, 13 also an
  // eight-byte value.
  if ((record.opcode == 0x0E || record.opcode == 0x0F || record.opcode == 0x10) &&
      record.body.size() >= 5) {
    char format[8];
    std::snprintf(format, sizeof format, "%02X", record.body[0]);
    text << " format " << format << " column " << Word(record.body, 1) << " row "
         << Word(record.body, 3);
    if (record.opcode == 0x0F && record.body.size() >= 7) {
      text << " '" << std::string(record.body.begin() + 5, record.body.end() - 1) << "'";
    } else if (record.body.size() >= 13) {
      double value;
      std::memcpy(&value, record.body.data() + 5, 8);
      char shown[40];
      // Seventeen digits tell any two different doubles apart; 0.1 shows as 0.10000000000000001.
      std::snprintf(shown, sizeof shown, "%.17g", value);
      text << " value " << shown;
    }
  } else {
    text << " body";
    for (std::size_t i = 0; i < record.body.size() && i < 16; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", record.body[i]);
      text << hex;
    }
    if (record.body.size() > 16) text << " ...";
  }
  return text.str();
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  auto want = ParseWk1(expected);
  auto got = ParseWk1(actual);
  if (!want || !got) return "broken record frame";
  // Runs to the end of the longer list, so a record that only one side has is reported against
  // "(none)".
  for (std::size_t i = 0; i < want->size() || i < got->size(); ++i) {
    std::string a = i < want->size() ? DescribeRecord((*want)[i]) : "(none)";
    std::string b = i < got->size() ? DescribeRecord((*got)[i]) : "(none)";
    bool same = i < want->size() && i < got->size() && (*want)[i].opcode == (*got)[i].opcode &&
                (*want)[i].body == (*got)[i].body;
    if (!same) {
      return "record " + std::to_string(i) + ": expected " + a + ", got " + b;
    }
  }
  return "same records, different bytes";
}

std::string HexBytes(const std::string& hex) {
  // Any white space separates the pairs; std::stoi throws on a piece that does not start as a
  // hexadecimal number.
  std::string bytes;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  return bytes;
}
