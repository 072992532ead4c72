#pragma once
// The labels of a written layout: a name or a description made into a label
// the layout reader keeps as it is (no comma, which would end it, no control
// character, at most the characters a label holds), and labels made unique.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A text made into a label, and how it was changed.
struct LabelFit {
  std::string label;
  bool commasLeftOut = false;
  bool controlsBlanked = false;  // control characters became blanks
  bool cut = false;
};

// Commas are left out, control characters become blanks, blanks at either
// end are trimmed, and the rest is cut to `limit` bytes; a text that is
// valid UTF-8 is cut before a character, never inside one.
LabelFit FitLabel(std::string_view text, std::size_t limit);

// Makes the labels unique: the first of equal labels keeps it; each later
// one becomes itself cut so that ~2, ~3, ... fits after it within `limit`,
// with the smallest number that gives a label no other has. Returns whether
// each label was changed.
std::vector<bool> MakeLabelsUnique(std::vector<std::string>& labels, std::size_t limit);

// What was changed to make a label, for a remark: "commas left out, cut to
// 29 characters, ..."; empty when nothing was. `limit` is the label's limit.
std::string LabelChanges(const LabelFit& fit, bool madeUnique, std::size_t limit);
