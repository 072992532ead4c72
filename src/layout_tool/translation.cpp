/*
 * Turns a dictionary's fields into layout lines that cover the record from column 1 without holes
 * or overlaps. TranslateDictionary picks the fields of one line of a case, drops overlapping ones
 * and walks the rest in record order, adding filler where columns are unclaimed. Labels are made
 * afterwards from a second list, whose entry i belongs to layout line i, so both lists must grow
 * together. The range of included fields is applied last, once labels are settled. Remarks gather
 * in the Translation passed from step to step and are sorted at the end.
 */
#include "layout_tool/translation.h"

#include "layout/layout.h"
#include "layout_tool/labels.h"
#include "run/output_kinds.h"
#include "run/totals.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The most characters a label keeps.
constexpr std::size_t kLabelLimit = sizeof(FieldSpec::label) - 1;

// Start and width count columns from 1 and include both ends: start 5 and width 3 give "columns
// 5-7".
std::string Columns(const DictionaryField& field) {
  const long end = field.start + field.width - 1;
  return field.width == 1 ? "column " + std::to_string(field.start)
                          : "columns " + std::to_string(field.start) + "-" + std::to_string(end);
}

// The fields of the line asked for; the fields of the others are named, a
// remark a line.
std::vector<const DictionaryField*> FieldsOfLine(const Dictionary& dictionary, long line, Translation& translation) {
  // These pointers lead into the caller's dictionary and own nothing, so its fields must stay in
  // place until the translation is done.
  std::vector<const DictionaryField*> chosen;
  std::map<long, std::vector<const DictionaryField*>> others;
  for (const DictionaryField& field : dictionary.fields) {
    if (field.line == line) {
      chosen.push_back(&field);
    } else {
      others[field.line].push_back(&field);
    }
  }
  // The declared count may be lower than the lines that fields are placed on, so the highest other
  // line, last in the ordered map, can raise it. With no other line the floor is 1.
  const long lines = std::max(dictionary.linesPerCase, others.empty() ? 1L : others.rbegin()->first);
  if (chosen.empty()) {
    throw DictionaryFault{0, "no field is on line " + std::to_string(line) + " of a case, which has " +
                                 std::to_string(lines) + (lines == 1 ? " line" : " lines")};
  }
  // A group is named by its first and last field in dictionary order, and its remark carries the
  // first one's source line, which decides where it is sorted.
  for (const auto& [otherLine, fields] : others) {
    const std::string count = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields");
    const std::string names = fields.size() == 1 ? fields.front()->name : fields.front()->name + " to " + fields.back()->name;
    std::string text = "line " + std::to_string(otherLine) + " of each case holds ";
    text += count;
    text += " (" + names;
    text += "), not translated: --line=" + std::to_string(otherLine) + " translates them";
    translation.remarks.push_back(Remark{fields.front()->sourceLine, text});
  }
  if (lines > 1) {
    const long remainder = line % lines;
    translation.remarks.push_back(Remark{chosen.front()->sourceLine,
                                         "each case spans " + std::to_string(lines) + " lines and this layout reads line " +
                                             std::to_string(line) + ": give kolverta those lines alone, for instance with awk 'NR % " +
                                             std::to_string(lines) + " == " + std::to_string(remainder) + "' DATA > line" +
                                             std::to_string(line) + ".txt"});
  }
  return chosen;
}

// The fields in declaration order, less those that overlap one declared
// before them (each named), in record order.
std::vector<const DictionaryField*> WithoutOverlaps(const std::vector<const DictionaryField*>& fields, Translation& translation) {
  std::map<long, const DictionaryField*> kept;  // by first column
  for (const DictionaryField* field : fields) {
    const long end = field->start + field->width - 1;
    // Kept fields never overlap, so the one with the greatest start at or before `end` also
    // reaches furthest right, and checking it alone is enough. With 1-5 and 10-12 kept, a field at
    // 4-8 is compared with 1-5 and clashes, since 5 >= 4.
    auto after = kept.upper_bound(end);
    const DictionaryField* clash = nullptr;
    if (after != kept.begin()) {
      const DictionaryField* before = std::prev(after)->second;
      if (before->start + before->width - 1 >= field->start) clash = before;
    }
    if (clash) {
      translation.remarks.push_back(Remark{field->sourceLine, field->name + " (" + Columns(*field) + ") overlaps " + clash->name +
                                                                  " (" + Columns(*clash) + "): left out, the first of the two is kept"});
      // A field left out never enters the map, so it cannot push out a later field that overlaps
      // only it.
      continue;
    }
    kept.emplace(field->start, field);
  }
  std::vector<const DictionaryField*> ordered;
  ordered.reserve(kept.size());
  for (const auto& [start, field] : kept) ordered.push_back(field);
  return ordered;
}

// Excluded filler lines for `width` columns, none wider than a layout field.
void AddGap(std::vector<LayoutLine>& lines, long width) {
  while (width > 0) {
    const long part = std::min(width, kMaxFieldLength);
    lines.push_back(LayoutLine{"FILLER", part, "L", false, 0});
    width -= part;
  }
}

// The label text of a field: its description when asked for and given,
// else its name.
std::string LabelText(const DictionaryField& field, const Dictionary& dictionary, const TranslationSettings& settings,
                      Translation& translation) {
  if (!settings.descriptions || field.filler) return field.name;
  // A description counts only if fitting leaves some text of it; otherwise the name serves, as it
  // does for filler fields.
  if (!field.description.empty() && !FitLabel(field.description, kLabelLimit).label.empty()) return field.description;
  // A notation without descriptions gets one remark for the whole dictionary in
  // TranslateDictionary instead of one for every field here.
  if (dictionary.givesDescriptions) {
    translation.remarks.push_back(Remark{field.sourceLine, field.name + " has no description: its label is its name"});
  }
  return field.name;
}

// What a line's label is made from: the text, and the mark of a part
// (#1, #2, ...), which is kept whole when the text is cut.
struct LabelSource {
  std::string text;
  std::string part;
};

// The lines of one field: one, or parts of at most a layout field's width
// labelled NAME#1, NAME#2, ...
void AddField(std::vector<LayoutLine>& lines, std::vector<LabelSource>& sources, const DictionaryField& field,
              const std::string& labelText, Translation& translation) {
  std::string descriptor = "L";
  // Only an included number that fits one layout field becomes N<d>. A wider one is split below,
  // and its pieces are digits without a value of their own, so they stay text.
  if (field.kind == FieldKind::kNumber && field.width <= kMaxFieldLength && !field.filler) {
    if (field.decimals > kMaxDecimals) {
      translation.remarks.push_back(Remark{field.sourceLine, field.name + " has " + std::to_string(field.decimals) +
                                                                 " implied decimals, more than the " + std::to_string(kMaxDecimals) +
                                                                 " a number field holds: kept as text"});
    } else {
      descriptor = "N" + std::to_string(field.decimals);
    }
  }
  if (field.width <= kMaxFieldLength) {
    lines.push_back(LayoutLine{"", field.width, descriptor, !field.filler, field.sourceLine});
    sources.push_back(LabelSource{labelText, ""});
    return;
  }
  // Rounds up, so the last part takes the remainder: if the limit were 100, a width of 250 would
  // give 3 parts of 100, 100 and 50.
  const long parts = (field.width + kMaxFieldLength - 1) / kMaxFieldLength;
  if (!field.filler) {
    translation.remarks.push_back(Remark{field.sourceLine, field.name + " is " + std::to_string(field.width) +
                                                               " characters wide, more than the " + std::to_string(kMaxFieldLength) +
                                                               " of a layout field: split into " + std::to_string(parts) + " parts, " +
                                                               field.name + "#1 to " + field.name + "#" + std::to_string(parts) +
                                                               (field.kind == FieldKind::kNumber ? ", kept as text" : "")});
  }
  for (long part = 1; part <= parts; ++part) {
    const long width = std::min(kMaxFieldLength, field.width - (part - 1) * kMaxFieldLength);
    lines.push_back(LayoutLine{"", width, "L", !field.filler, field.sourceLine});
    sources.push_back(LabelSource{labelText, "#" + std::to_string(part)});
  }
}

// The labels of the lines: the texts fitted to a label, the included ones
// made unique, each change named.
void MakeLabels(std::vector<LayoutLine>& lines, const std::vector<LabelSource>& sources, Translation& translation) {
  // One entry per layout line, gaps included, so that index i means the same line in `lines`,
  // `sources` and `fits`.
  std::vector<LabelFit> fits;
  std::vector<std::string> included;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].sourceLine == 0) {
      fits.emplace_back();
      continue;
    }
    const LabelSource& source = sources[i];
    // Room for the part mark is set aside before the text is cut: "#12" leaves three characters
    // fewer for the text, and parts of one field stay distinguishable.
    LabelFit fit = FitLabel(source.text, kLabelLimit - source.part.size());
    if (fit.label.empty()) fit.label = "FIELD";
    fit.label += source.part;
    lines[i].label = fit.label;
    fits.push_back(fit);
    if (lines[i].include) included.push_back(fit.label);
  }
  // Only included labels have to differ; filler fields may share one. The labels are changed in
  // place and keep their order, so `next` can walk them alongside the included lines below.
  std::vector<bool> renumbered = MakeLabelsUnique(included, kLabelLimit);
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].sourceLine == 0) continue;
    bool unique = false;
    if (lines[i].include) {
      unique = renumbered[next];
      lines[i].label = included[next++];
    }
    std::string changes = LabelChanges(fits[i], unique, kLabelLimit);
    if (!changes.empty()) {
      translation.remarks.push_back(Remark{lines[i].sourceLine, "the label \"" + sources[i].text + sources[i].part +
                                                                    "\" is written as \"" + lines[i].label + "\": " + changes});
    }
  }
}

}  // namespace

std::string TooManyFieldsRemark(long includedCount) {
  const std::string count = std::to_string(includedCount);
  const std::string wk1 = std::to_string(kMaxColumns);
  // Above this limit the other text would be wrong, as it offers a workbook or comma-separated
  // text for the layout as it stands.
  if (includedCount > kMostColumns) {
    const std::string most = std::to_string(kMostColumns);
    return count + " fields are included, more than the " + most +
           " columns any kind of output holds, so kolverta refuses the layout until it is cut: --include=FIRST-LAST "
           "keeps a range of at most " +
           most + " of them included (for instance --include=1-" + most + ")";
  }
  return count + " fields are included, more than the " + wk1 +
         " columns a WK1 worksheet holds: kolverta converts the layout into a workbook (/ox) or comma-separated text "
         "(/oc), and for a WK1 worksheet only once it is cut: --include=FIRST-LAST keeps a range of at most " +
         wk1 +
         " of them included (for instance --include=1-" + wk1 + ")";
}

Translation TranslateDictionary(const Dictionary& dictionary, const TranslationSettings& settings) {
  Translation translation;
  translation.remarks = dictionary.remarks;
  std::vector<const DictionaryField*> fields =
      WithoutOverlaps(FieldsOfLine(dictionary, settings.line, translation), translation);

  std::vector<LayoutLine>& lines = translation.lines;
  std::vector<LabelSource> sources;  // what the label of each line is made from
  // The first column not yet covered. Fields at 3-5 and 8-9 with a record length of 12 give gap 2,
  // field 3, gap 2, field 2 and a tail of 3.
  long column = 1;
  for (const DictionaryField* field : fields) {
    if (field->start > column) {
      AddGap(lines, field->start - column);
      // AddGap lengthens only `lines`; empty sources fill up the difference, or the next field's
      // label source would land on a gap's index.
      sources.resize(lines.size());
    }
    AddField(lines, sources, *field, LabelText(*field, dictionary, settings, translation), translation);
    column = field->start + field->width;
  }
  const long end = column - 1;
  if (dictionary.recordLength > 0) {
    const std::string declared = "the record length " + std::to_string(dictionary.recordLength) + " declared";
    // The tail is only filler, so an overlong declared length is dropped with a remark rather than
    // padded out. A length equal to `end` needs nothing.
    if (dictionary.recordLength > kMaxRecordLength && dictionary.recordLength > end) {
      translation.remarks.push_back(Remark{dictionary.recordLengthLine, declared + " is more than the " + std::to_string(kMaxRecordLength) +
                                                                            " characters kolverta reads: the layout ends with the last field, at column " +
                                                                            std::to_string(end)});
    } else if (dictionary.recordLength > end) {
      AddGap(lines, dictionary.recordLength - end);
      sources.resize(lines.size());
    } else if (dictionary.recordLength < end) {
      translation.remarks.push_back(Remark{dictionary.recordLengthLine, declared + " is shorter than the fields, which end at column " +
                                                                            std::to_string(end) + ": the layout ends with the last field"});
    }
  }
  if (settings.descriptions && !dictionary.givesDescriptions) {
    translation.remarks.push_back(Remark{0, "this notation gives no descriptions: the labels are the names"});
  }
  // Must run before the range is applied: labels are made unique among all included fields, so a
  // field's label is the same whichever range is asked for.
  MakeLabels(lines, sources, translation);

  long includedCount = 0;
  long number = 0;
  for (LayoutLine& line : lines) {
    if (!line.include) continue;
    // Counts gaps and filler fields out, and each part of a split field separately. Fields outside
    // the range become excluded lines but remain in the layout, because removing them would shift
    // the columns of those after them.
    ++number;
    if (settings.includeFirst > 0 && (number < settings.includeFirst || number > settings.includeLast)) {
      line.include = false;
    } else {
      ++includedCount;
    }
  }
  if (settings.includeFirst > 0 && includedCount == 0) {
    throw DictionaryFault{0, "--include=" + std::to_string(settings.includeFirst) + "-" + std::to_string(settings.includeLast) +
                                 " keeps no field: the layout has " + std::to_string(number) + " included fields"};
  }
  if (includedCount > kMaxColumns) translation.remarks.push_back(Remark{0, TooManyFieldsRemark(includedCount)});

  std::stable_sort(translation.remarks.begin(), translation.remarks.end(), [](const Remark& a, const Remark& b) {
    const long first = a.sourceLine == 0 ? LONG_MAX : a.sourceLine;
    const long second = b.sourceLine == 0 ? LONG_MAX : b.sourceLine;
    return first < second;
  });
  return translation;
}
