#pragma once
// Decoding worksheets in the tests: the record stream, the cells, and a
// readable dump of a record for failure messages.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Wk1Record {
  std::uint16_t opcode = 0;
  std::vector<std::uint8_t> body;
};

enum class CellKind {
  kLabel,
  kNumber,
  kError
};

struct Wk1Cell {
  CellKind kind = CellKind::kLabel;
  std::uint8_t format = 0;
  char prefix = 0;   // labels
  std::string text;  // labels, without prefix and terminator
  double value = 0;  // numbers
};

// Splits the bytes into records; nullopt when the frame is broken.
std::optional<std::vector<Wk1Record>> ParseWk1(const std::string& bytes);

// The cells by (column, row).
std::map<std::pair<int, int>, Wk1Cell> Wk1Cells(const std::vector<Wk1Record>& records);

// A record as text: its name, and for cells the address, format and value.
std::string DescribeRecord(const Wk1Record& record);

// Where two worksheets first differ, as described records; empty when equal.
std::string FirstDifference(const std::string& expected, const std::string& actual);

// Bytes from a string of hexadecimal pairs separated by blanks ("0F 00 0A").
std::string HexBytes(const std::string& hex);
