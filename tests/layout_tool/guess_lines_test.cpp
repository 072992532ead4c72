// The layout lines of a guess: labels made from the fields' names as the
// translation of a dictionary makes them, a range of included fields, and
// the remarks on both.

#include "layout_tool/guess_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the name is filled in here, not the label: that is the work of GuessLines. The defaults are
// an included field that is no part of a wider one.
GuessedField Field(const std::string& name, int width, const std::string& descriptor, bool include = true, const std::string& part = "") {
  GuessedField field;
  field.name = name;
  field.part = part;
  field.width = width;
  field.descriptor = descriptor;
  field.include = include;
  return field;
}

// Folding the include flag into the text lets one comparison check the number of lines, their
// order, their labels and what is left out.
std::vector<std::string> Labels(const std::vector<LayoutLine>& lines) {
  std::vector<std::string> labels;
  for (const LayoutLine& line : lines) labels.push_back(line.label + (line.include ? "" : " (left out)"));
  return labels;
}

TEST(GuessLines, MakeLabelsAsTheTranslationDoes) {
  LayoutGuess guess;
  guess.fields = {Field("QTY", 4, "N0"), Field("FILLER", 2, "L", false), Field("QTY", 4, "N0"),
                  Field("AN UNUSUALLY LONG NAME OF A FIELD HERE", 30, "L"), Field("WIDE", 240, "L", true, "#1"),
                  Field("WIDE", 10, "L", true, "#2"), Field("WHEN", 8, "Dm/d/y")};
  std::vector<std::string> remarks;
  // A range of 0 to 0 means that none was asked for, so each field keeps its own include flag.
  const std::vector<LayoutLine> lines = GuessLines(guess, 0, 0, remarks);
  EXPECT_EQ(Labels(lines), (std::vector<std::string>{"QTY", "FILLER (left out)", "QTY~2", "AN UNUSUALLY LONG NAME OF A F", "WIDE#1", "WIDE#2", "WHEN"}));
  EXPECT_EQ(lines[6].descriptor, "Dm/d/y");
  EXPECT_EQ(lines[6].width, 8);
  // GuessLines also writes the final label back into the guess, which is why the guess cannot be
  // const.
  EXPECT_EQ(guess.fields[2].label, "QTY~2");
  // Remarks come in the order of the fields. The two WIDE parts get none, because #1 and #2
  // already tell them apart before equal labels are looked for.
  EXPECT_EQ(remarks, (std::vector<std::string>{
                         "the label \"QTY\" is written as \"QTY~2\": numbered after an earlier equal label",
                         "the label \"AN UNUSUALLY LONG NAME OF A FIELD HERE\" is written as \"AN UNUSUALLY LONG NAME OF A F\": cut to 29 characters",
                     }));
}

TEST(GuessLines, KeepOnlyARangeOfFieldsIncluded) {
  LayoutGuess guess;
  // The range counts included fields only. FILLER is skipped in the count, so 2 to 3 means F2 and
  // F3, although they stand third and fourth in the list.
  guess.fields = {Field("F1", 1, "N0"), Field("FILLER", 1, "L", false), Field("F2", 1, "N0"), Field("F3", 1, "N0"), Field("F4", 1, "N0")};
  std::vector<std::string> remarks;
  const std::vector<LayoutLine> lines = GuessLines(guess, 2, 3, remarks);
  EXPECT_EQ(Labels(lines), (std::vector<std::string>{"F1 (left out)", "FILLER (left out)", "F2", "F3", "F4 (left out)"}));
  EXPECT_FALSE(guess.fields[0].include);
  EXPECT_TRUE(remarks.empty());
}

TEST(GuessLines, SayWhenAWorksheetCannotHoldEveryField) {
  LayoutGuess guess;
  for (int k = 1; k <= 300; ++k) guess.fields.push_back(Field("F" + std::to_string(k), 1, "N0"));
  std::vector<std::string> remarks;
  GuessLines(guess, 0, 0, remarks);
  ASSERT_EQ(remarks.size(), 1u);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the remark
  // begins with this text.
  EXPECT_EQ(remarks[0].rfind("300 fields are included, more than the 256 columns a WK1 worksheet holds", 0), 0u) << remarks[0];
  remarks.clear();
  // The range 1 to 256 leaves exactly as many fields as a worksheet has columns, the largest
  // number that brings no remark.
  GuessLines(guess, 1, 256, remarks);
  EXPECT_TRUE(remarks.empty());
}

}  // namespace
