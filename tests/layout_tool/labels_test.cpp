// Labels of written layouts: what a name or description becomes, and how
// equal labels are told apart.

#include "layout_tool/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three flags are independent of each other, and the table gives them in the order commas,
// controls, cut.
struct FitCase {
  const char* name;
  std::string text;
  std::string label;
  bool commas;
  bool controls;
  bool cut;
};

// GoogleTest calls this to show the parameter of a failing case; without it the struct would be
// printed as raw bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.name;
}

class LabelFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(LabelFitting, GivesALabelTheReaderKeepsAsItIs) {
  const FitCase& c = GetParam();
  // The limit of 29 counts bytes. After 28 x's, a two-byte UTF-8 character would end at byte 30,
  // so it is dropped whole and 28 remain. Two Latin-1 bytes E9 E9 form no UTF-8 character, so the
  // first is kept as byte 29.
  LabelFit fit = FitLabel(c.text, 29);
  EXPECT_EQ(fit.label, c.label);
  EXPECT_EQ(fit.commasLeftOut, c.commas);
  EXPECT_EQ(fit.controlsBlanked, c.controls);
  EXPECT_EQ(fit.cut, c.cut);
}

// clang-format off
const FitCase kFits[] = {
    {"Plain", "AGE", "AGE", false, false, false},
    {"Exactly29", std::string(29, 'x'), std::string(29, 'x'), false, false, false},
    {"CutAfter29", std::string(30, 'x'), std::string(29, 'x'), false, false, true},
    {"CommasLeftOut", "Weight, final, adjusted", "Weight final adjusted", true, false, false},
    {"ControlCharactersBecomeBlanks", std::string("a\tb\rc\x1a" "d\0e", 9), "a b c d e", false, true, false},
    {"BlanksAtTheEndsTrimmed", "   name  ", "name", false, false, false},
    {"BlankLeftAtTheCutIsTrimmed", std::string(28, 'x') + " yz", std::string(28, 'x'), false, false, true},
    {"Utf8CutBeforeACharacter", std::string(28, 'x') + "\xC3\xA9" "z", std::string(28, 'x'), false, false, true},
    {"Latin1CutAtItsByte", std::string(28, 'x') + "\xE9\xE9", std::string(28, 'x') + "\xE9", false, false, true},
    {"OnlyCommas", ",,,", "", true, false, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LabelFitting, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UniqueLabels, LaterCopiesAreNumberedWithinTheLimit) {
  // The second A cannot become A~2, since a later label already has that text, so it becomes A~3
  // and the third A becomes A~4. The suffix counts towards the limit: 27 x's and ~2 make 29.
  std::vector<std::string> labels = {"A", "B", "A", "A~2", "A", std::string(29, 'x'), std::string(29, 'x')};
  std::vector<bool> changed = MakeLabelsUnique(labels, 29);
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "B", "A~3", "A~2", "A~4", std::string(29, 'x'), std::string(27, 'x') + "~2"}));
  EXPECT_EQ(changed, (std::vector<bool>{false, false, true, false, true, false, true}));
}

TEST(UniqueLabels, ManyCopiesAreNumberedInOnePass) {
  // Trying the numbers from 2 again for each copy would take some 450 million attempts here, so
  // this case also guards the time taken.
  std::vector<std::string> labels(30000, "SAME");
  MakeLabelsUnique(labels, 29);
  EXPECT_EQ(labels[0], "SAME");
  EXPECT_EQ(labels[1], "SAME~2");
  EXPECT_EQ(labels[29999], "SAME~30000");
}

}  // namespace
