// The four readers on small dictionaries: the fields each makes of its
// notation (place, width, kind, decimals, line of a case), the declared
// record length, and the remarks on what a layout cannot keep as written.

#include "dictionary/dictionary_text.h"
#include "dictionary/notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs ReadDictionary on small texts and compares what it makes of them with a table. For each row
// of kCases the fields are turned into text by DescribeDictionary and compared as a whole, then
// the remarks are compared one by one by line and by a part of their text. The rows share no
// state, so each can run alone. Labels do not appear in the described text, so a separate test
// reads them from the fields' descriptions.
struct ReaderCase {
  // Used as the end of the test's name: unique in the table, with letters, digits and underscores
  // only.
  const char* name;
  Notation notation;
  std::string text;
  std::string fields;                // as DescribeDictionary gives them
  // An empty list is a claim too: the row then expects no remark at all.
  std::vector<std::string> remarks;  // "line: part of the text", one a remark, in order
  // Empty in all rows but CobolRecordChosenByName, where second-rec picks SECOND-REC whatever the
  // case of its letters. Where it is empty and the copybook has two records, the first is read and
  // the other is named in a remark (CobolFirstRecordAndTheOthersNamed).
  std::string record = "";           // the COBOL record to read
};

// Must stay beside ReaderCase, in the same namespace, for GoogleTest to find it; failures then
// show the row's name in place of raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

// The fixture is empty because each row brings all it needs. A single row can be run by its full
// name, such as Table/Reader.GivesTheFieldsAndRemarks/SasColumnInput.
class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, GivesTheFieldsAndRemarks) {
  const ReaderCase& c = GetParam();
  // Declared outside the try block because the checks below it still need the result.
  Dictionary dictionary;
  try {
    dictionary = ReadDictionary(c.notation, c.text, ReadSettings{c.record});
  } catch (const DictionaryFault& fault) {
    // FAIL returns from the test, so the checks below never run on the empty dictionary that a
    // refusal leaves. The line and message are shown because a refusal is the least expected
    // outcome here.
    FAIL() << "refused at line " << fault.line << ": " << fault.message;
  }
  // One comparison covers names, places, kinds, order and number of fields, and the record length
  // and line count. Places that depend on earlier fields are covered too: in
  // SasColumnInputMovesThePointer, A ends in column 4, B takes 5 to 7 and leaves the pointer at 8,
  // and +(-2) brings it back to 6, where C starts.
  EXPECT_EQ(DescribeDictionary(dictionary), c.fields);
  // Taken once for the message below, so that a wrong number of remarks shows all those that were
  // made.
  const std::string remarks = DescribeRemarks(dictionary);
  // Must be an ASSERT: the loop indexes the dictionary's remarks by the number expected, and a
  // shorter list would be read past its end.
  ASSERT_EQ(dictionary.remarks.size(), c.remarks.size()) << remarks;
  // Remarks are matched by position, so the row must list them in the order in which the reader
  // gives them.
  for (std::size_t i = 0; i < c.remarks.size(); ++i) {
    const std::string& expected = c.remarks[i];
    const std::string line = expected.substr(0, expected.find(':'));
    // The 2 steps over the colon and the one blank after it, so each entry of a row must have
    // exactly that form; a second blank would become part of the text searched for.
    const std::string part = expected.substr(expected.find(':') + 2);
    // Compared as text, so the number in the row takes no leading zeros or blanks.
    EXPECT_EQ(std::to_string(dictionary.remarks[i].sourceLine), line) << dictionary.remarks[i].text;
    // Only a part has to occur, which leaves the rest of the remark's wording free.
    EXPECT_NE(dictionary.remarks[i].text.find(part), std::string::npos) << dictionary.remarks[i].text;
  }
}

// clang-format off
const ReaderCase kCases[] = {
    // SAS
    {"SasColumnInput", Notation::kSas,
     "DATA;\nINFILE 'x.dat' LRECL=30;\nINPUT NAME $ 1-10 AGE 11-13\n  WT 14-20 .2 CODE $21;\nRUN;\n",
     "NAME 3:1+10 L\nAGE 3:11+3 N0\nWT 4:14+7 N2\nCODE 4:21+1 L\nrecord 30\n", {}},
    {"SasFormattedInputAndMoves", Notation::kSas,
     "data;\ninput @10 NAME $CHAR5. @15 AMT 7.2 +2 CODE $3. QTY 4.;\nrun;\n",
     "NAME 2:10+5 L\nAMT 2:15+7 N2\nCODE 2:24+3 L\nQTY 2:27+4 N0\n", {}},
    {"SasColumnInputMovesThePointer", Notation::kSas,
     "INPUT A 1-4 B 3. +(-2) C $2.;\n",
     "A 1:1+4 N0\nB 1:5+3 N0\nC 1:6+2 L\n", {}},
    {"SasCommentsOfBothKindsAndAnyCase", Notation::kSas,
     "/* INPUT X 1-2; */\n* INPUT Y 1-2;\n%* INPUT W 1;\nInPuT z 5-6; /* after */\n",
     "z 4:5+2 N0\n", {}},
    {"SasQuotedSemicolonsAndProcFormat", Notation::kSas,
     "PROC FORMAT; VALUE v 1='a;b' 2=\"c;d\"; RUN;\nDATA; INFILE \"f;g\" LRECL=9;\nINPUT A 1-9;\n",
     "A 3:1+9 N0\nrecord 9\n", {}},
    {"SasLinePointersMakeCasesOfSeveralLines", Notation::kSas,
     "INPUT #1 A 1-2 #2 B 1-3 / C 1 #2 D 4-5;\n",
     "A 1:1+2 N0\nB 1:1+3 N0 on line 2\nC 1:1+1 N0 on line 3\nD 1:4+2 N0 on line 2\nlines 3\n", {}},
    {"SasInfileLinesOption", Notation::kSas,
     "DATA; INFILE 'x' N=2; INPUT A 1-2;\n",
     "A 1:1+2 N0\nlines 2\n", {}},
    {"SasGroupedListCyclesItsInformats", Notation::kSas,
     "INPUT (V1-V3 X) (2. $1.) (P Q)(2*3.1);\n",
     "V1 1:1+2 N0\nV2 1:3+1 L\nV3 1:4+2 N0\nX 1:6+1 L\nP 1:7+3 N1\nQ 1:10+3 N1\n", {}},
    {"SasInformatsKolvertaDoesNotReadAsNumbers", Notation::kSas,
     "INPUT\n D MMDDYY10.\n M COMMA10.2\n Z ZD5.2\n B BZ4.\n U MYFMT6.\n T $UPCASE3.;\n",
     "D 2:1+10 L\nM 3:11+10 L\nZ 4:21+5 N2\nB 5:26+4 N0\nU 6:30+6 L\nT 7:36+3 L\n",
     {"2: dates or times", "3: kept as text", "4: negative values will become error cells",
      "5: blanks as zeros", "6: does not know"}},
    {"SasInStreamDataIsNotRead", Notation::kSas,
     "DATA a; INPUT A 1-2; CARDS;\n1'2 INPUT Q 1\n;\nDATA b; INPUT B 1-2; RUN;\n",
     "A 1:1+2 N0\n", {"4: later DATA step"}},
    {"SasLabelsAreDescriptions", Notation::kSas,
     "INPUT A 1-2 B $ 3-4;\nLABEL A='First one' b=\"Say \"\"so\"\"\";\n",
     "A 1:1+2 N0\nB 1:3+2 L\n", {}},
    {"SasEachInputStatementReadsTheNextLine", Notation::kSas,
     "DATA; INPUT A 1-2;\nINPUT B 3-4 @;\nINPUT C 5-6 @@;\n INPUT +1 D 2.;\n",
     "A 1:1+2 N0\nB 2:3+2 N0 on line 2\nC 3:5+2 N0 on line 2\nD 4:8+2 N0 on line 2\nlines 2\n", {}},
    {"SasConditionalInputIsNamed", Notation::kSas,
     "DATA; INPUT TYPE $ 1 @;\nIF TYPE = 'A' THEN INPUT X 2-3;\nELSE INPUT Y 2-4;\n",
     "TYPE 1:1+1 L\n", {"2: an INPUT under IF or ELSE", "3: an INPUT under IF or ELSE"}},
    {"SasFilenameRecordLength", Notation::kSas,
     "FILENAME in 'x' LRECL=80;\nDATA; INFILE in; INPUT A 1-2;\n",
     "A 2:1+2 N0\nrecord 80\n", {}},
    // SPSS
    {"SpssColumnsAndFormats", Notation::kSpss,
     "DATA LIST FILE='x' FIXED /V1 1-4 V2 5 (A) V3 6-9 (2) V4 10-12 (F,1).\n",
     "V1 1:1+4 N0\nV2 1:5+1 L\nV3 1:6+4 N2\nV4 1:10+3 N1\n", {}},
    {"SpssWithoutSlashOrFixed", Notation::kSpss,
     "data list v1 1-2 v2 3-4 (a).\n",
     "v1 1:1+2 N0\nv2 1:3+2 L\n", {}},
    {"SpssRangeOfNamesSharesTheColumns", Notation::kSpss,
     "DATA LIST / Q1 TO Q4 1-8 Q05 TO Q07 9-11 (A).\n",
     "Q1 1:1+2 N0\nQ2 1:3+2 N0\nQ3 1:5+2 N0\nQ4 1:7+2 N0\nQ05 1:9+1 L\nQ06 1:10+1 L\nQ07 1:11+1 L\n", {}},
    {"SpssRecordGroups", Notation::kSpss,
     "DATA LIST RECORDS=3 /1 A 1-2 /2 B 1-3 / C 4.\n",
     "A 1:1+2 N0\nB 1:1+3 N0 on line 2\nC 1:4+1 N0 on line 3\nlines 3\n", {}},
    {"SpssFileHandleGivesTheRecordLength", Notation::kSpss,
     "FILE HANDLE IN / NAME='x.dat' LRECL=50.\nDATA LIST FILE=IN / A 1-2.\n",
     "A 2:1+2 N0\nrecord 50\n", {}},
    {"SpssFortranLikeFormats", Notation::kSpss,
     "DATA LIST / A B (2F3.1) C (A4) D E (1X, F2, T20, A1).\n",
     "A 1:1+3 N1\nB 1:4+3 N1\nC 1:7+4 L\nD 1:12+2 N0\nE 1:20+1 L\n", {}},
    {"SpssCommentsAndCommandEnds", Notation::kSpss,
     "* DATA LIST /X 1-2.\n* a comment without a full stop\n\nCOMMENT DATA LIST / Y 1.\nDATA LIST /A 1-2 /* a comment\n\n   B 3-4.\nEXECUTE.\n",
     "A 5:1+2 N0\nB 7:3+2 N0\n", {}},
    {"SpssDatesAndCommasKeptAsText", Notation::kSpss,
     "DATA LIST /D 1-10 (ADATE) M 11-18 (COMMA,2) Z 19-21 (Z).\n",
     "D 1:1+10 L\nM 1:11+8 L\nZ 1:19+3 N0\n",
     {"1: dates or times", "1: kept as text", "1: error cells"}},
    {"SpssSecondDataListIsNamed", Notation::kSpss,
     "DATA LIST /A 1.\nDATA LIST /B 1.\n",
     "A 1:1+1 N0\n", {"2: later DATA LIST"}},
    // Stata
    {"StataInfileDictionary", Notation::kStata,
     "infile dictionary {\n  _column(1) str12 id %12s \"ID\"\n  _column(15) byte n %2f\n  double w %8.2f \"Weight\"\n  _skip(2) int k %3g\n}\n",
     "id 2:1+12 L\nn 3:15+2 N0\nw 4:17+8 N2\nk 5:27+3 N0\n", {}},
    {"StataDictionaryWithoutInfileAndWithComments", Notation::kStata,
     "* header\r\n// more\r\ndictionary using x.dat {\r\n/* block\r\n comment */ _lines(2)\r\n_line(2) _column(3) str1 s %1s\r\n_newline\r\nlong l %4f // end\r\n}\r\n",
     "s 6:3+1 L on line 2\nl 8:1+4 N0 on line 3\nlines 3\n", {}},
    {"StataRecordLengthAndStringWithoutFormat", Notation::kStata,
     "infile dictionary {\n_lrecl(40)\nstr5 name\nfloat x %5f\n}\n",
     "name 3:1+5 L\nx 4:6+5 N0\nrecord 40\n", {}},
    {"StataInfixDictionary", Notation::kStata,
     "infix dictionary using d.dat {\n2 lines\n1: id 1-4 str name 5-10\n2: age 1-2\n}\n",
     "id 3:1+4 N0\nname 3:5+6 L\nage 4:1+2 N0 on line 2\nlines 2\n", {}},
    // COBOL
    {"CobolFixedFormatAreas", Notation::kCobol,
     "000100 01 REC.                                                          00010000\n"
     "000200     05 A PIC X(3).                                               00020000\n"
     "COMM  *    05 B PIC X(9).\n"
     "000300     05 C PIC 9(4)V99.                                            IDENTXYZ\n"
     "      /    page\n"
     "000400     05 FILLER PIC X(2).\n",
     "A 2:1+3 L\nC 4:4+6 N2\nFILLER 6:10+2 FILLER\n", {}},
    {"CobolFreeFormat", Notation::kCobol,
     "01 REC.\n   05 A PIC X(3). *> a comment\n* a line of comment\n   05 B PIC 99.\n",
     "A 2:1+3 L\nB 4:4+2 N0\n", {}},
    {"CobolLevelInTheIndicatorColumn", Notation::kCobol,
     "      01 RECORD.\n         05  NAME PIC X(2).\n         05  NUM  PIC 9(3).\n",
     "NAME 2:1+2 L\nNUM 3:3+3 N0\n", {}},
    {"CobolNestedOccurs", Notation::kCobol,
     "       01 R.\n           05 T OCCURS 2 TIMES.\n              10 C OCCURS 3 PIC X.\n              10 D PIC 9.\n           05 E OCCURS 1 PIC X.\n",
     "C(1)(1) 3:1+1 L\nC(1)(2) 3:2+1 L\nC(1)(3) 3:3+1 L\nD(1) 4:4+1 N0\n"
     "C(2)(1) 3:5+1 L\nC(2)(2) 3:6+1 L\nC(2)(3) 3:7+1 L\nD(2) 4:8+1 N0\nE(1) 5:9+1 L\n", {}},
    {"CobolRedefinesKeepsTheFirst", Notation::kCobol,
     "       01 R.\n           05 A PIC X(4).\n           05 B REDEFINES A.\n              10 B1 PIC 99.\n              10 B2 PIC 99.\n           05 C PIC X.\n",
     "A 2:1+4 L\nC 6:5+1 L\n", {"3: B REDEFINES A: left out"}},
    {"CobolSigns", Notation::kCobol,
     "       01 R.\n           05 A PIC S9(3)V9.\n           05 B PIC S999 SIGN LEADING SEPARATE.\n           05 C PIC S99 SIGN IS TRAILING SEPARATE CHARACTER.\n           05 D PIC S9 SIGN LEADING.\n",
     "A 2:1+4 N1\nB 3:5+4 N0\nC 4:9+3 L\nD 5:12+1 N0\n",
     {"2: in its last digit (an overpunch)", "4: after its digits", "5: in its first digit"}},
    {"CobolEditedPictures", Notation::kCobol,
     "       01 R.\n           05 A PIC ZZZ9.99.\n           05 B PIC +9999999.\n           05 C PIC ---9.\n           05 D PIC $ZZ,ZZ9.99.\n           05 E PIC 999-.\n           05 F PIC +ZZ9.\n           05 G PIC 99/99/99.\n           05 H PIC 9(3)CR.\n",
     "A 2:1+7 N2\nB 3:8+8 N0\nC 4:16+4 N0\nD 5:20+10 L\nE 6:30+4 L\nF 7:34+4 L\nG 8:38+8 L\nH 9:46+5 L\n",
     {"5: edited picture", "6: edited picture", "7: edited picture", "8: edited picture", "9: edited picture"}},
    {"CobolClausesPassedOver", Notation::kCobol,
     "       01 R.\n           05 A PIC X(2) VALUE 'A.B'.\n              88 A-YES VALUE 'Y' 'Z'.\n           05 PIC X(3).\n           66 RN RENAMES A.\n           05 B PIC 9(2) USAGE IS DISPLAY VALUE ZERO BLANK WHEN ZERO.\n           05 C PIC X(2) JUST RIGHT.\n           05 D OCCURS 2 TIMES INDEXED BY I1 PIC X.\n",
     "A 2:1+2 L\nFILLER 4:3+3 FILLER\nB 6:6+2 N0\nC 7:8+2 L\nD(1) 8:10+1 L\nD(2) 8:11+1 L\n", {}},
    {"CobolOccursDependingTakesTheMost", Notation::kCobol,
     "       01 R.\n           05 N PIC 9.\n           05 T PIC X OCCURS 1 TO 3 TIMES DEPENDING ON N.\n",
     "N 2:1+1 N0\nT(1) 3:2+1 L\nT(2) 3:3+1 L\nT(3) 3:4+1 L\n", {"3: its most occurrences (3)"}},
    {"CobolFirstRecordAndTheOthersNamed", Notation::kCobol,
     "       01 FIRST-REC.\n           05 A PIC X.\n       01 SECOND-REC.\n           05 B PIC XX.\n",
     "A 2:1+1 L\n", {"3: the record SECOND-REC is not translated (--record=SECOND-REC"}},
    {"CobolRecordChosenByName", Notation::kCobol,
     "       01 FIRST-REC.\n           05 A PIC X.\n       01 SECOND-REC.\n           05 B PIC XX.\n",
     "B 4:1+2 L\n", {"1: the record FIRST-REC is not translated"}, "second-rec"},
    {"CobolItemsWithoutARecord", Notation::kCobol,
     "           05 A PIC X(2).\n           05 B.\n              10 C PIC 9.\n",
     "A 1:1+2 L\nC 3:3+1 N0\n", {}},
    {"CobolUsageOfALeftOutRedefinitionIsNotRefused", Notation::kCobol,
     "       01 R.\n           05 A PIC X(4).\n           05 B REDEFINES A PIC S9(7) COMP-3.\n",
     "A 2:1+4 L\n", {"3: B REDEFINES A"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Reader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The row SasLabelsAreDescriptions has labels in its text but none in its expected fields, so the
// labels themselves are compared here. The plain TEST can use the name Reader because the table's
// tests belong to the suite Table/Reader.
TEST(Reader, DescriptionsOfEachNotation) {
  struct DescriptionCase {
    Notation notation;
    std::string text;
    // One entry for each field, in the order of the fields, with an empty text for a field that
    // has no label.
    std::vector<std::string> descriptions;
  };
  // The rows try the quoting rules of each notation. In SAS a doubled quote stands for one, and
  // the label given for b reaches the field B. In SPSS two quoted pieces joined by a plus sign
  // become one text, and It''s becomes It's. In Stata the quotes inside a compound-quoted label
  // stay, and the byte A0, which is not ASCII, comes through unchanged.
  const DescriptionCase cases[] = {
      {Notation::kSas, "INPUT A 1-2 B $ 3-4 C 5;\nLABEL A='First one' b=\"Say \"\"so\"\"\";\n", {"First one", "Say \"so\"", ""}},
      {Notation::kSpss, "DATA LIST /A 1 B 2 C 3.\nVARIABLE LABELS A 'One' /B \"Two, \" + 'parts' c 'It''s'.\n", {"One", "Two, parts", "It's"}},
      {Notation::kStata, "dictionary {\nstr2 a %2s \"Label \xA0 kept\"\nbyte b %1f `\"Say \"so\"\"'\n}\n", {"Label \xA0 kept", "Say \"so\""}},
  };
  for (const DescriptionCase& c : cases) {
    // A fault is not caught here: GoogleTest reports the exception as a failure and the rows after
    // it are not tried.
    Dictionary dictionary = ReadDictionary(c.notation, c.text, ReadSettings());
    // Guards the indexing below, and fails as well when a row lists too few or too many
    // descriptions.
    ASSERT_EQ(dictionary.fields.size(), c.descriptions.size()) << NotationName(c.notation);
    for (std::size_t i = 0; i < c.descriptions.size(); ++i) {
      // The notation's name is added because all rows share this one test and the values alone
      // would not tell which row failed.
      EXPECT_EQ(dictionary.fields[i].description, c.descriptions[i]) << NotationName(c.notation);
    }
    // Expected for the SAS row too, where field C has no label: the flag speaks for the dictionary
    // as a whole, not for each field.
    EXPECT_TRUE(dictionary.givesDescriptions);
  }
  // A copybook has no clause for labels, so the flag is false here. That lets a caller tell a
  // dictionary without descriptions from one whose descriptions happen to be empty.
  EXPECT_FALSE(ReadDictionary(Notation::kCobol, "01 R.\n 05 A PIC X.\n", ReadSettings()).givesDescriptions);
}

}  // namespace
