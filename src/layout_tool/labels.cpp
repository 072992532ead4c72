/*
 * Makes texts fit for a layout line and tells how they were changed. FitLabel cleans, trims and
 * cuts one text; MakeLabelsUnique then numbers repeats across a list, cutting with the same CutTo
 * so that both keep UTF-8 characters whole. The flags of the fit and the mark of a renumbering
 * meet in LabelChanges, which puts them into words.
 */
#include "layout_tool/labels.h"

#include <map>
#include <set>
#include <string>

namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// How many bytes the UTF-8 sequence that starts with `lead` takes; 0 when
// `lead` starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could start only overlong forms, and bytes above 0xF4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// The text cut to at most `limit` bytes, before a character when it is
// UTF-8.
std::string CutTo(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped; while it continues a character, the cut moves back. An
  // "a" and a two-byte letter cut to 2 give "a".
  std::size_t end = limit;
  if (IsValidUtf8(text)) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string cut = text.substr(0, end);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

}  // namespace

LabelFit FitLabel(std::string_view text, std::size_t limit) {
  LabelFit fit;
  std::string clean;
  for (char c : text) {
    if (c == ',') {
      fit.commasLeftOut = true;
    } else if (IsControl(static_cast<unsigned char>(c))) {
      fit.controlsBlanked = true;
      clean += ' ';
    } else {
      clean += c;
    }
  }
  // Trimmed after the blanking, so a tab at either end disappears too, though it still counts as
  // blanked.
  std::size_t start = clean.find_first_not_of(' ');
  std::size_t end = clean.find_last_not_of(' ');
  clean = start == std::string::npos ? std::string() : clean.substr(start, end - start + 1);
  fit.cut = clean.size() > limit;
  fit.label = CutTo(clean, limit);
  return fit;
}

std::vector<bool> MakeLabelsUnique(std::vector<std::string>& labels, std::size_t limit) {
  // Holds the labels as given, so that a number never takes a label that comes later: A, A, A~2
  // becomes A, A~3, A~2.
  std::set<std::string> taken(labels.begin(), labels.end());
  std::set<std::string> used;
  // The number to try next for each label, so that many copies of one label
  // are numbered in one pass.
  std::map<std::string, long> nextNumber;
  std::vector<bool> changed(labels.size(), false);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (used.insert(labels[i]).second) continue;
    long& next = nextNumber.try_emplace(labels[i], 2).first->second;
    for (long number = next;; ++number) {
      const std::string suffix = "~" + std::to_string(number);
      // The suffix counts towards the limit: with a limit of 5, ~10 leaves two bytes of the label.
      std::string candidate = CutTo(labels[i], limit > suffix.size() ? limit - suffix.size() : 0) + suffix;
      if (taken.count(candidate) == 0 && used.count(candidate) == 0) {
        next = number + 1;
        labels[i] = candidate;
        used.insert(candidate);
        changed[i] = true;
        break;
      }
    }
  }
  return changed;
}

std::string LabelChanges(const LabelFit& fit, bool madeUnique, std::size_t limit) {
  std::vector<std::string> changes;
  if (fit.commasLeftOut) changes.push_back("commas left out");
  if (fit.controlsBlanked) changes.push_back("control characters made blanks");
  if (fit.cut) changes.push_back("cut to " + std::to_string(limit) + " characters");
  if (madeUnique) changes.push_back("numbered after an earlier equal label");
  std::string text;
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i == 0 ? "" : ", ") + changes[i];
  return text;
}
