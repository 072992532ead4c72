/*
 * Measures how well a guessed layout agrees with a documented one, and writes a guess out as
 * layout lines. ScoredLayout turns layout text into fields with column ranges, and ScoredLines
 * cuts the data into lines. ScoreLayout then reduces both lists of fields to the nonblank columns
 * they cover and matches fields whose sets are equal, so blank columns at the edge of a field make
 * no difference. No state is kept between calls.
 */
#include "guess/layout_score.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

// White space to Python's str.isspace() for a Latin-1 character.
bool IsSpace(unsigned char c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0;
}

std::string Strip(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && IsSpace(static_cast<unsigned char>(text[first]))) ++first;
  // For text that is all white space first has already reached the end, so the result is empty.
  std::size_t last = text.size();
  while (last > first && IsSpace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Python's int() of a token: an optional sign and digits, white space around.
bool ReadInt(const std::string& token, int& value) {
  const std::string t = Strip(token);
  std::size_t at = 0;
  bool negative = false;
  if (at < t.size() && (t[at] == '+' || t[at] == '-')) negative = t[at++] == '-';
  if (at == t.size()) return false;
  long n = 0;
  for (; at < t.size(); ++at) {
    if (t[at] < '0' || t[at] > '9') return false;
    n = n * 10 + (t[at] - '0');
    // Checked at every digit, this keeps n under 10000010, so the multiplication cannot overflow
    // however long the token is.
    if (n > 1000000) return false;
  }
  value = static_cast<int>(negative ? -n : n);
  return true;
}

using Columns = std::set<int>;

Columns Covered(const ScoredField& f, const std::set<int>& content) {
  Columns covered;
  for (int c = f.start; c < f.end; ++c) {
    if (content.count(c) > 0) covered.insert(c);
  }
  return covered;
}

}  // namespace

std::vector<std::string> GuessedLayoutLines(const LayoutGuess& guess) {
  std::vector<std::string> lines;
  for (const GuessedField& f : guess.fields) {
    // The closing N marks a field as left out; ScoredLayout reads it back that way.
    lines.push_back(f.name + f.part + "," + std::to_string(f.width) + "," + f.descriptor + (f.include ? "" : ",N"));
  }
  return lines;
}

std::vector<ScoredField> ScoredLayout(const std::string& text) {
  std::vector<ScoredField> fields;
  std::istringstream lines(text);
  int position = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string stripped = Strip(line);
    if (stripped.empty()) continue;
    // re.split(",+", ...): an empty token before a leading comma and after a
    // trailing one.
    std::vector<std::string> tokens(1);
    // A run of commas separates once: A,,5,L gives A, 5 and L.
    for (std::size_t i = 0; i < stripped.size(); ++i) {
      if (stripped[i] != ',') {
        tokens.back() += stripped[i];
        continue;
      }
      while (i + 1 < stripped.size() && stripped[i + 1] == ',') ++i;
      tokens.emplace_back();
    }
    if (tokens.size() < 3) continue;
    int width = 0;
    if (!ReadInt(tokens[1], width)) continue;
    const std::string format = Upper(Strip(tokens[2]));
    const bool included = tokens.size() < 4 || Upper(Strip(tokens[3])) != "N";
    // An empty format, as in "A,5,", gets a blank as its kind.
    if (included) fields.push_back({position, position + width, format.empty() ? ' ' : format[0]});
    // Fields left out still take up their columns: FILLER,2,L,N moves the next field by two.
    position += width;
  }
  return fields;
}

std::vector<std::string> ScoredLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool lineEnd = c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85;
    if (!lineEnd) {
      line += static_cast<char>(c);
      continue;
    }
    // Takes \r\n as one line end; otherwise the pair would add an empty line.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

LayoutScore ScoreLayout(const std::vector<ScoredField>& documented, const std::vector<ScoredField>& guessed,
                        const std::vector<std::string>& lines) {
  // The columns that are nonblank on at least one line: "12  A" and "345 B" give 0, 1, 2 and 4.
  std::set<int> content;
  for (const std::string& line : lines) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      if (!IsSpace(static_cast<unsigned char>(line[c]))) content.insert(static_cast<int>(c));
    }
  }
  // As in the scorer, a later field over the same columns takes the place
  // of an earlier one.
  std::map<Columns, char> expected;
  for (const ScoredField& f : documented) {
    Columns covered = Covered(f, content);
    if (!covered.empty()) expected[covered] = f.kind;
  }
  std::map<Columns, char> got;
  for (const ScoredField& f : guessed) {
    Columns covered = Covered(f, content);
    if (!covered.empty()) got[covered] = f.kind;
  }
  LayoutScore score;
  int matched = 0;
  for (const auto& [columns, kind] : expected) {
    const auto found = got.find(columns);
    if (found == got.end()) continue;
    ++matched;
    // The match rests on the columns alone; a differing kind is recorded here but does not lower
    // the score.
    score.kinds.emplace_back(kind, found->second);
  }
  score.documented = static_cast<int>(expected.size());
  score.recall = expected.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(expected.size());
  score.precision = got.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(got.size());
  const double sum = score.recall + score.precision;
  // With 4 documented fields, 5 guessed and 3 matched, recall is 0.75, precision 0.6 and f1 about
  // 0.67. The test on sum avoids dividing zero by zero when nothing matches.
  score.f1 = sum > 0 ? 2 * score.recall * score.precision / sum : 0;
  return score;
}
