/*
 * Answers questions about single characters and words, and cuts text into trimmed pieces, lines
 * and numbered names for the readers of each notation. Most functions return views into the
 * caller's text, which must outlive them; copies are made only where new text is built.
 * ExpandNumberedRange rests on the others: it splits both names, compares their stems without case
 * and bounds their numbers with ReadCount before it builds the list.
 */
#include "dictionary/source_text.h"

#include "dictionary/dictionary.h"

#include <string>

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The line feed is left out, so code that may meet one must test for it separately, as Trim does.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r';
}

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperCase(text[i]) != UpperCase(word[i])) return false;
  }
  return true;
}

// For LIST, "LIS" passes but "LI" does not; a word shorter than three letters, such as TO, must be
// given whole. Empty text matches no keyword.
bool AbbreviatesWord(std::string_view text, std::string_view word) {
  if (text.size() > word.size() || (text.size() < 3 && text.size() != word.size())) return false;
  return SameWord(text, word.substr(0, text.size()));
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The digits must already be checked, since any other character would be counted as one; an empty
// run gives 0.
long ReadCount(std::string_view digits, long limit, long line, std::string_view what) {
  long value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Testing after each digit keeps the value at or below the limit before the next
    // multiplication, so a long run of digits fails here instead of overflowing.
    if (value > limit) {
      FailDictionary(line, std::string(what) + " " + std::string(digits) + " is larger than " +
                               std::to_string(limit));
    }
  }
  return value;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// A line feed at the very end opens no further line: "a\n" has one line, "a\n\nb" has three.
bool NextLine(LineWalk& walk, std::string_view& line) {
  if (walk.ended || walk.rest.empty()) {
    walk.ended = true;
    return false;
  }
  std::size_t end = walk.rest.find('\n');
  line = walk.rest.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (end == std::string_view::npos) {
    walk.rest = std::string_view();
    walk.ended = true;
  } else {
    walk.rest.remove_prefix(end + 1);
  }
  ++walk.number;
  return true;
}

long CountLines(std::string_view text) {
  LineWalk walk{text};
  std::string_view line;
  while (NextLine(walk, line)) {
  }
  return walk.number;
}

// A name of digits alone succeeds with an empty stem; on false, both outputs are left as they
// were.
bool SplitNumberedName(std::string_view name, std::string_view& stem, std::string_view& digits) {
  std::size_t end = name.size();
  while (end > 0 && IsDigit(name[end - 1])) --end;
  if (end == name.size()) return false;
  stem = name.substr(0, end);
  digits = name.substr(end);
  return true;
}

std::vector<std::string> ExpandNumberedRange(std::string_view first, std::string_view last, long line) {
  std::string_view firstStem, firstDigits, lastStem, lastDigits;
  const std::string range = std::string(first) + " to " + std::string(last);
  if (!SplitNumberedName(first, firstStem, firstDigits) || !SplitNumberedName(last, lastStem, lastDigits) ||
      !SameWord(firstStem, lastStem)) {
    FailDictionary(line, "the names " + range + " do not make a numbered range");
  }
  long from = ReadCount(firstDigits, kMaxColumn, line, "the number");
  long to = ReadCount(lastDigits, kMaxColumn, line, "the number");
  if (to < from) FailDictionary(line, "the range " + range + " counts down");
  // The range holds to - from + 1 names, so one of exactly kMaxDictionaryFields still passes.
  if (to - from >= kMaxDictionaryFields) {
    FailDictionary(line, "the range " + range + " names more than " + std::to_string(kMaxDictionaryFields) +
                             " fields");
  }
  const bool padded = firstDigits.size() > 1 && firstDigits[0] == '0';
  std::vector<std::string> names;
  for (long number = from; number <= to; ++number) {
    std::string digits = std::to_string(number);
    // V08 to V11 gives V08, V09, V10, V11. The size test also keeps the unsigned subtraction from
    // wrapping when the number outgrows the first width.
    if (padded && digits.size() < firstDigits.size()) digits.insert(0, firstDigits.size() - digits.size(), '0');
    names.push_back(std::string(firstStem) + digits);
  }
  return names;
}
