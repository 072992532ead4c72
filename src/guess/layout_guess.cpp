#include "guess/layout_guess.h"

#include "guess/column_counts.h"
#include "guess/data_lines.h"
#include "guess/date_spans.h"
#include "guess/field_tally.h"
#include "layout/layout.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <string_view>

namespace {

// The lines at the head of the file held aside until the counts of the rest
// say whether they are records.
constexpr std::int64_t kHeadLines = 16;

// The widest field a layout holds.
constexpr int kWidestField = static_cast<int>(kMaxFieldLength);

std::string Format(const char* format, auto... values) {
  const int size = std::snprintf(nullptr, 0, format, values...);
  if (size <= 0) return "";
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  if (std::snprintf(text.data(), text.size(), format, values...) != size) return "";
  text.resize(static_cast<std::size_t>(size));
  return text;
}

long long Wide(std::int64_t value) {
  return static_cast<long long>(value);
}

// The classes a line is held against the counts in: blank, digit (with
// sign and point), letter, anything else.
int CoarseClass(unsigned char c) {
  const CharClass charClass = ClassOf(c);
  if (charClass == kBlank) return 0;
  if (charClass == kLetter) return 2;
  if (charClass == kOther || charClass == kControl) return 3;
  return 1;
}

ClassSet CoarseSet(int coarse) {
  switch (coarse) {
    case 0: return kBlankSet;
    case 1: return static_cast<ClassSet>(kDigitSet | kSignSet | kPointSet);
    case 2: return kLetterSet;
    default: return static_cast<ClassSet>(Bit(kOther) | Bit(kControl));
  }
}

// True when the line does not fit the counted lines: in a fifth of the
// columns where it has a character, or at least two, that character is of a
// class that under 1 % of the lines have there (a line longer than all of
// them counts once more). Blanks are no sign: values may be missing.
bool IsOutlier(const ClassTotals& rest, std::string_view line) {
  int rare = 0;
  int looked = 0;
  for (int c = 0; c < std::min(rest.Width(), static_cast<int>(line.size())); ++c) {
    const auto ch = static_cast<unsigned char>(line[static_cast<std::size_t>(c)]);
    if (ch == ' ') continue;
    ++looked;
    if (static_cast<double>(rest.Count(c, CoarseSet(CoarseClass(ch)))) < 0.01 * static_cast<double>(rest.lines)) ++rare;
  }
  if (static_cast<int>(line.size()) > rest.Width()) {
    ++looked;
    ++rare;
  }
  return looked > 0 && rare >= std::max(2.0, 0.2 * looked);
}

// True when the line reads as names over columns of numbers: letters stand
// in two columns or more (and in a third of its letters over columns that
// other lines fill) where the other lines hold digits.
bool IsHeader(const ClassTotals& rest, std::string_view line) {
  int letters = 0;
  int overNumbers = 0;
  for (int c = 0; c < std::min(rest.Width(), static_cast<int>(line.size())); ++c) {
    const std::int64_t filled = rest.Filled(c);
    if (ClassOf(static_cast<unsigned char>(line[static_cast<std::size_t>(c)])) != kLetter || filled == 0) continue;
    ++letters;
    const std::int64_t numeric = rest.Count(c, static_cast<ClassSet>(kDigitSet | kSignSet | kPointSet));
    if (static_cast<double>(numeric) >= 0.95 * static_cast<double>(filled)) ++overNumbers;
  }
  return overNumbers >= std::max(2.0, 0.3 * letters);
}

// The head of the file: how many lines are a preamble, and which one (from
// 0) holds the names, -1 for none.
struct Head {
  std::int64_t preamble = 0;
  std::int64_t header = -1;
};

Head ReadHead(const ColumnCounts& counted, const std::vector<std::string>& held, HeaderChoice choice) {
  Head head;
  if (held.empty()) return head;
  if (choice == HeaderChoice::kFirstLine) head.header = 0;
  // With enough lines after the head, lines at the head that do not fit
  // them are left out; with fewer, only the first line is looked at.
  if (counted.lines >= 2 * kHeadLines) {
    const ClassTotals rest = TotalClasses(counted);
    const std::int64_t first = choice == HeaderChoice::kFirstLine ? 1 : 0;
    std::int64_t k = first;
    while (k < static_cast<std::int64_t>(held.size()) && IsOutlier(rest, held[static_cast<std::size_t>(k)])) ++k;
    if (choice != HeaderChoice::kFind) {
      head.preamble = k - first;
    } else if (k > 0 && IsHeader(rest, held[static_cast<std::size_t>(k - 1)])) {
      head.header = k - 1;
      head.preamble = k - 1;
    } else if (k == 0 && IsHeader(rest, held[0])) {
      head.header = 0;
    } else {
      head.preamble = k;
    }
    return head;
  }
  if (choice != HeaderChoice::kFind) return head;
  ClassTotals rest = TotalClasses(counted);
  for (std::size_t i = 1; i < held.size(); ++i) AddToTotals(rest, held[i]);
  if (rest.lines > 0 && IsHeader(rest, held[0])) head.header = 0;
  return head;
}

// True when the line (counted from 0 among the held ones) is no record.
bool LeftOut(const Head& head, std::int64_t index) {
  if (index == head.header) return true;
  const std::int64_t afterHeader = head.header == 0 ? 1 : 0;
  return index >= afterHeader && index < afterHeader + head.preamble;
}

// A column that holds one character, the same, on every line.
bool IsConstant(const ColumnCounts& counts, int c) {
  if (FilledCount(counts, c) != counts.lines) return false;
  const ClassSet held = ClassesIn(counts, c);
  if ((held & kDigitSet) != 0) return std::popcount(held) == 1;
  return held == kLetterSet && LetterVariety(counts, c) == 1 && counts.letters[static_cast<std::size_t>(c)] != 1u << (kLetterKinds - 1);
}

// "1 line", "2 lines".
std::string Lines(std::int64_t count, const char* noun = "line") {
  return Format("%lld %s%s", Wide(count), noun, count == 1 ? "" : "s");
}

// Why a field begins where it does, for the report.
std::string EdgeText(const FieldEdge& edge, bool time) {
  switch (edge.reason) {
    case EdgeReason::kNone: return "";
    case EdgeReason::kGap: return "columns blank on every line before it";
    case EdgeReason::kDate: return time ? "a time" : "a date";
    case EdgeReason::kAfterDate: return "a date or time before it";
    case EdgeReason::kNumberEnds: return "a blank after a digit before it on " + Lines(edge.count);
    case EdgeReason::kSign: return "a sign after a digit opens it on " + Lines(edge.count);
    case EdgeReason::kDigitsLetters: return "digits before it, letters in it";
    case EdgeReason::kFlags: return "a row of one-column flags (0, 1 and 2 only)";
    case EdgeReason::kZeros: return "0 after 1-9 at its start on " + Lines(edge.count);
    case EdgeReason::kNoZero: return "never 0 after 1-9 at its start, on " + Lines(edge.count);
    case EdgeReason::kValuesDrop: return "any digit before it, few values at its start";
    case EdgeReason::kLettersApart: return Format("its letters do not follow from those before it (%lld%% dependence)", Wide(edge.count));
    case EdgeReason::kNumberStarts: return "blanks after letters open it on " + Lines(edge.count);
    case EdgeReason::kTextStarts: return "a text after blanks on " + Lines(edge.count);
  }
  return "";
}

// A field found in the counts, with its kind.
struct FoundField {
  ContentSpan span;
  std::string descriptor;
  bool dateLike = false;
  FieldEdge edge;
  std::int64_t asKind = 0;
  std::int64_t blank = 0;
  std::vector<std::string> doubts;
};

// The doubts of a field that the data leave open.
void NoteDoubts(FoundField& f, const FieldTally& tally, const ColumnCounts& counts) {
  if (f.descriptor == "N0" && !tally.point && tally.fewestDigits == tally.mostDigits && tally.mostDigits >= 3) {
    f.doubts.push_back(Format("all values have %d digits and no point: they may hold implied decimals; the layout says N0", tally.mostDigits));
  }
  if (f.descriptor == "L" && tally.numbers > 0 && tally.others > 0 &&
      static_cast<double>(tally.numbers) >= 0.9 * static_cast<double>(tally.numbers + tally.others)) {
    std::string where = tally.firstOther > 0 ? Format(" (line %lld is not)", Wide(tally.firstOther)) : "";
    f.doubts.push_back(Format("%lld of %lld values read as numbers%s: the layout says L", Wide(tally.numbers),
                              Wide(tally.numbers + tally.others), where.c_str()));
  }
  // (A date or time is one field for its own sake, whatever its columns.)
  for (int c = f.span.start; !f.dateLike && c + 1 < f.span.end; ++c) {
    if (!IsConstant(counts, c) || !IsConstant(counts, c + 1)) continue;
    int end = c + 1;
    while (end + 1 < f.span.end && IsConstant(counts, end + 1)) ++end;
    f.doubts.push_back(Format("columns %d-%d hold the same characters on every line: one field or several, the data cannot tell", c + 1, end + 1));
    break;
  }
  const std::int64_t filled = counts.lines - f.blank;
  // (With fewer than ten lines in all, the file's remark says it once.)
  if (filled > 0 && filled <= 2 && f.span.end - f.span.start >= 2 && counts.lines >= 10) {
    f.doubts.push_back(Format("only %lld line%s a value here: its edges rest on %s", Wide(filled), filled == 1 ? " holds" : "s hold",
                              filled == 1 ? "it" : "them"));
  }
}

void NoteDateDoubts(FoundField& f, const DateCandidate& date, const std::vector<std::string>& alternatives) {
  for (const std::string& other : alternatives) {
    f.doubts.push_back(Format("every value reads as %s and as %s: the layout says %s", f.descriptor.c_str(), other.c_str(),
                              f.descriptor.c_str()));
  }
  if (!date.isTime && std::string_view(date.pattern).find_first_not_of("dmy") == std::string_view::npos) {
    f.doubts.push_back(Format("every value is also a number: the layout says %s, N0 keeps the numbers", f.descriptor.c_str()));
  }
  if (!date.isTime && !date.date.fourDigitYear && date.smallestYear < 30) {
    f.doubts.push_back(Format("two-digit years from %02d read as 19%02d: kolverta's /c switch moves the years below it to 2000 and later",
                              date.smallestYear, date.smallestYear));
  }
}

// The labels the header line gives the fields kept (in order): the words
// of the line, each to the field it overlaps most (a name written at the
// left of a right-aligned number still names the number), the words of a
// field joined by a blank; a comma, which the layout cannot hold, becomes a
// blank. Empty for a field without a word.
std::vector<std::string> HeaderNames(const std::string& header, const std::vector<GuessedField>& fields) {
  std::vector<std::string> names(fields.size());
  std::size_t at = 0;
  while (at < header.size()) {
    if (header[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(header.find(' ', at), header.size());
    std::size_t best = fields.size();
    int most = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!fields[k].include) continue;
      const int from = std::max(fields[k].start, static_cast<int>(at));
      const int to = std::min(fields[k].start + fields[k].width, static_cast<int>(end));
      if (to - from > most) {
        most = to - from;
        best = k;
      }
    }
    if (best < fields.size()) {
      std::string word = header.substr(at, end - at);
      std::replace(word.begin(), word.end(), ',', ' ');
      names[best] += (names[best].empty() ? "" : " ") + word;
    }
    at = end;
  }
  return names;
}

// Places the fields in the record: a number takes the blanks on its left
// (so that it ends at its field's right edge, as numbers are read), a text
// those on its right; blanks that neither takes are a field left out. No
// field is wider than 240: a wider text is cut into parts.
std::vector<GuessedField> PlaceFields(const std::vector<FoundField>& found, int recordLength, std::vector<std::string>& remarks) {
  std::vector<GuessedField> placed;
  const auto addFiller = [&](int from, int to) {
    for (int at = from; at < to; at += kWidestField) {
      GuessedField filler;
      filler.name = "FILLER";
      filler.start = at;
      filler.width = std::min(kWidestField, to - at);
      filler.descriptor = "L";
      filler.include = false;
      placed.push_back(filler);
    }
  };
  // Blanks from `from` on, up to `to`: to the text before them where it has
  // room, else left out.
  const auto placeBlanks = [&](int from, int to) {
    if (from >= to) return;
    if (!placed.empty() && placed.back().include && placed.back().descriptor == "L") {
      GuessedField& text = placed.back();
      const int room = std::max(0, kWidestField - text.width % kWidestField) % kWidestField;
      const int taken = std::min(room, to - from);
      text.width += taken;
      from += taken;
    }
    addFiller(from, to);
  };
  int placedEnd = 0;
  for (const FoundField& f : found) {
    int start = f.span.start;
    if (f.descriptor[0] == 'N') start = std::max(placedEnd, f.span.end - kWidestField);
    placeBlanks(placedEnd, start);
    GuessedField field;
    field.start = start;
    field.width = f.span.end - start;
    field.descriptor = f.descriptor;
    field.edge = f.edge;
    field.dateLike = f.dateLike;
    field.asKind = f.asKind;
    field.blank = f.blank;
    field.doubts = f.doubts;
    placed.push_back(field);
    placedEnd = f.span.end;
  }
  placeBlanks(placedEnd, recordLength);

  // Texts wider than a field: parts of 240.
  std::vector<GuessedField> cut;
  for (GuessedField& f : placed) {
    if (f.width <= kWidestField) {
      cut.push_back(f);
      continue;
    }
    const int parts = (f.width + kWidestField - 1) / kWidestField;
    remarks.push_back(Format("columns %d-%d are wider than a field of 240: %d parts", f.start + 1, f.start + f.width, parts));
    for (int k = 0; k < parts; ++k) {
      GuessedField part = f;
      part.start = f.start + k * kWidestField;
      part.width = std::min(kWidestField, f.start + f.width - part.start);
      part.part = "#" + std::to_string(k + 1);
      if (k > 0) part.doubts.clear();
      cut.push_back(part);
    }
  }
  return cut;
}

}  // namespace

GuessOutcome GuessLayout(const std::string& dataName, const GuessSettings& settings, LayoutGuess& guess, std::string& failure) {
  guess = LayoutGuess{};
  guess.sampled = settings.sample > 0;
  DataLines data;
  if (!OpenDataLines(data, dataName, settings.sample)) {
    failure = "cannot be opened as a file for reading";
    return GuessOutcome::kNothing;
  }

  // The first pass: the head of the file held aside, the rest counted.
  ColumnCounts counts;
  std::vector<std::string> held;
  std::int64_t tooLong = 0;
  std::int64_t firstTooLong = 0;
  const bool read = ReadDataPass(data, kHeadLines, [&](const DataLine& line) {
    if (line.tooLong && tooLong++ == 0) firstTooLong = line.number;
    if (line.number >= 1 && line.number <= kHeadLines) {
      held.emplace_back(line.text);
    } else {
      CountLine(counts, line.text);
    }
    return true;
  });
  if (!read) {
    failure = "cannot be read";
    CloseDataLines(data);
    return GuessOutcome::kNothing;
  }
  const Head head = ReadHead(counts, held, settings.header);
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!LeftOut(head, static_cast<std::int64_t>(i))) CountLine(counts, held[i]);
  }
  FinishCounts(counts);
  guess.records = counts.lines;
  guess.recordLength = counts.width;
  const Boundaries boundaries0 = FindBoundaries(counts);
  if (std::find(boundaries0.filled.begin(), boundaries0.filled.end(), true) == boundaries0.filled.end()) {
    failure = counts.lines == 0 ? "holds no records" : "holds only blank lines";
    CloseDataLines(data);
    return GuessOutcome::kNothing;
  }
  Boundaries boundaries = boundaries0;
  const auto isRecord = [&](const DataLine& line) {
    return line.number < 1 || line.number > kHeadLines || !LeftOut(head, line.number - 1);
  };

  // The second pass reads the spans that may hold dates or times, and the
  // fields that the counts cannot tally (plain digits they can); a third,
  // rarely needed, reads the fields that dates have changed. A candidate
  // that meets a line that is no date is not looked at again.
  std::vector<DateCandidate> candidates = FindDateCandidates(counts);
  std::vector<DateCandidate*> live;
  live.reserve(candidates.size());
  for (DateCandidate& c : candidates) live.push_back(&c);
  const std::vector<ContentSpan> firstSpans = ContentSpans(boundaries);
  std::vector<FieldTally> firstTallies(firstSpans.size());
  std::vector<std::size_t> toRead;
  for (std::size_t k = 0; k < firstSpans.size(); ++k) {
    if (TallyFromCounts(counts, firstSpans[k], firstTallies[k])) continue;
    firstTallies[k].textOnly = IsPlainlyText(counts, firstSpans[k]);
    toRead.push_back(k);
  }
  const auto tallyLine = [&](const std::vector<ContentSpan>& spans, std::vector<FieldTally>& tallies, const DataLine& line) {
    for (std::size_t k : toRead) {
      const auto start = static_cast<std::size_t>(spans[k].start);
      const std::string_view text = start < line.text.size() ? line.text.substr(start, static_cast<std::size_t>(spans[k].end - spans[k].start)) : std::string_view();
      TallyField(tallies[k], text, line.number, counts.lines);
    }
  };
  if ((!live.empty() || !toRead.empty()) && !ReadDataPass(data, kHeadLines, [&](const DataLine& line) {
        if (!isRecord(line)) return true;
        for (std::size_t i = 0; i < live.size();) {
          CheckDateCandidate(*live[i], line.text);
          if (live[i]->invalid > 0) {
            live[i] = live.back();
            live.pop_back();
          } else {
            ++i;
          }
        }
        tallyLine(firstSpans, firstTallies, line);
        return !live.empty() || !toRead.empty();
      })) {
    failure = "cannot be read";
    CloseDataLines(data);
    return GuessOutcome::kNothing;
  }
  std::vector<std::vector<std::string>> alternatives;
  const std::vector<DateCandidate> dates = ChooseDates(candidates, alternatives);
  for (const DateCandidate& d : dates) MarkDateSpan(boundaries, d.start, d.width);
  const auto dateAt = [&](const ContentSpan& span) {
    return std::find_if(dates.begin(), dates.end(), [&](const DateCandidate& d) {
      return d.start == span.start && d.start + d.width == span.end;
    });
  };

  const std::vector<ContentSpan> spans = ContentSpans(boundaries);
  std::vector<FieldTally> tallies(spans.size());
  toRead.clear();
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const auto same = std::find_if(firstSpans.begin(), firstSpans.end(), [&](const ContentSpan& first) {
      return first.start == spans[k].start && first.end == spans[k].end;
    });
    if (same != firstSpans.end()) {
      tallies[k] = firstTallies[static_cast<std::size_t>(same - firstSpans.begin())];
    } else if (!TallyFromCounts(counts, spans[k], tallies[k]) && dateAt(spans[k]) == dates.end()) {
      tallies[k].textOnly = IsPlainlyText(counts, spans[k]);
      toRead.push_back(k);
    }
  }
  if (!toRead.empty() && !ReadDataPass(data, kHeadLines, [&](const DataLine& line) {
        if (isRecord(line)) tallyLine(spans, tallies, line);
        return true;
      })) {
    failure = "cannot be read";
    CloseDataLines(data);
    return GuessOutcome::kNothing;
  }
  CloseDataLines(data);

  std::vector<FoundField> found;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    FoundField f;
    f.span = spans[k];
    f.edge = boundaries.edge[static_cast<std::size_t>(spans[k].start)];
    if (k == 0) f.edge = {};
    const FieldTally& tally = tallies[k];
    f.blank = tally.blank;
    const auto date = dateAt(f.span);
    if (date != dates.end()) {
      f.descriptor = DateDescriptor(*date);
      f.dateLike = true;
      f.asKind = date->values;
      f.blank = counts.lines - date->values - date->empty;
      NoteDateDoubts(f, *date, alternatives[static_cast<std::size_t>(date - dates.begin())]);
    } else if (tally.others == 0 && tally.numbers > 0) {
      f.descriptor = "N0";
      f.asKind = tally.numbers;
    } else {
      f.descriptor = "L";
      f.asKind = tally.numbers + tally.others;
    }
    NoteDoubts(f, tally, counts);
    found.push_back(f);
  }

  // The remarks on the file as a whole.
  if (head.header >= 0) {
    guess.remarks.push_back(Format("line %lld %s: the labels come from it; kolverta reads it as a record, so leave it out (tail -n +%lld)",
                                   Wide(head.header + 1),
                                   settings.header == HeaderChoice::kFirstLine ? "holds the names" : "reads as names over columns of numbers",
                                   Wide(head.header + 2)));
  }
  if (head.preamble > 0) {
    const std::int64_t from = head.header == 0 ? 2 : 1;
    const std::string lines = head.preamble == 1 ? Format("line %lld does", Wide(from)) : Format("lines %lld-%lld do", Wide(from), Wide(from + head.preamble - 1));
    guess.remarks.push_back(lines + (head.preamble == 1 ? " not fit the lines after it: the guess leaves it out; kolverta reads it as a record"
                                                        : " not fit the lines after them: the guess leaves them out; kolverta reads them as records"));
  }
  if (guess.records < 10) {
    guess.remarks.push_back(Format("only %s to go on: the edges and kinds of the fields rest on %s alone", Lines(guess.records).c_str(),
                                   guess.records == 1 ? "it" : "them"));
  }
  if (tooLong > 0) {
    const std::string where = firstTooLong > 0 ? Format(" (the first: line %lld)", Wide(firstTooLong)) : "";
    guess.remarks.push_back(Format("%lld line%s longer than 32000 characters%s: no layout reads %s", Wide(tooLong),
                                   tooLong == 1 ? " is" : "s are", where.c_str(), tooLong == 1 ? "it" : "them"));
  }

  guess.fields = PlaceFields(found, guess.recordLength, guess.remarks);
  // The names: from the header line, else by number; the parts of a wide
  // text share the words over any of them.
  const std::vector<std::string> names = head.header >= 0 ? HeaderNames(held[static_cast<std::size_t>(head.header)], guess.fields)
                                                          : std::vector<std::string>(guess.fields.size());
  int number = 0;
  for (std::size_t k = 0; k < guess.fields.size(); ++k) {
    GuessedField& f = guess.fields[k];
    if (!f.include || (!f.part.empty() && f.part != "#1")) continue;
    ++number;
    std::string name = names[k];
    for (std::size_t p = k + 1; !f.part.empty() && p < guess.fields.size() && !guess.fields[p].part.empty() && guess.fields[p].part != "#1"; ++p) {
      if (!names[p].empty()) name += (name.empty() ? "" : " ") + names[p];
    }
    if (name.empty()) name = "F" + std::to_string(number);
    for (std::size_t p = k; p < guess.fields.size() && (p == k || (!guess.fields[p].part.empty() && guess.fields[p].part != "#1")); ++p) {
      guess.fields[p].name = name;
      if (f.part.empty()) break;
    }
  }
  bool doubts = !guess.remarks.empty();
  for (const GuessedField& f : guess.fields) doubts = doubts || !f.doubts.empty();
  return doubts ? GuessOutcome::kRemarks : GuessOutcome::kSure;
}

std::vector<std::string> ReportLines(const LayoutGuess& guess) {
  std::vector<std::string> report;
  report.push_back(Format("%s%s, %d columns", guess.sampled ? "a sample of " : "", Lines(guess.records).c_str(), guess.recordLength));
  for (const GuessedField& f : guess.fields) {
    if (!f.include) continue;
    const char kind = f.descriptor[0];
    const char* noun = kind == 'N' ? "number" : kind == 'D' ? "date"
                                            : kind == 'T'   ? "time"
                                                            : "text";
    const std::string called = f.label.empty() ? f.name + f.part : f.label;
    std::string line = Format("%s: columns %d-%d, %s: %s, %lld blank", called.c_str(), f.start + 1, f.start + f.width, f.descriptor.c_str(),
                              Lines(f.asKind, noun).c_str(), Wide(f.blank));
    const std::string edge = EdgeText(f.edge, kind == 'T');
    if (!edge.empty()) line += "; edge: " + edge;
    for (const std::string& doubt : f.doubts) line += "; doubt: " + doubt;
    report.push_back(line);
  }
  for (const std::string& remark : guess.remarks) report.push_back(remark);
  return report;
}
