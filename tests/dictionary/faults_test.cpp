// Broken and hostile dictionaries: each is refused with the line where the
// reading stopped and a message that says why, in bounded time and memory,
// never a crash.

#include "dictionary/notation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that ReadDictionary turns down bad input by throwing DictionaryFault. GoogleTest makes
// one test of each row of kFaults: the row's text is read in the row's notation, and the line and
// message of the fault that comes back are compared with the row. The rows cover SAS, SPSS, Stata
// and COBOL and share no state, so they can run alone or in any order. A last test goes the other
// way and shows that a copybook nested 49 levels deep is still read.
struct FaultCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores; GoogleTest stops on other names when it registers the tests.
  const char* name;
  Notation notation;
  std::string text;
  long line;
  std::string message;  // a part of the message
  // Handed to ReadSettings as the record to read. The default lets rows leave it out; only
  // CobolNoSuchRecord sets it, to a name its copybook does not define.
  std::string record = "";
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// A copybook of 49 levels, each inside the one before.
std::string DeepCopybook() {
  std::string text;
  // 49 is the highest level number COBOL has for nested items; the row CobolLevelOutOfRange
  // expects 50 to be refused. Each number is larger than the one before, which is what puts each
  // item inside the previous one.
  for (int level = 1; level <= 49; ++level) {
    // Seven blanks fill the sequence and indicator columns of fixed-format COBOL, so the level
    // number starts in column 8. Only level 49 gets a picture: L1 to L48 are groups, and a group
    // with a picture is itself a fault (CobolGroupWithPicture).
    text += std::string(7, ' ') + std::to_string(level) + " L" + std::to_string(level) + (level == 49 ? " PIC X" : "") + ".\n";
  }
  return text;
}

// Needs no set-up of its own; it ties the parameter type to the suite, so that GetParam returns a
// row of kFaults.
class DictionaryFaults : public ::testing::TestWithParam<FaultCase> {};

// Only DictionaryFault is caught. An exception of another type leaves the test body, and
// GoogleTest reports it as a failure.
TEST_P(DictionaryFaults, AreRefusedWithTheirLineAndReason) {
  const FaultCase& c = GetParam();
  try {
    Dictionary dictionary = ReadDictionary(c.notation, c.text, ReadSettings{c.record});
    // A read that throws nothing skips the catch block, so without this line a dictionary wrongly
    // accepted would pass the test.
    FAIL() << "read " << dictionary.fields.size() << " fields";
  } catch (const DictionaryFault& fault) {
    // The message is shown with a wrong line because it tells which check refused the text. As
    // EXPECT does not end the test, the message is still compared afterwards.
    EXPECT_EQ(fault.line, c.line) << fault.message;
    // The row holds only a part of the message, so the wording around it may change freely. Keep
    // that part non-empty: a search for an empty text succeeds in any message.
    EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
  }
}

// clang-format off
const FaultCase kFaults[] = {
    // SAS
    {"SasWithoutInput", Notation::kSas, "DATA;\nRUN;\n", 2, "no INPUT statement"},
    {"SasListInput", Notation::kSas, "INPUT A 1-2\n B C;\n", 2, "B has neither columns nor an informat: list input"},
    {"SasModifiedListInput", Notation::kSas, "INPUT A : $10.;\n", 1, "modified list input"},
    {"SasNamedInput", Notation::kSas, "INPUT A= 2.;\n", 1, "named input"},
    {"SasPointerExpression", Notation::kSas, "INPUT\n@(X+1) A 2.;\n", 2, "gives no fixed place"},
    {"SasPointerSearch", Notation::kSas, "INPUT @'key' A 2.;\n", 1, "gives no fixed place"},
    {"SasBinaryInformat", Notation::kSas, "INPUT A 1-2\n B PD4.;\n", 2, "B (PD4.) is binary: its bytes are not text"},
    {"SasVaryingWidth", Notation::kSas, "INPUT A $VARYING10. L;\n", 1, "varies"},
    {"SasQuoteNeverEnds", Notation::kSas, "INPUT A 1;\nLABEL A='x;\n", 2, "a quoted text that does not end"},
    {"SasColumnsBackwards", Notation::kSas, "INPUT A 5-3;\n", 1, "end before they start"},
    {"SasHugeColumn", Notation::kSas, "INPUT A 1-99999999999999999999;\n", 1, "larger than 100000"},
    {"SasInformatWithoutWidth", Notation::kSas, "INPUT A $CHAR.;\n", 1, "gives no width"},
    {"SasHugeRangeOfNames", Notation::kSas, "INPUT (V1-V999999) (1.);\n", 1, "larger than 100000"},
    {"SasPointerMovesWithoutEnd", Notation::kSas, "INPUT (V1-V99999) (99999*+0 1.);\n", 1, "too many steps"},
    {"SasMoveBeforeTheRecord", Notation::kSas, "INPUT +(-5) A 2.;\n", 1, "before column 1"},
    {"SasFieldBeyondTheBound", Notation::kSas, "INPUT @99999 A 10.;\n", 1, "beyond column 100000"},
    // SPSS
    {"SpssWithoutDataList", Notation::kSpss, "GET FILE='x.sav'.\nEXECUTE.\n", 2, "no DATA LIST"},
    {"SpssFreeFormat", Notation::kSpss, "DATA LIST FREE / A B.\n", 1, "fields apart by blanks or commas"},
    {"SpssListFormat", Notation::kSpss, "DATA LIST LIST / A B.\n", 1, "fields apart by blanks or commas"},
    {"SpssColumnsThatDoNotDivide", Notation::kSpss, "DATA LIST /\n A B 1-3.\n", 2, "do not divide into 2 fields"},
    {"SpssBinaryFormat", Notation::kSpss, "DATA LIST / A 1-4 (PIB).\n", 1, "A (PIB) is binary: its bytes are not text"},
    {"SpssNameWithoutColumns", Notation::kSpss, "DATA LIST / A 1-2 B.\n", 1, "B has no columns"},
    {"SpssRecordTypes", Notation::kSpss, "FILE TYPE MIXED RECORD=1-2.\nDATA LIST / A 1.\n", 1, "FILE TYPE"},
    {"SpssRangeWithoutNumbers", Notation::kSpss, "DATA LIST / A TO B 1-2.\n", 1, "do not make a numbered range"},
    {"SpssRangeCountingDown", Notation::kSpss, "DATA LIST / Q5 TO Q1 1-5.\n", 1, "counts down"},
    {"SpssFormatListWithTooManyFormats", Notation::kSpss, "DATA LIST / A (F2, F3).\n", 1, "more formats than names"},
    {"SpssFormatListNested", Notation::kSpss, "DATA LIST / A B (2(F2)).\n", 1, "nested format lists"},
    {"SpssDataListMissingItsFullStop", Notation::kSpss, "DATA LIST / A 1-2\n\nVARIABLE LABELS A 'x'.\n", 3, "A has no columns"},
    // Stata
    {"StataNotOpened", Notation::kStata, "infile using x.dat\n", 1, "no `dictionary {`"},
    {"StataNotClosed", Notation::kStata, "dictionary {\n byte a %1f\n", 2, "not closed"},
    {"StataWithoutWidth", Notation::kStata, "dictionary {\n byte a\n}\n", 2, "has no input format"},
    {"StataFreeFormat", Notation::kStata, "dictionary {\n float a %f\n}\n", 2, "gives no width"},
    {"StataLongString", Notation::kStata, "dictionary {\n strL a %5s\n}\n", 2, "strL"},
    {"StataUnknownDirective", Notation::kStata, "dictionary {\n _colum(3) byte a %1f\n}\n", 2, "not a directive"},
    {"StataLabelNeverEnds", Notation::kStata, "dictionary {\n byte a %1f \"label\n}\n", 2, "does not end on its line"},
    {"StataHugeColumn", Notation::kStata, "dictionary {\n _column(999999999999) byte a %1f\n}\n", 2, "larger than 100000"},
    {"StataWordAfterTheVariable", Notation::kStata, "dictionary {\n byte a %1f \"x\" extra\n}\n", 2, "'extra' after the variable a"},
    {"StataEmpty", Notation::kStata, "dictionary {\n}\n", 1, "defines no variable"},
    // COBOL
    {"CobolPackedDecimal", Notation::kCobol, "       01 R.\n           05 A PIC X.\n           05 B PIC S9(7)V99 COMP-3.\n", 3, "COMP-3 (packed decimal): its bytes are not text"},
    {"CobolBinaryGroup", Notation::kCobol, "       01 R.\n           05 G USAGE BINARY.\n              10 B PIC S9(4).\n", 3, "BINARY (binary)"},
    {"CobolFloatingPoint", Notation::kCobol, "       01 R.\n           05 F COMP-2.\n", 2, "COMP-2 (floating point)"},
    {"CobolGroupWithPicture", Notation::kCobol, "       01 R.\n           05 G PIC X.\n              10 A PIC X.\n", 2, "is a group and has a PICTURE"},
    {"CobolItemWithoutPicture", Notation::kCobol, "       01 R.\n           05 A.\n", 2, "neither a PICTURE nor items"},
    {"CobolLevelOutOfRange", Notation::kCobol, "       01 R.\n           50 A PIC X.\n", 2, "level 50 is not a level"},
    {"CobolCopyStatement", Notation::kCobol, "       01 R.\n           COPY OTHER.\n", 2, "COPY"},
    {"CobolHugeOccurs", Notation::kCobol, "       01 R.\n           05 A OCCURS 99999999 PIC X.\n", 2, "OCCURS 99999999 is larger than 100000"},
    {"CobolNestedOccursTooLong", Notation::kCobol, "       01 R.\n           05 A OCCURS 1000.\n              10 B OCCURS 1000 PIC X.\n", 1, "longer than 100000 characters"},
    {"CobolPictureRepeatBroken", Notation::kCobol, "       01 R.\n           05 A PIC X(.\n", 2, "not a count"},
    {"CobolHugePicture", Notation::kCobol, "       01 R.\n           05 A PIC X(99999)X(99999).\n", 2, "longer than 100000 characters"},
    {"CobolNationalCharacters", Notation::kCobol, "       01 R.\n           05 A PIC N(5).\n", 2, "national"},
    {"CobolUnknownClause", Notation::kCobol, "       01 R.\n           05 A PIC X FROBNICATE.\n", 2, "'FROBNICATE' is not a clause"},
    {"CobolNoSuchRecord", Notation::kCobol, "       01 R.\n           05 A PIC X.\n", 1, "no record is named NOPE (the records: R)", "NOPE"},
    {"CobolGroupOfRedefinitionsOnly", Notation::kCobol, "       01 R.\n           05 A PIC X.\n           05 G OCCURS 99999.\n              10 B REDEFINES A PIC X.\n", 3, "holds no item of its own"},
    {"CobolExpansionWithoutEnd", Notation::kCobol,
     "       01 R.\n           05 G OCCURS 50000.\n              10 A PIC X.\n" + Repeat("              10 B REDEFINES A PIC X.\n", 30),
     33, "too many steps to expand"},
    {"CobolNotACopybook", Notation::kCobol, "Hello, world.\n", 1, "'world' where a level number belongs"},
    {"CobolNoEntry", Notation::kCobol, "      * only a comment\n", 1, "no data description entry"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, DictionaryFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name DictionaryFaults with the fixture because the table's tests are
// registered under Table/DictionaryFaults, a different suite.
TEST(DictionaryFaults, FortyNineLevelsOfGroupsAreRead) {
  Dictionary dictionary = ReadDictionary(Notation::kCobol, DeepCopybook(), ReadSettings());
  // The 48 groups make no fields, so one is left. This must be an ASSERT, since the lines below
  // index the first field.
  ASSERT_EQ(dictionary.fields.size(), 1u);
  EXPECT_EQ(dictionary.fields[0].name, "L49");
  EXPECT_EQ(dictionary.fields[0].sourceLine, 49);
}

}  // namespace
