#include "guess/boundaries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// What is known of one column before its neighbours are looked at.
struct ColumnFacts {
  std::int64_t filled = 0;      // lines with a character in the column
  std::int64_t blank = 0;       // lines without one
  double letterShare = 0;       // of the filled lines, those with a letter
  double digitShare = 0;        // ... with a digit
  double punctuationShare = 0;  // ... with a sign, a point or another character that is no letter or digit
  bool points = false;          // some line has a point in the column
  std::int64_t ends = 0;        // lines with a character in the column and a blank after it
  std::int64_t starts = 0;      // lines with a blank in the column and a character after it
};

std::vector<ColumnFacts> Facts(const ColumnCounts& counts) {
  std::vector<ColumnFacts> facts(static_cast<std::size_t>(counts.width));
  for (int c = 0; c < counts.width; ++c) {
    ColumnFacts& f = facts[static_cast<std::size_t>(c)];
    f.filled = FilledCount(counts, c);
    f.blank = counts.lines - f.filled;
    f.letterShare = FilledShare(counts, c, kLetterSet);
    f.digitShare = FilledShare(counts, c, kDigitSet);
    f.punctuationShare = FilledShare(counts, c, static_cast<ClassSet>(kSignSet | kPointSet | Bit(kOther) | Bit(kControl)));
    f.points = ColumnCount(counts, c, kPointSet) > 0;
    f.ends = PairCount(counts, c, kNonBlankSet, kBlankSet);
    f.starts = PairCount(counts, c, kBlankSet, kNonBlankSet);
  }
  return facts;
}

// The reasons found at one column, each with its count.
struct Signs {
  std::uint32_t reasons = 0;
  std::array<std::int64_t, 16> counts{};
  void Add(EdgeReason reason, std::int64_t count) {
    reasons |= 1u << static_cast<int>(reason);
    counts[static_cast<std::size_t>(reason)] = count;
  }
  void Drop(EdgeReason reason) { reasons &= ~(1u << static_cast<int>(reason)); }
  bool Has(EdgeReason reason) const { return (reasons & 1u << static_cast<int>(reason)) != 0; }
  bool Any() const { return reasons != 0; }
  // The reason told in the report: the first in the order of EdgeReason.
  FieldEdge First() const {
    for (int r = 1; r < 16; ++r) {
      if (reasons & 1u << r) return {static_cast<EdgeReason>(r), counts[static_cast<std::size_t>(r)]};
    }
    return {};
  }
};

// The entropy in bits of a distribution given by counts.
template <std::size_t N>
double Entropy(const std::array<std::int64_t, N>& values) {
  std::int64_t total = 0;
  for (std::int64_t v : values) total += v;
  double bits = 0;
  for (std::int64_t v : values) {
    if (v == 0) continue;
    const double p = static_cast<double>(v) / static_cast<double>(total);
    bits -= p * std::log2(p);
  }
  return bits;
}

// The chance that `k` or more of `n` lines show what each shows with chance
// `p` (the upper tail of the binomial distribution).
double ChanceOfAtLeast(std::int64_t k, std::int64_t n, double p) {
  if (k <= 0) return 1;
  const auto logTerm = [&](std::int64_t j) {
    const double nn = static_cast<double>(n);
    const double jj = static_cast<double>(j);
    return std::lgamma(nn + 1) - std::lgamma(jj + 1) - std::lgamma(nn - jj + 1) + jj * std::log(p) + (nn - jj) * std::log1p(-p);
  };
  double chance = 0;
  for (std::int64_t j = k; j <= n; ++j) {
    const double term = std::exp(logTerm(j));
    chance += term;
    // Above the mean the terms only fall: once they are small, the rest is.
    if (static_cast<double>(j) > p * static_cast<double>(n) && term < chance * 1e-12) break;
  }
  return chance;
}

// The counts of the digits in the column on lines where the next column
// holds a digit too (`left`), and of the digits in the next column (`right`).
void DigitPairs(const ColumnCounts& counts, int c, std::array<std::int64_t, 10>& left,
                std::array<std::int64_t, 10>& right, std::array<std::array<std::int64_t, 10>, 10>& both) {
  left.fill(0);
  right.fill(0);
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 10; ++b) {
      const std::int64_t n = PairOf(counts, c, kDigit0 + a, kDigit0 + b);
      both[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = n;
      left[static_cast<std::size_t>(a)] += n;
      right[static_cast<std::size_t>(b)] += n;
    }
  }
}

// How much the letters of the column tell of the letters of the next one,
// from 0 (nothing) to 1 (everything): their mutual information over the
// smaller of their entropies. Negative when there is too little to say.
double LetterDependence(const std::vector<std::uint32_t>& pairs) {
  std::array<std::int64_t, kLetterKinds> left{};
  std::array<std::int64_t, kLetterKinds> right{};
  std::int64_t total = 0;
  for (std::size_t a = 0; a < kLetterKinds; ++a) {
    for (std::size_t b = 0; b < kLetterKinds; ++b) {
      const std::int64_t n = pairs[a * kLetterKinds + b];
      left[a] += n;
      right[b] += n;
      total += n;
    }
  }
  const auto kinds = [](const std::array<std::int64_t, kLetterKinds>& v) {
    return std::count_if(v.begin(), v.end(), [](std::int64_t n) { return n > 0; });
  };
  if (total < 8 || kinds(left) < 2 || kinds(right) < 2) return -1;
  double information = 0;
  for (std::size_t a = 0; a < kLetterKinds; ++a) {
    for (std::size_t b = 0; b < kLetterKinds; ++b) {
      const double n = pairs[a * kLetterKinds + b];
      if (n == 0) continue;
      const double t = static_cast<double>(total);
      information += n / t * std::log2(n * t / (static_cast<double>(left[a]) * static_cast<double>(right[b])));
    }
  }
  return information / std::min(Entropy(left), Entropy(right));
}

// Every reason the counts give for a field to begin at column c + 1, where
// both c and c + 1 hold characters.
Signs SignsAfter(const ColumnCounts& counts, const std::vector<ColumnFacts>& facts, int c) {
  Signs signs;
  const ColumnFacts& here = facts[static_cast<std::size_t>(c)];
  const ColumnFacts& next = facts[static_cast<std::size_t>(c) + 1];

  if (const std::int64_t n = PairCount(counts, c, kDigitSet | kPointSet, kBlankSet); n > 0) {
    signs.Add(EdgeReason::kNumberEnds, n);
  }
  if (const std::int64_t n = PairCount(counts, c, kDigitSet, kLetterSet); n > 0 && here.letterShare == 0 && next.digitShare == 0) {
    signs.Add(EdgeReason::kDigitsLetters, n);
  }
  if (const std::int64_t n = PairCount(counts, c, kDigitSet, kSignSet);
      n > 0 && c + 2 < counts.width && PairCount(counts, c + 1, kSignSet, kDigitSet) > 0) {
    signs.Add(EdgeReason::kSign, n);
  }

  std::array<std::int64_t, 10> left{};
  std::array<std::int64_t, 10> right{};
  std::array<std::array<std::int64_t, 10>, 10> both{};
  DigitPairs(counts, c, left, right, both);
  std::int64_t afterNonZero = 0;
  std::int64_t zeros = 0;
  int combinations = 0;
  int followers = 0;
  for (int b = 0; b < 10; ++b) {
    bool seen = false;
    for (int a = 1; a < 10; ++a) {
      const std::int64_t n = both[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      afterNonZero += n;
      if (b == 0) zeros += n;
      if (n > 0) {
        ++combinations;
        seen = true;
      }
    }
    if (seen) ++followers;
  }
  // Trailing zeros are left out of the shortest decimals, so no 0 after a
  // digit says nothing where points are near.
  bool decimals = false;
  for (int x = std::max(0, c - 17); x <= c; ++x) decimals = decimals || facts[static_cast<std::size_t>(x)].points;
  if (afterNonZero >= 30 && zeros == 0 && combinations >= 3 && (combinations >= 8 || followers <= 3) && !decimals) {
    signs.Add(EdgeReason::kNoZero, afterNonZero);
  }
  const int leftValues = static_cast<int>(std::count_if(left.begin(), left.end(), [](std::int64_t n) { return n > 0; }));
  bool anyStrong = false;
  bool allZeroed = true;
  for (int a = 1; a < 10; ++a) {
    const std::int64_t n = left[static_cast<std::size_t>(a)];
    if (n < 3) continue;
    anyStrong = true;
    if (static_cast<double>(both[static_cast<std::size_t>(a)][0]) < 0.6 * static_cast<double>(n)) allZeroed = false;
  }
  // Zeros where a digit inside a number would be 0 on about one line in
  // ten, too many to be chance (below one in a hundred).
  if (afterNonZero >= 5 && anyStrong && allZeroed && leftValues >= 2 && ChanceOfAtLeast(zeros, afterNonZero, 0.1) < 0.01) {
    signs.Add(EdgeReason::kZeros, zeros);
  }
  std::int64_t digitLines = 0;
  for (std::int64_t n : left) digitLines += n;
  if (digitLines >= 20) {
    const double before = Entropy(left);
    if (before >= 2.5 && Entropy(right) <= before - 1.5) signs.Add(EdgeReason::kValuesDrop, digitLines);
  }

  if (const std::vector<std::uint32_t>* pairs = LetterPairs(counts, c);
      pairs != nullptr && here.letterShare >= 0.8 && next.letterShare >= 0.8) {
    const double dependence = LetterDependence(*pairs);
    if (dependence >= 0 && dependence < 0.6) signs.Add(EdgeReason::kLettersApart, std::llround(dependence * 100));
  }
  if (const std::int64_t n = PairCount(counts, c, kLetterSet, kBlankSet);
      n > 0 && here.letterShare >= 0.5 && next.letterShare == 0 && next.digitShare > 0.5) {
    signs.Add(EdgeReason::kNumberStarts, n);
  }
  if (const std::int64_t n = PairCount(counts, c, kBlankSet, kLetterSet); n > 0) signs.Add(EdgeReason::kTextStarts, n);
  return signs;
}

// A column of one-digit flags: only 0, 1 or 2, on 20 lines or more.
bool IsFlagColumn(const ColumnCounts& counts, const std::vector<ColumnFacts>& facts, int c) {
  const ClassSet digits012 = Bit(kDigit0) | Bit(kDigit0 + 1) | Bit(kDigit0 + 2);
  const ClassSet held = ClassesIn(counts, c);
  return facts[static_cast<std::size_t>(c)].filled >= 20 && held != 0 && (held & ~digits012) == 0;
}

// Runs of flag columns, two or more of them holding more than one value,
// that end where a field ends: a field a column.
void SplitFlags(const ColumnCounts& counts, const std::vector<ColumnFacts>& facts, std::vector<Signs>& signs) {
  const int width = counts.width;
  for (int c = 0; c < width; ++c) {
    if (!IsFlagColumn(counts, facts, c)) continue;
    const int start = c;
    while (c + 1 < width && IsFlagColumn(counts, facts, c + 1)) ++c;
    const int end = c + 1;
    int varied = 0;
    for (int x = start; x < end; ++x) {
      if (std::popcount(ClassesIn(counts, x)) >= 2) ++varied;
    }
    const bool endsField = end >= width || facts[static_cast<std::size_t>(end)].filled == 0 || signs[static_cast<std::size_t>(end)].Any();
    if (end - start < 2 || varied < 2 || !endsField) continue;
    for (int g = start + 1; g < end; ++g) signs[static_cast<std::size_t>(g)].Add(EdgeReason::kFlags, facts[static_cast<std::size_t>(g)].filled);
  }
}

// Free text: runs of three or more text columns with many letters (or, on
// few lines, words that end and start in three places or more); a run goes
// on over one or two blank columns where the text after them is filled on no
// more lines than the text before (the tail of a long text whose words all
// end there). Inside one only a column where nearly every line starts after
// blanks, a change of class, a sign, a number after letters or letters
// plainly apart begin a field.
void KeepFreeText(const ColumnCounts& counts, const std::vector<ColumnFacts>& facts, std::vector<Signs>& signs) {
  const int width = counts.width;
  // A column of text: letters, or letters among punctuation.
  const auto isText = [&](int x) {
    const ColumnFacts& f = facts[static_cast<std::size_t>(x)];
    return f.filled > 0 && f.letterShare > 0 && f.letterShare + f.punctuationShare >= 0.5;
  };
  // The first text column after a narrow gap that goes on with the text
  // ending at `last`; -1 when there is none.
  const auto goesOn = [&](int last) {
    for (int x = last + 1; x < width && x <= last + 3; ++x) {
      if (facts[static_cast<std::size_t>(x)].filled == 0) continue;
      const bool narrow = x - last - 1 >= 1;
      return narrow && isText(x) && facts[static_cast<std::size_t>(x)].filled <= facts[static_cast<std::size_t>(last)].filled ? x : -1;
    }
    return -1;
  };
  int c = 0;
  while (c < width) {
    if (!isText(c)) {
      ++c;
      continue;
    }
    const int start = c;
    std::vector<int> gaps;  // columns after a narrow gap inside the run
    for (;;) {
      while (c < width && isText(c)) ++c;
      const int next = c < width && facts[static_cast<std::size_t>(c)].filled == 0 ? goesOn(c - 1) : -1;
      if (next < 0) break;
      gaps.push_back(next);
      c = next;
    }
    const int end = c;
    if (end - start < 3) continue;
    int wordEnds = 0;
    int wordStarts = 0;
    int variety = 0;
    for (int x = start; x < end; ++x) {
      if (x + 1 < end && PairCount(counts, x, kLetterSet, kBlankSet) > 0) ++wordEnds;
      if (x + 1 < end && PairCount(counts, x, kBlankSet, kLetterSet) > 0) ++wordStarts;
      if (facts[static_cast<std::size_t>(x)].filled > 0) variety = std::max(variety, LetterVariety(counts, x));
    }
    const std::int64_t lines = facts[static_cast<std::size_t>(start)].filled;
    const bool freeText = lines >= 20 ? variety >= 6 : wordEnds >= 3 && wordStarts >= 3;
    if (!freeText) continue;
    for (int g = start + 1; g < end; ++g) {
      Signs& here = signs[static_cast<std::size_t>(g)];
      const std::int64_t starts = here.counts[static_cast<std::size_t>(EdgeReason::kTextStarts)];
      const bool alignedStart = here.Has(EdgeReason::kTextStarts) && starts >= 4 &&
                                static_cast<double>(starts) >= 0.9 * static_cast<double>(facts[static_cast<std::size_t>(g)].filled) &&
                                static_cast<double>(facts[static_cast<std::size_t>(g - 1)].blank) >= 0.9 * static_cast<double>(counts.lines);
      const bool lettersApart = here.Has(EdgeReason::kLettersApart) && here.counts[static_cast<std::size_t>(EdgeReason::kLettersApart)] < 15;
      const bool tailGap = std::find(gaps.begin(), gaps.end(), g) != gaps.end();
      Signs kept;
      for (EdgeReason r : {EdgeReason::kGap, EdgeReason::kDigitsLetters, EdgeReason::kSign, EdgeReason::kNumberStarts}) {
        if (here.Has(r) && !(r == EdgeReason::kGap && tailGap)) kept.Add(r, here.counts[static_cast<std::size_t>(r)]);
      }
      if (lettersApart) kept.Add(EdgeReason::kLettersApart, here.counts[static_cast<std::size_t>(EdgeReason::kLettersApart)]);
      if (alignedStart) kept.Add(EdgeReason::kTextStarts, starts);
      here = kept;
    }
  }
}

// Left-aligned numbers: a run without a blank before a character, in which
// values end in three places or more and the first column is the most often
// filled, and that holds decimals (a point in two columns or more) or long
// numbers (every column of 20 filled lines or more holds six digits or
// more, as the digits of a number do; a row of one-digit codes does not). A
// blank after a digit ends no field there (where nothing else does).
void KeepLeftAligned(const ColumnCounts& counts, const std::vector<ColumnFacts>& facts, std::vector<Signs>& signs) {
  const int width = static_cast<int>(facts.size());
  const auto at = [&](int x) -> const ColumnFacts& { return facts[static_cast<std::size_t>(x)]; };
  // Runs of filled columns without a blank before a character, each looked
  // at once: from its end back, what the run holds from each column on.
  int start = 0;
  while (start < width) {
    if (at(start).filled == 0) {
      ++start;
      continue;
    }
    int end = start + 1;
    while (end < width && at(end).filled > 0 && at(end - 1).starts == 0) ++end;
    const auto size = static_cast<std::size_t>(end - start);
    std::vector<int> valueEnds(size + 1, 0);
    std::vector<int> points(size + 1, 0);
    std::vector<std::int64_t> fewestBlanks(size + 1, INT64_MAX);
    std::vector<bool> digitsOfNumbers(size + 1, true);
    for (int x = end - 1; x >= start; --x) {
      const auto i = static_cast<std::size_t>(x - start);
      const ColumnFacts& f = at(x);
      valueEnds[i] = valueEnds[i + 1] + (x + 1 < end && f.ends > 0 ? 1 : 0);
      points[i] = points[i + 1] + (f.points ? 1 : 0);
      fewestBlanks[i] = std::min(fewestBlanks[i + 1], f.blank);
      digitsOfNumbers[i] = digitsOfNumbers[i + 1] && f.digitShare >= 1 &&
                           (f.filled < 20 || std::popcount(static_cast<unsigned>(ClassesIn(counts, x) & kDigitSet)) >= 6);
    }
    // The first column from which the run reads as left-aligned numbers:
    // nothing inside it from there on ends a field for a blank or a value.
    for (int a = start; a < end; ++a) {
      const auto i = static_cast<std::size_t>(a - start);
      const bool firstMostFilled = at(a).blank <= fewestBlanks[i];
      if (valueEnds[i] < 3 || !firstMostFilled || (points[i] < 2 && !digitsOfNumbers[i])) continue;
      for (int g = a + 1; g < end; ++g) {
        for (EdgeReason r : {EdgeReason::kNumberEnds, EdgeReason::kZeros, EdgeReason::kNoZero, EdgeReason::kValuesDrop}) {
          signs[static_cast<std::size_t>(g)].Drop(r);
        }
      }
      break;
    }
    start = end;
  }
}

}  // namespace

Boundaries FindBoundaries(const ColumnCounts& counts) {
  Boundaries b;
  b.width = counts.width;
  b.filled.assign(static_cast<std::size_t>(b.width), false);
  b.edge.assign(static_cast<std::size_t>(b.width), FieldEdge{});
  const std::vector<ColumnFacts> facts = Facts(counts);
  std::vector<Signs> signs(static_cast<std::size_t>(b.width));
  for (int c = 0; c < b.width; ++c) b.filled[static_cast<std::size_t>(c)] = facts[static_cast<std::size_t>(c)].filled > 0;

  int last = -1;  // the last filled column before c
  for (int c = 0; c < b.width; ++c) {
    if (!b.filled[static_cast<std::size_t>(c)]) continue;
    if (last >= 0 && last + 1 < c) signs[static_cast<std::size_t>(c)].Add(EdgeReason::kGap, 0);
    if (last >= 0 && last + 1 == c) signs[static_cast<std::size_t>(c)] = SignsAfter(counts, facts, last);
    last = c;
  }
  SplitFlags(counts, facts, signs);
  KeepFreeText(counts, facts, signs);
  KeepLeftAligned(counts, facts, signs);
  for (int c = 0; c < b.width; ++c) b.edge[static_cast<std::size_t>(c)] = signs[static_cast<std::size_t>(c)].First();
  return b;
}

void MarkDateSpan(Boundaries& boundaries, int start, int width) {
  const int end = std::min(start + width, boundaries.width);
  for (int g = start + 1; g < end; ++g) boundaries.edge[static_cast<std::size_t>(g)] = {};
  if (start > 0) boundaries.edge[static_cast<std::size_t>(start)] = {EdgeReason::kDate, 0};
  if (end < boundaries.width) boundaries.edge[static_cast<std::size_t>(end)] = {EdgeReason::kAfterDate, 0};
}

std::vector<ContentSpan> ContentSpans(const Boundaries& boundaries) {
  std::vector<ContentSpan> spans;
  int first = -1;
  int last = -1;
  for (int c = 0; c < boundaries.width; ++c) {
    if (!boundaries.filled[static_cast<std::size_t>(c)]) continue;
    if (first >= 0 && boundaries.edge[static_cast<std::size_t>(c)].reason != EdgeReason::kNone) {
      spans.push_back({first, last + 1});
      first = -1;
    }
    if (first < 0) first = c;
    last = c;
  }
  if (first >= 0) spans.push_back({first, last + 1});
  return spans;
}
