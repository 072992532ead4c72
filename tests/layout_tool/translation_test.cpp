// The translation of a dictionary into layout lines: record order, gaps and
// tails, parts of wide fields, decimals, overlaps, lines of a case, labels,
// the range of included fields, and the remark on each departure.

#include "layout_tool/layout_writer.h"
#include "layout_tool/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Columns count from 1, so a field with start 3 and width 2 covers columns 3 and 4. sourceLine is
// the line of the dictionary that a remark on this field has to name. The kind keeps its default,
// which Number replaces.
DictionaryField Text(const std::string& name, long start, long width, long sourceLine = 1) {
  DictionaryField field;
  field.name = name;
  field.start = start;
  field.width = width;
  field.sourceLine = sourceLine;
  return field;
}

DictionaryField Number(const std::string& name, long start, long width, int decimals, long sourceLine = 1) {
  DictionaryField field = Text(name, start, width, sourceLine);
  field.kind = FieldKind::kNumber;
  field.decimals = decimals;
  return field;
}

Dictionary Of(std::vector<DictionaryField> fields, long recordLength = 0) {
  Dictionary dictionary;
  dictionary.fields = std::move(fields);
  dictionary.recordLength = recordLength;
  dictionary.recordLengthLine = 9;
  dictionary.givesDescriptions = true;
  return dictionary;
}

// Used only as the failure text when the number of remarks is wrong, to show which ones came.
std::string Remarks(const Translation& translation) {
  std::string text;
  for (const Remark& remark : translation.remarks) text += std::to_string(remark.sourceLine) + ": " + remark.text + "\n";
  return text;
}

struct TranslationCase {
  const char* name;
  Dictionary dictionary;
  TranslationSettings settings;
  std::string layout;
  std::vector<std::string> remarks;  // "line: part of the text", in order
};

void PrintTo(const TranslationCase& c, std::ostream* out) {
  *out << c.name;
}

// In the overlap case B (3-6) is dropped because it meets A (1-4). C (5-6) meets only B, which is
// already out, so C stays: a field is held against those kept, not against all those declared.
class Translating : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translating, GivesTheLayoutAndNamesEachDeparture) {
  const TranslationCase& c = GetParam();
  // Widths above 240 are split: a field or gap of 500 gives 240, 240 and 20, and one of 241 gives
  // 240 and 1. Gaps come from the columns: with A in 3-4, B in 8-9 and a record of 12, the fillers
  // are 2, 3 and 3 wide.
  Translation translation = TranslateDictionary(c.dictionary, c.settings);
  const std::string text = LayoutText(translation.lines);
  EXPECT_EQ(text, c.layout);
  // This has to be an ASSERT: the loop uses the same index for both vectors and would run past the
  // end of the shorter one if it went on.
  ASSERT_EQ(translation.remarks.size(), c.remarks.size()) << Remarks(translation);
  for (std::size_t i = 0; i < c.remarks.size(); ++i) {
    // The first colon divides an expected remark, so "3: split into 3 parts" gives the line "3"
    // and, two characters further on, the text. Later colons stay in the text.
    const std::string line = c.remarks[i].substr(0, c.remarks[i].find(':'));
    const std::string part = c.remarks[i].substr(c.remarks[i].find(':') + 2);
    EXPECT_EQ(std::to_string(translation.remarks[i].sourceLine), line) << translation.remarks[i].text;
    EXPECT_NE(translation.remarks[i].text.find(part), std::string::npos) << translation.remarks[i].text;
  }
  // The result is also read back by the layout reader, so an expected text that it would refuse
  // cannot pass. This holds for the 257 included fields too: they bring a remark, not a refusal.
  LayoutCheck check = CheckLayout(text, translation.lines);
  EXPECT_TRUE(check.accepted) << check.message;
}

Dictionary OnLines() {
  Dictionary dictionary = Of({Text("A", 1, 2, 1), Text("B", 1, 3, 2), Text("C", 4, 1, 3), Text("D", 1, 1, 4)});
  dictionary.fields[1].line = 2;
  dictionary.fields[2].line = 2;
  dictionary.fields[3].line = 3;
  dictionary.linesPerCase = 3;
  return dictionary;
}

// Without commas, B and C agree in their first 29 characters, so C is cut to 27 and gets ~2. D has
// no description, which makes its name the label.
Dictionary Described() {
  Dictionary dictionary = Of({Text("A", 1, 1, 1), Text("B", 2, 1, 2), Text("C", 3, 1, 3), Text("D", 4, 1, 4)});
  dictionary.fields[0].description = "Weight, final";
  dictionary.fields[1].description = "An age in years, as the respondent gave it";
  dictionary.fields[2].description = "An age in years, as the respondent gave it, again";
  return dictionary;
}

// The fields are one column wide and stand side by side, so no filler lines come between them and
// ManyLayout can give the expected text by counting alone.
std::vector<DictionaryField> Many(int count) {
  std::vector<DictionaryField> fields;
  for (int i = 0; i < count; ++i) fields.push_back(Number("V" + std::to_string(i + 1), i + 1, 1, 0, i + 1));
  return fields;
}

// Both ends of the range are included; fields outside it keep their line and only change from Y to
// N.
std::string ManyLayout(int count, int first, int last) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "V" + std::to_string(i) + ",1,N0," + (i >= first && i <= last ? "Y" : "N") + "\n";
  return text;
}

// clang-format off
const TranslationCase kCases[] = {
    {"GapsAndTheTailAreFiller", Of({Text("A", 3, 2), Number("B", 8, 2, 1)}, 12), {},
     "FILLER,2,L,N\nA,2,L,Y\nFILLER,3,L,N\nB,2,N1,Y\nFILLER,3,L,N\n", {}},
    {"LongGapsAreSplit", Of({Text("A", 501, 1)}), {},
     "FILLER,240,L,N\nFILLER,240,L,N\nFILLER,20,L,N\nA,1,L,Y\n", {}},
    {"DeclarationOrderBecomesRecordOrder", Of({Text("B", 5, 2, 1), Text("A", 1, 4, 2)}), {},
     "A,4,L,Y\nB,2,L,Y\n", {}},
    {"WideFieldsAreSplitIntoParts", Of({Text("NAME", 1, 500, 3), Number("BIG", 501, 241, 0, 4)}), {},
     "NAME#1,240,L,Y\nNAME#2,240,L,Y\nNAME#3,20,L,Y\nBIG#1,240,L,Y\nBIG#2,1,L,Y\n",
     {"3: split into 3 parts, NAME#1 to NAME#3", "4: split into 2 parts, BIG#1 to BIG#2, kept as text"}},
    {"TooManyDecimalsAreText", Of({Number("X", 1, 20, 16, 2), Number("Y", 21, 20, 15, 3)}), {},
     "X,20,L,Y\nY,20,N15,Y\n", {"2: 16 implied decimals, more than the 15"}},
    {"OverlapsKeepTheFirst", Of({Text("A", 1, 4, 1), Text("B", 3, 4, 2), Text("C", 5, 2, 3), Text("D", 4, 1, 4)}), {},
     "A,4,L,Y\nC,2,L,Y\n", {"2: B (columns 3-6) overlaps A (columns 1-4): left out", "4: D (column 4) overlaps A (columns 1-4)"}},
    {"TheFirstLineOfACase", OnLines(), {},
     "A,2,L,Y\n",
     {"1: each case spans 3 lines and this layout reads line 1: give kolverta those lines alone, for instance with awk 'NR % 3 == 1'",
      "2: line 2 of each case holds 2 fields (B to C), not translated: --line=2 translates them",
      "4: line 3 of each case holds 1 field (D), not translated: --line=3"}},
    {"ALaterLineOfACase", OnLines(), {3},
     "D,1,L,Y\n",
     {"1: line 1 of each case holds 1 field (A)", "2: line 2 of each case holds 2 fields", "4: awk 'NR % 3 == 0'"}},
    {"ShorterAndLongerRecordLengths", Of({Text("A", 1, 5)}, 3), {},
     "A,5,L,Y\n", {"9: the record length 3 declared is shorter than the fields, which end at column 5"}},
    {"ARecordLengthBeyondKolvertasIsNotFilled", Of({Text("A", 1, 5)}, 32767), {},
     "A,5,L,Y\n", {"9: the record length 32767 declared is more than the 32000 characters kolverta reads"}},
    {"NamesAreMadeIntoLabels", Of({Text(std::string(32, 'N'), 1, 1, 1), Text(std::string(29, 'N') + "X", 2, 1, 2), Text("A,B", 3, 1, 3)}), {},
     std::string(29, 'N') + ",1,L,Y\n" + std::string(27, 'N') + "~2,1,L,Y\nAB,1,L,Y\n",
     {"1: cut to 29 characters", "2: cut to 29 characters, numbered after an earlier equal label", "3: commas left out"}},
    {"DescriptionsAsLabels", Described(), {1, true},
     "Weight final,1,L,Y\nAn age in years as the respon,1,L,Y\n" "An age in years as the resp~2,1,L,Y\nD,1,L,Y\n",
     {"1: \"Weight, final\" is written as \"Weight final\": commas left out",
      "2: commas left out, cut to 29 characters",
      "3: commas left out, cut to 29 characters, numbered after an earlier equal label",
      "4: D has no description: its label is its name"}},
    {"FillerOfTheDictionaryIsExcluded", [] { Dictionary d = Of({Text("A", 1, 1), Number("FILLER", 2, 6, 0)}); d.fields[1].filler = true; return d; }(), {},
     "A,1,L,Y\nFILLER,6,L,N\n", {}},
    {"ARangeOfFieldsStaysIncluded", Of(Many(5)), {1, false, 2, 4}, ManyLayout(5, 2, 4), {}},
    {"MoreFieldsThanAWorksheetHolds", Of(Many(257)), {}, ManyLayout(257, 1, 257),
     {"0: 257 fields are included, more than the 256 columns a WK1 worksheet holds"}},
    {"ARangeWithinAWorksheet", Of(Many(300)), {1, false, 45, 300}, ManyLayout(300, 45, 300), {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Translating, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Translating, NothingUsableIsAFaultOfTheWholeDictionary) {
  try {
    TranslateDictionary(OnLines(), {4});
    FAIL();
  } catch (const DictionaryFault& fault) {
    EXPECT_EQ(fault.line, 0);
    EXPECT_EQ(fault.message, "no field is on line 4 of a case, which has 3 lines");
  }
  try {
    // The range begins after the fifth and last included field, so it would leave nothing to
    // convert.
    TranslateDictionary(Of(Many(5)), {1, false, 6, 9});
    FAIL();
  } catch (const DictionaryFault& fault) {
    EXPECT_EQ(fault.line, 0);
    EXPECT_EQ(fault.message, "--include=6-9 keeps no field: the layout has 5 included fields");
  }
}

TEST(Translating, TheRemarkOnTooManyFieldsSaysWhatToDo) {
  EXPECT_EQ(TooManyFieldsRemark(287),
            "287 fields are included, more than the 256 columns a WK1 worksheet holds: kolverta converts the layout "
            "into a workbook (/ox) or comma-separated text (/oc), and for a WK1 worksheet only once it is cut: "
            "--include=FIRST-LAST keeps a range of at most 256 of them included (for instance --include=1-256)");
  // 16384 is the last number that still gets the milder remark; one more field changes the advice,
  // as no kind of output holds it.
  EXPECT_EQ(TooManyFieldsRemark(16384).rfind("16384 fields are included, more than the 256 columns a WK1", 0), 0u);
  EXPECT_EQ(TooManyFieldsRemark(16385),
            "16385 fields are included, more than the 16384 columns any kind of output holds, so kolverta refuses the "
            "layout until it is cut: --include=FIRST-LAST keeps a range of at most 16384 of them included (for instance "
            "--include=1-16384)");
}

}  // namespace
