/*
 * Turns guessed fields into layout lines in two passes. The first narrows the included fields to
 * the range and fits each name; the second, run once the included labels have been made unique
 * together, puts the final labels into both the lines and the guess and collects the remarks. Both
 * passes visit the fields in the same order, which ties a label in the included list to its field.
 */
#include "layout_tool/guess_lines.h"

#include "layout/layout.h"
#include "layout_tool/labels.h"
#include "run/totals.h"

#include <cstddef>

namespace {

// The most characters a label keeps.
constexpr std::size_t kLabelLimit = sizeof(FieldSpec::label) - 1;

}  // namespace

std::vector<LayoutLine> GuessLines(LayoutGuess& guess, long includeFirst, long includeLast, std::vector<std::string>& remarks) {
  std::vector<LayoutLine> lines;
  std::vector<LabelFit> fits(guess.fields.size());
  std::vector<std::string> included;
  long number = 0;
  for (std::size_t i = 0; i < guess.fields.size(); ++i) {
    GuessedField& field = guess.fields[i];
    // Counted as the translation counts them: a line a field kept.
    if (field.include && includeFirst > 0) {
      // Fields already left out take no number: if the second of four fields is out, a range of 2
      // to 2 keeps the third.
      ++number;
      if (number < includeFirst || number > includeLast) field.include = false;
    }
    LabelFit& fit = fits[i];
    fit = FitLabel(field.name, kLabelLimit - field.part.size());
    if (fit.label.empty()) fit.label = "FIELD";
    fit.label += field.part;
    lines.push_back(LayoutLine{fit.label, field.width, field.descriptor, field.include, 0});
    if (field.include) included.push_back(fit.label);
  }
  const std::vector<bool> renumbered = MakeLabelsUnique(included, kLabelLimit);
  // Moves on at included fields only, since the others have no entry in either list.
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    GuessedField& field = guess.fields[i];
    bool unique = false;
    if (field.include) {
      unique = renumbered[next];
      lines[i].label = included[next++];
    }
    field.label = lines[i].label;
    const std::string changes = LabelChanges(fits[i], unique, kLabelLimit);
    if (field.include && !changes.empty()) {
      remarks.push_back("the label \"" + field.name + field.part + "\" is written as \"" + field.label + "\": " + changes);
    }
  }
  if (static_cast<long>(included.size()) > kMaxColumns) remarks.push_back(TooManyFieldsRemark(static_cast<long>(included.size())));
  return lines;
}
