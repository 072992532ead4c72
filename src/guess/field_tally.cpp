#include "guess/field_tally.h"

#include "convert/label_number.h"
#include "convert/number_reader.h"

#include <algorithm>

namespace {

// The digits of a text that is blanks, then digits to its end (the most
// common number field, which the number cells always read); -1 for any
// other text, which the number reader decides.
int PlainDigits(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t first = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at == text.size() && at > first ? static_cast<int>(at - first) : -1;
}

}  // namespace

void TallyField(FieldTally& tally, std::string_view text, std::int64_t lineNumber, std::int64_t lines) {
  if (tally.textOnly) {
    if (IsBlankField(text)) {
      ++tally.blank;
    } else {
      ++tally.others;
    }
    return;
  }
  if (const int digits = PlainDigits(text); digits > 0) {
    ++tally.numbers;
    tally.fewestDigits = std::min(tally.fewestDigits, digits);
    tally.mostDigits = std::max(tally.mostDigits, digits);
    return;
  }
  if (IsBlankField(text)) {
    ++tally.blank;
    return;
  }
  // As the number cells read it: the common forms at once, every other form
  // by the general reader, which must take the whole text.
  double value = 0;
  bool hasPoint = false;
  PlainReading reading = ReadPlainDecimal(text.data(), text.size(), value, hasPoint);
  if (reading == PlainReading::kOther) {
    hasPoint = text.find('.') != std::string_view::npos;
    reading = ReadDecimalNumber(text.data(), text.size(), value) == text.size() ? PlainReading::kNumber : PlainReading::kOther;
  }
  if (reading != PlainReading::kNumber) {
    if (tally.others++ == 0) tally.firstOther = lineNumber;
    if (static_cast<double>(tally.others) > 0.1 * static_cast<double>(lines)) tally.textOnly = true;
    return;
  }
  ++tally.numbers;
  tally.point = tally.point || hasPoint;
  const int digits = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
  tally.fewestDigits = std::min(tally.fewestDigits, digits);
  tally.mostDigits = std::max(tally.mostDigits, digits);
}

bool TallyFromCounts(const ColumnCounts& counts, const ContentSpan& span, FieldTally& tally) {
  // Blanks, then an optional sign, then digits with at most one point: a
  // sign only after blanks (or first) and before a digit, points in one
  // column only and never first and last on a line.
  int latestStart = span.start;
  int pointColumn = -1;
  bool signs = false;
  for (int c = span.start; c < span.end; ++c) {
    const ClassSet held = ClassesIn(counts, c);
    if ((held & ~(kDigitSet | kSignSet | kPointSet)) != 0) return false;
    if (c + 1 < span.end && PairCount(counts, c, kNonBlankSet, kBlankSet) != 0) return false;
    if (c > span.start && PairCount(counts, c - 1, kBlankSet, kNonBlankSet) != 0) latestStart = c;
    if ((held & kSignSet) != 0) {
      signs = true;
      if (c + 1 >= span.end || PairCount(counts, c, kSignSet, kDigitSet) != ColumnCount(counts, c, kSignSet)) return false;
      if (c > span.start && PairCount(counts, c - 1, kNonBlankSet, kSignSet) != 0) return false;
    }
    if ((held & kPointSet) != 0) {
      if (pointColumn >= 0) return false;
      pointColumn = c;
    }
  }
  if (pointColumn >= 0) {
    // A point needs a digit on its line: one after it, or (in the last
    // column) one before it.
    const int p = pointColumn;
    if (p + 1 < span.end && PairCount(counts, p, kPointSet, kDigitSet) != ColumnCount(counts, p, kPointSet)) return false;
    if (p + 1 == span.end && (p == span.start || PairCount(counts, p - 1, kDigitSet, kPointSet) != ColumnCount(counts, p, kPointSet))) return false;
  }
  // With no blank after a character the last column is filled on every
  // line that holds a value.
  const std::int64_t filled = FilledCount(counts, span.end - 1);
  tally = FieldTally{};
  tally.blank = counts.lines - filled;
  tally.numbers = filled;
  tally.point = pointColumn >= 0;
  // Signs and points make the count of digits uncertain: no doubt rests on it.
  tally.mostDigits = span.end - span.start;
  tally.fewestDigits = signs || pointColumn >= 0 ? 0 : span.end - latestStart;
  return true;
}

bool IsPlainlyText(const ColumnCounts& counts, const ContentSpan& span) {
  // Letters a number may hold: an exponent's E, and INF and NAN after a sign.
  constexpr std::uint32_t kNumberLetters = 1u << ('E' - 'A') | 1u << ('I' - 'A') | 1u << ('N' - 'A') | 1u << ('F' - 'A') | 1u << ('A' - 'A');
  for (int c = span.start; c < span.end; ++c) {
    std::int64_t foreign = ColumnCount(counts, c, static_cast<ClassSet>(Bit(kOther) | Bit(kControl)));
    if ((counts.letters[static_cast<std::size_t>(c)] & ~kNumberLetters) != 0) foreign += ColumnCount(counts, c, kLetterSet);
    if (static_cast<double>(foreign) > 0.1 * static_cast<double>(counts.lines)) return true;
  }
  return false;
}
