#pragma once
// The lines of a data file as a guess reads them: in text mode, as the
// converter reads them (carriage returns dropped, a Ctrl-Z ends the file),
// either every line or a sample spread over the file, the same lines on
// every pass.

#include "platform/text_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DataLines {
  std::string name;
  std::int64_t sample = 0;  // 0: every line; else about that many lines, spread over the file
  std::unique_ptr<TextFile> file;
  std::vector<char> buffer;  // the line being read, up to the longest record
  std::size_t lineLength = 0;
  std::int64_t length = 0;  // of the file in bytes
};

// Lines longer than this are read only as far as this: no layout reads them.
inline constexpr std::size_t kLongestDataLine = 32000;

// Opens the file. False when it cannot be opened or is not an ordinary file.
bool OpenDataLines(DataLines& lines, const std::string& name, std::int64_t sample);

// One line given to a pass: its text without the line end (cut at
// kLongestDataLine), its number counted from 1 (0 for a sampled line, whose
// number is not known) and whether it was longer.
struct DataLine {
  std::string_view text;
  std::int64_t number = 0;
  bool tooLong = false;
};

// Reads the lines of one pass: every line, or the first `headLines` and
// then the sample, until `take` returns false. False when a read failed
// (what was read was given).
bool ReadDataPass(DataLines& lines, std::int64_t headLines, const std::function<bool(const DataLine&)>& take);

void CloseDataLines(DataLines& lines);
