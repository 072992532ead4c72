/*
 * Finds the column spans of a data file that hold dates or times, in two stages.
 * FindDateCandidates tries every pattern at every column against the counts alone, which is cheap
 * but says nothing about the values themselves. The caller then passes each record to
 * CheckDateCandidate, which adds what it reads to the candidate's own tallies. ChooseDates must
 * come after those lines, since it keeps only what the tallies support and settles overlaps,
 * writing rival patterns with DateDescriptor.
 */
#include "guess/date_spans.h"

#include "convert/date_time.h"
#include "convert/label_number.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>

namespace {

struct PatternInfo {
  const char* pattern;
  bool isTime;
};

// clang-format off
constexpr PatternInfo kPatterns[] = {
    {"yy/m/d", false}, {"m/d/yy", false}, {"d/m/yy", false}, {"m/d/y", false}, {"d/m/y", false},
    {"y/m/d", false},  {"yymd", false},   {"mdyy", false},   {"dmyy", false},
    {"h:m:s am", true}, {"h:m am", true}, {"h:m:s", true},   {"h:m", true},
};
// clang-format on

// What each character of a span is to a pattern.
enum class Slot : unsigned char {
  kDigit,      // a digit of a group
  kSeparator,  // one character that is not a digit
  kBlank,      // the blank before an AM or PM mark
  kMarkFirst,  // A or P
  kMarkLast,   // M
};

// The slots of a pattern, one a character of the span; the year of a date
// is four digits where the pattern has yy.
std::vector<Slot> Slots(const PatternInfo& info) {
  std::vector<Slot> slots;
  const std::string_view p = info.pattern;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    // Tested before the single letters, or the m of "am" would pass for minutes and take two digit
    // slots. "h:m am" gives 2 + 1 + 2 + 1 + 2 = 8 slots.
    if (info.isTime && (p.substr(i, 2) == "am" || p.substr(i, 2) == "pm")) {
      slots.push_back(Slot::kMarkFirst);
      slots.push_back(Slot::kMarkLast);
      ++i;
    } else if (!info.isTime && c == 'y' && i + 1 < p.size() && p[i + 1] == 'y') {
      // A lone y falls through to the two-digit case below, so "yy/m/d" is 10 wide and "m/d/y" is
      // 8.
      slots.insert(slots.end(), 4, Slot::kDigit);
      ++i;
    } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
      slots.insert(slots.end(), 2, Slot::kDigit);
    } else {
      slots.push_back(c == ' ' ? Slot::kBlank : Slot::kSeparator);
    }
  }
  return slots;
}

// The layout reader's reading of a descriptor: where the digits lie.
FieldSpec ReadDescriptor(char letter, const char* pattern, std::size_t width) {
  // Builds a whole layout line around the pattern, such as "x,10,Dyy/m/d", so that digit positions
  // come from the same parser that real layouts go through.
  std::string record = "x," + std::to_string(width) + "," + letter + pattern;
  FieldSpec field;
  ParseLayoutLine(record.data(), field, 1);
  return field;
}

// True when the column counts allow the pattern at `start`.
bool SpanFits(const ColumnCounts& counts, int start, const std::vector<Slot>& slots) {
  const int width = static_cast<int>(slots.size());
  if (start + width > counts.width) return false;
  // Lines blank in the first column set the measure: every later column except a blank slot must
  // be blank on exactly as many lines.
  const std::int64_t blank = counts.lines - FilledCount(counts, start);
  if (blank >= counts.lines) return false;
  // Bits count from A, so A is bit 0, P is bit 15 and M is bit 12.
  constexpr std::uint32_t kMarkFirstLetters = 1u << ('A' - 'A') | 1u << ('P' - 'A');
  constexpr std::uint32_t kMarkLastLetters = 1u << ('M' - 'A');
  for (int i = 0; i < width; ++i) {
    const int column = start + i;
    const Slot slot = slots[static_cast<std::size_t>(i)];
    if (slot == Slot::kBlank) {
      // The column before the mark must be blank on every line. It is left out of the equal-count
      // test, which it could not pass, and out of the neighbour test below.
      if (FilledCount(counts, column) != 0) return false;
      continue;
    }
    if (counts.lines - FilledCount(counts, column) != blank) return false;
    // The same lines are blank in every column of the span.
    if (i + 1 < width && slots[static_cast<std::size_t>(i) + 1] != Slot::kBlank &&
        (PairCount(counts, column, kNonBlankSet, kBlankSet) != 0 || PairCount(counts, column, kBlankSet, kNonBlankSet) != 0)) {
      return false;
    }
    const ClassSet held = ClassesIn(counts, column);
    const std::uint32_t letters = counts.letters[static_cast<std::size_t>(column)];
    switch (slot) {
      case Slot::kDigit:
        if ((held & ~kDigitSet) != 0) return false;
        break;
      case Slot::kSeparator:
        // One class of character on all filled lines, though not necessarily one character: a
        // column mixing two characters of the same class still passes.
        if (std::popcount(held) != 1 || (held & (kSignSet | kPointSet | Bit(kOther))) == 0) return false;
        break;
      case Slot::kMarkFirst:
        if (held != kLetterSet || (letters & ~kMarkFirstLetters) != 0) return false;
        break;
      case Slot::kMarkLast:
        if (held != kLetterSet || (letters & ~kMarkLastLetters) != 0) return false;
        break;
      case Slot::kBlank: break;
    }
  }
  return true;
}

// Compares addresses, not text, so it works only for a pointer copied from kPatterns, as
// FindDateCandidates does. Another pointer ranks after the whole table.
int PatternRank(const char* pattern) {
  for (std::size_t i = 0; i < std::size(kPatterns); ++i) {
    if (kPatterns[i].pattern == pattern) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(kPatterns));
}

// The letters d, m and y cover only date patterns; any time pattern would count as separated here.
bool HasSeparator(const DateCandidate& candidate) {
  return std::string_view(candidate.pattern).find_first_not_of("dmy") != std::string_view::npos;
}

// The two digits of a group at `position` in a value, or "" beyond it.
std::string_view Group(std::string_view value, int position, std::size_t size = 2) {
  const auto at = static_cast<std::size_t>(position);
  return at + size <= value.size() ? value.substr(at, size) : std::string_view();
}

}  // namespace

std::vector<DateCandidate> FindDateCandidates(const ColumnCounts& counts) {
  std::vector<DateCandidate> candidates;
  for (const PatternInfo& info : kPatterns) {
    const std::vector<Slot> slots = Slots(info);
    // Spans may overlap freely at this stage, and one span may appear under several patterns;
    // ChooseDates sorts that out.
    for (int start = 0; start < counts.width; ++start) {
      if (!SpanFits(counts, start, slots)) continue;
      DateCandidate candidate;
      candidate.start = start;
      candidate.width = static_cast<int>(slots.size());
      candidate.pattern = info.pattern;
      candidate.isTime = info.isTime;
      const FieldSpec field = ReadDescriptor(info.isTime ? 'T' : 'D', info.pattern, slots.size());
      candidate.date = field.date;
      candidate.time = field.time;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        // Bit i is the offset within the span, not the file column: "h:m:s" sets bits 2 and 5.
        if (slots[i] == Slot::kSeparator) candidate.separators |= 1u << i;
      }
      candidates.push_back(candidate);
    }
  }
  return candidates;
}

// A line that ends before the span or is blank in it changes no tally, so the caller can get the
// blank lines as all lines less values and empty ones.
void CheckDateCandidate(DateCandidate& candidate, std::string_view line) {
  const auto start = static_cast<std::size_t>(candidate.start);
  if (start >= line.size()) return;
  const std::string_view text = line.substr(start, static_cast<std::size_t>(candidate.width));
  if (IsBlankField(text)) return;
  // The cells read no separator; a time is only taken where the data
  // separates its groups with colons all the same.
  if (candidate.isTime) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if ((candidate.separators & 1u << i) != 0 && text[i] != ':') {
        ++candidate.invalid;
        return;
      }
    }
  }
  const auto width = static_cast<std::int16_t>(candidate.width);
  const DateTimeReading reading = candidate.isTime ? ReadTimeText(text, width, candidate.time) : ReadDateText(text, width, candidate.date);
  switch (reading) {
    case DateTimeReading::kEmpty: ++candidate.empty; return;
    case DateTimeReading::kInvalid: ++candidate.invalid; return;
    case DateTimeReading::kValue: break;
  }
  ++candidate.values;
  if (candidate.first.empty()) {
    // Copied into a string, because the text is only a view of the caller's line.
    candidate.first = text;
  } else if (!candidate.varied && !candidate.isTime) {
    const DateLayout& d = candidate.date;
    // Only day and month count: 19990101 and 20000101 differ in the year alone and leave this
    // false.
    candidate.varied = Group(text, d.dayPos) != Group(candidate.first, d.dayPos) ||
                       Group(text, d.monthPos) != Group(candidate.first, d.monthPos);
  }
  if (!candidate.isTime && !candidate.date.fourDigitYear) {
    const std::string_view year = Group(text, candidate.date.yearPos);
    // The starting 100 lies above any two-digit year, so it remains when none was read.
    if (year.size() == 2) candidate.smallestYear = std::min(candidate.smallestYear, (year[0] - '0') * 10 + (year[1] - '0'));
  }
}

bool DateCandidateHolds(const DateCandidate& candidate) {
  // A single invalid line rules the span out, and a span of nothing but zeros is no date either.
  if (candidate.invalid > 0 || candidate.values == 0) return false;
  return candidate.isTime || HasSeparator(candidate) || candidate.varied;
}

std::string DateDescriptor(const DateCandidate& candidate) {
  std::string descriptor(1, candidate.isTime ? 'T' : 'D');
  const std::vector<Slot> slots = Slots({candidate.pattern, candidate.isTime});
  // Runs apart from the pattern index, since a letter covers two columns and yy four. In "yy/m/d"
  // the first slash is at index 2 but column 4, where a first value of 1999-03-07 has "-", giving
  // "Dyy-m-d".
  std::size_t position = 0;  // in the span
  const std::string_view p = candidate.pattern;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t here = position;
    char c = p[i];
    if (candidate.isTime && (p.substr(i, 2) == "am" || p.substr(i, 2) == "pm")) {
      descriptor += "am";
      ++i;
      position += 2;
      continue;
    }
    if (!candidate.isTime && c == 'y' && i + 1 < p.size() && p[i + 1] == 'y') {
      descriptor += "yy";
      ++i;
      position += 4;
      continue;
    }
    if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
      descriptor += c;
      position += 2;
      continue;
    }
    // A separator: the data's own, where the layout can hold it.
    if (slots[here] == Slot::kSeparator && here < candidate.first.size()) {
      const char own = candidate.first[here];
      const CharClass ownClass = ClassOf(static_cast<unsigned char>(own));
      // A comma keeps the pattern's separator, because commas divide the parts of a layout line.
      if (own != ',' && (ownClass == kSign || ownClass == kPoint || ownClass == kOther)) c = own;
    }
    descriptor += c;
    position += 1;
  }
  return descriptor;
}

std::vector<DateCandidate> ChooseDates(const std::vector<DateCandidate>& candidates,
                                       std::vector<std::vector<std::string>>& alternatives) {
  std::vector<const DateCandidate*> holding;
  for (const DateCandidate& c : candidates) {
    if (DateCandidateHolds(c)) holding.push_back(&c);
  }
  // Width goes first so that m/d/yy over 03/07/1999 beats m/d/y, which could fit its first eight
  // columns. Equal width and rank keep the order of the candidates, leftmost first.
  std::stable_sort(holding.begin(), holding.end(), [](const DateCandidate* a, const DateCandidate* b) {
    if (a->width != b->width) return a->width > b->width;
    return PatternRank(a->pattern) < PatternRank(b->pattern);
  });
  std::vector<DateCandidate> chosen;
  alternatives.clear();
  for (const DateCandidate* c : holding) {
    bool overlaps = false;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const DateCandidate& kept = chosen[k];
      if (c->start < kept.start + kept.width && kept.start < c->start + c->width) {
        overlaps = true;
        // Only a pattern over exactly the same columns is a rival reading; a partial overlap is
        // dropped without a trace. The index k serves both lists, which must therefore grow
        // together.
        if (c->start == kept.start && c->width == kept.width) alternatives[k].push_back(DateDescriptor(*c));
      }
    }
    if (overlaps) continue;
    chosen.push_back(*c);
    alternatives.emplace_back();
  }
  return chosen;
}
