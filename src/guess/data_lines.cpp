#include "guess/data_lines.h"

#include <algorithm>
#include <cstdint>

namespace {

// Skips to the start of the next line, from anywhere in the middle of one.
void SkipRestOfLine(DataLines& lines);

// Reads the next line into `lines.line`: false at the end of the file.
// `tooLong` tells whether the line went on beyond kLongestDataLine.
bool ReadLine(DataLines& lines, bool& tooLong) {
  if (lines.buffer.empty()) lines.buffer.resize(kLongestDataLine + 2);
  char* line = lines.buffer.data();
  std::size_t count = ReadTextLine(*lines.file, line, kLongestDataLine + 1);
  if (count == 0) return false;
  const bool ended = line[count - 1] == '\n';
  if (ended) --count;
  // Longer than any record: the rest is read and left.
  if (!ended && count == kLongestDataLine + 1) SkipRestOfLine(lines);
  tooLong = count > kLongestDataLine;
  lines.lineLength = tooLong ? kLongestDataLine : count;
  return true;
}

// Skips to the start of the next line, from anywhere in the middle of one.
void SkipRestOfLine(DataLines& lines) {
  char rest[4096];
  while (std::size_t count = ReadTextLine(*lines.file, rest, sizeof rest - 1)) {
    if (rest[count - 1] == '\n') break;
  }
}

}  // namespace

bool OpenDataLines(DataLines& lines, const std::string& name, std::int64_t sample) {
  lines.name = name;
  lines.sample = sample;
  lines.file = std::make_unique<TextFile>();
  if (!OpenTextFile(*lines.file, name)) {
    lines.file.reset();
    return false;
  }
  if (!TextFileLength(*lines.file, lines.length)) lines.length = 0;
  return true;
}

bool ReadDataPass(DataLines& lines, std::int64_t headLines, const std::function<bool(const DataLine&)>& take) {
  TextFile& file = *lines.file;
  if (!RewindTextFile(file)) return false;
  DataLine given;
  bool tooLong = false;
  std::int64_t number = 0;
  const std::int64_t head = lines.sample > 0 ? std::min(headLines, lines.sample) : INT64_MAX;
  while (number < head && ReadLine(lines, tooLong)) {
    given.text = std::string_view(lines.buffer.data(), lines.lineLength);
    given.number = ++number;
    given.tooLong = tooLong;
    if (!take(given)) return !file.failed;
  }
  if (file.failed) return false;
  if (lines.sample == 0 || number < head) return true;

  // The sample: lines at even steps over the rest of the file, each the
  // first line that starts after its step (so none is read twice).
  const std::int64_t spread = lines.sample - number;
  const std::int64_t from = TextFilePosition(file);
  if (from < 0) return false;
  std::int64_t next = from;  // the first byte not yet read
  for (std::int64_t k = 0; k < spread; ++k) {
    const std::int64_t step = from + (lines.length - from) / spread * k;
    const std::int64_t at = std::max(step, next);
    if (at >= lines.length) break;
    // Read from the byte before: when it ends a line, the next line starts
    // right at `at`.
    if (at > next) {
      if (!SeekTextFile(file, at - 1)) return false;
      SkipRestOfLine(lines);
    } else if (!SeekTextFile(file, at)) {
      return false;
    }
    if (!ReadLine(lines, tooLong)) break;
    next = TextFilePosition(file);
    given.text = std::string_view(lines.buffer.data(), lines.lineLength);
    given.number = 0;
    given.tooLong = tooLong;
    if (!take(given)) break;
  }
  return !file.failed;
}

void CloseDataLines(DataLines& lines) {
  if (lines.file) CloseTextFile(*lines.file);
  lines.file.reset();
}
