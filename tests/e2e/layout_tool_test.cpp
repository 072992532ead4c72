// kolverta-layout as a user meets it: its command line, where the layout
// and the messages go, its exit statuses, and what it does with files that
// are not dictionaries, broken ones, hostile ones and outputs that cannot be
// written.

#include "support/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One row of the table: what lies in the folder, the command line, and the three results. Both
// streams are compared whole, so a row whose errors are empty also demands silence on standard
// error.
struct ToolCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // made in the folder first
  std::vector<std::string> arguments;
  int exitCode;
  std::string output;  // standard output, whole
  std::string errors;  // standard error, whole
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToolCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.name;
}

// The plain TEST cases further down share the name but not this class: they derive from
// ::testing::Test and form the suite LayoutTool, while the rows run as Table/LayoutTool.
class LayoutTool : public ::testing::TestWithParam<ToolCase> {};

// The row's files are written first, the tool runs inside that folder so that relative names work,
// and each file is read back afterwards. The read-back matters most for the row that aims -o at
// its own dictionary.
TEST_P(LayoutTool, AnswersWithItsStatusOutputAndMessages) {
  const ToolCase& c = GetParam();
  TempFolder folder;
  for (const auto& [name, contents] : c.files) WriteFile(folder / name, contents);
  RunResult result = RunKolvertaLayout(c.arguments, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.errors, c.errors);
  // A dictionary is only ever read.
  for (const auto& [name, contents] : c.files) EXPECT_EQ(ReadFile(folder / name), contents) << name;
}

// Ends the messages about a wrong command line. This and the next three constants have to stay
// above kCases: objects of one source file are initialized in order of definition, and the table
// copies their text.
const std::string kTry = "Try 'kolverta-layout --help' for more information.\n";
// The record is 12 columns long but the fields cover just 1-10, which leaves two columns that the
// layout must account for.
const std::string kSas = "DATA;\nINFILE 'x' LRECL=12;\nINPUT NAME $ 1-8 AGE 9-10;\n";
// Worked from kSas: columns 1-8 with $ give width 8 and L, columns 9-10 give width 2 and N0, and
// the remaining 12 - 10 = 2 columns become a FILLER marked N.
const std::string kSasLayout = "NAME,8,L,Y\nAGE,2,N0,Y\nFILLER,2,L,N\n";
// Holds a SAS INPUT statement and an SPSS DATA LIST, so the content fits both notations. Named
// d.sps it yields the SPSS field B of 3 columns; named d.txt it ends with status 2.
const std::string kAmbiguous = "INPUT A 1-2;\n\nDATA LIST / B 1-3.\n";

// clang-format off
const ToolCase kCases[] = {
    {"ExactTranslationToStandardOutput", {{"d.sas", kSas}}, {"d.sas"}, 0, kSasLayout, ""},
    {"RemarksNameTheirLine", {{"d.cob", "       01 R.\n           05 A PIC S9(3).\n           05 B PIC X.\n"}}, {"d.cob"}, 1,
     "A,3,N0,Y\nB,1,L,Y\n",
     "kolverta-layout: d.cob:2: A (PIC S9(3)) has its sign in its last digit (an overpunch), which Kolverta does not read yet: negative values will become error cells\n"},
    {"ControlCharactersOfADictionaryDoNotReachTheTerminal", {{"d.cob", "       01 R.\n           05 A\x1b[2J PIC S9.\n"}}, {"d.cob"}, 1,
     "A [2J,1,N0,Y\n",
     "kolverta-layout: d.cob:2: A?[2J (PIC S9) has its sign in its last digit (an overpunch), which Kolverta does not read yet: negative values will become error cells\n"
     "kolverta-layout: d.cob:2: the label \"A?[2J\" is written as \"A [2J\": control characters made blanks\n"},
    {"NotationFromTheOption", {{"d.txt", kSas}}, {"--from=sas", "d.txt"}, 0, kSasLayout, ""},
    {"NotationFromTheContent", {{"d.txt", kSas}}, {"d.txt"}, 0, kSasLayout, ""},
    {"TwoNotationsAlikeAndTheExtensionDecides", {{"d.sps", kAmbiguous}}, {"d.sps"}, 0, "B,3,N0,Y\n", ""},
    {"TwoNotationsAlikeAndNothingDecides", {{"d.txt", kAmbiguous}}, {"d.txt"}, 2, "",
     "kolverta-layout: d.txt: reads as sas and spss alike: name its notation with --from\n"},
    {"NoNotationAtAll", {{"d.txt", "Dear user,\nhello.\n"}}, {"d.txt"}, 2, "",
     "kolverta-layout: d.txt: not a SAS setup, an SPSS DATA LIST, a Stata dictionary or a COBOL copybook: name its notation with --from\n"},
    {"TheExtensionWhenTheContentTellsNothing", {{"d.sas", "/* nothing yet */\n"}}, {"d.sas"}, 2, "",
     "kolverta-layout: d.sas:1: no INPUT statement\n"},
    {"ABrokenDictionaryEndsWhereTheReadingStopped", {{"d.sas", "INPUT A 1-2\n  B C;\n"}}, {"d.sas"}, 2, "",
     "kolverta-layout: d.sas:2: B has neither columns nor an informat: list input, whose fields have no fixed place\n"},
    {"ALayoutKolvertaWouldRefuseIsNotWritten", {{"d.sas", "INPUT A 1-240\n @32000 B 5.;\n"}}, {"d.sas"}, 2, "",
     "kolverta-layout: d.sas:2: no layout written: kolverta would refuse it (Layout file syntax error: Maximum record length of 32000 exceeded)\n"},
    {"NothingButFillerIsNoLayout", {{"d.cob", "       01 R.\n           05 FILLER PIC X(3).\n"}}, {"d.cob"}, 2, "",
     "kolverta-layout: d.cob: no layout written: kolverta would refuse it (Layout file syntax error: No fields specified to include in target WK1 file)\n"},
    {"NoFieldOnTheLineAskedFor", {{"d.sas", kSas}}, {"--line=2", "d.sas"}, 2, "",
     "kolverta-layout: d.sas: no field is on line 2 of a case, which has 1 line\n"},
    {"ARecordOfACopybookOnly", {{"d.sas", kSas}}, {"--record=R", "d.sas"}, 2, "",
     "kolverta-layout: --record picks a record of a COBOL copybook; this dictionary is sas\n" + kTry},
    {"MissingDictionary", {}, {"nowhere.sas"}, 2, "",
     "kolverta-layout: nowhere.sas: cannot be opened: no ordinary file of that name can be read\n"},
    {"AFolderIsNoDictionary", {}, {"."}, 2, "",
     "kolverta-layout: .: cannot be opened: no ordinary file of that name can be read\n"},
    {"NoOperand", {}, {}, 2, "", "kolverta-layout: missing dictionary operand\n" + kTry},
    {"UnknownOption", {{"d.sas", kSas}}, {"--colour", "d.sas"}, 2, "", "kolverta-layout: unrecognized option '--colour'\n" + kTry},
    {"OutputOverTheDictionaryItself", {{"d.sas", kSas}}, {"d.sas", "-o", "./d.sas"}, 2, "",
     "kolverta-layout: ./d.sas: is the dictionary itself: the layout goes to another file\n"},
    {"Version", {}, {"--version"}, 0, "kolverta-layout (Kolverta) 1.1\n", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LayoutTool, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutTool, HelpGoesToStandardOutput) {
  TempFolder folder;
  RunResult result = RunKolvertaLayout({"--help"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  // rfind with position 0 can match at the very start alone, which makes this a test for a prefix.
  // The rest of the help may change freely, apart from the one option looked for below.
  EXPECT_EQ(result.output.rfind("Usage: kolverta-layout [OPTION]... DICTIONARY\n", 0), 0u) << result.output;
  EXPECT_NE(result.output.find("--include=FIRST-LAST"), std::string::npos);
  EXPECT_EQ(result.errors, "");
}

// The listing at the end also proves that no temporary file stays beside the new layout.
TEST(LayoutTool, WritesTheLayoutFileAndReplacesAnEarlierOneWhole) {
  TempFolder folder;
  WriteFile(folder / "d.sas", kSas);
  WriteFile(folder / "out.lay", "an earlier layout\n");
  RunResult result = RunKolvertaLayout({"d.sas", "-o", "out.lay"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(folder / "out.lay"), kSasLayout);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"d.sas", "out.lay"}));
}

// B starts in column 32000 and is 5 wide, so it would end in column 32004, past the longest record
// of 32000. The refusal has to come before out.lay is touched.
TEST(LayoutTool, AnEarlierLayoutStaysAsItWasWhenNoneIsWritten) {
  TempFolder folder;
  WriteFile(folder / "d.sas", "INPUT A 1-240 @32000 B 5.;\n");
  WriteFile(folder / "out.lay", "an earlier layout\n");
  RunResult result = RunKolvertaLayout({"d.sas", "--output=out.lay"}, folder.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(ReadFile(folder / "out.lay"), "an earlier layout\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"d.sas", "out.lay"}));
}

TEST(LayoutTool, AFailedWriteIsAFailure) {
  // /dev/full accepts being opened and fails each write for lack of space. Not every system has
  // it, hence the skip.
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  WriteFile(folder / "d.sas", kSas);
  RunResult toFile = RunKolvertaLayout({"d.sas", "-o", "/dev/full"}, folder.path());
  EXPECT_EQ(toFile.exitCode, 2);
  EXPECT_EQ(toFile.errors, "kolverta-layout: /dev/full: writing failed; the file is as it was\n");
  // The shell is needed for the redirection. Its exec puts the tool in the shell's place, so the
  // exit code is the tool's own, and the inner quotes keep a path with blanks in one piece.
  RunResult toOutput = RunProgram({"sh", "-c", std::string("exec '") + KOLVERTA_LAYOUT_BINARY + "' d.sas > /dev/full"}, folder.path());
  EXPECT_EQ(toOutput.exitCode, 2);
  EXPECT_EQ(toOutput.errors, "kolverta-layout: cannot write the layout to standard output\n");
}

TEST(LayoutTool, AGigabyteLineEndsWithAMessageInLittleMemory) {
  TempFolder folder;
  WriteFile(folder / "huge.sas", "");
  // Growing the empty file fills it with zero bytes, so it holds no newline and is one line of 1
  // GiB. The bound of 200 MiB below would be broken by a reader that took in the whole line.
  std::filesystem::resize_file(folder / "huge.sas", std::uintmax_t{1} << 30);
  RunResult result = RunKolvertaLayout({"huge.sas"}, folder.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.errors, "kolverta-layout: huge.sas:1: the dictionary is larger than 16 MiB, which no dictionary is: reading stopped here\n");
  EXPECT_LT(result.peakMemoryKiB, 200 * 1024);
}

// Dictionaries of the largest size read, each built to make a reader hold
// as much as it can: they end with a message, in bounded memory and time.
// Each is written a piece at a time, so that the test itself stays small
// (a child's peak counts from its parent's).
TEST(LayoutTool, LargeHostileDictionariesEndInBoundedMemory) {
  // A file is head, then as many whole pieces as fit, then tail. Very short pieces give the reader
  // the greatest number of things to keep.
  struct Hostile {
    const char* name;
    const char* head;
    const char* piece;
    const char* tail;
  };
  // The extensions cover all four notations. A piece such as "a;" with its newline is 3 bytes,
  // which makes about 5.6 million statements in one file.
  const Hostile cases[] = {
      {"lines.sas", "", "\n", ""},
      {"statements.sas", "", "a;\n", ""},
      {"fields.sas", "INPUT ", "A 1 ", ";\n"},
      {"commands.sps", "", "x.\n", ""},
      {"definitions.sps", "DATA LIST / ", "A 1 ", ".\n"},
      {"items.cob", "       01 R.\n", "       05 A PIC X.\n", ""},
      {"variables.dct", "dictionary {\n", "byte a %1f\n", "}\n"},
  };
  // 16 MiB less 64 bytes, or 16777152, stays below the limit on size, so the reader has to work
  // through the contents instead of stopping at the limit.
  const std::size_t size = (std::size_t{16} << 20) - 64;
  TempFolder folder;
  for (const Hostile& hostile : cases) {
    {
      // The inner braces end the stream's life before the tool starts. Its destructor flushes and
      // closes the file; otherwise the last buffered bytes could be missing from what the tool
      // reads.
      std::ofstream file(folder / hostile.name, std::ios::binary);
      const std::string piece = hostile.piece;
      // Whole pieces are gathered until the block has at least 65536 bytes: 3-byte pieces give
      // 21846 copies, or 65538 bytes. Writing blocks spares millions of tiny writes.
      std::string block;
      while (block.size() < 65536) block += piece;
      std::size_t written = std::strlen(hostile.head);
      file << hostile.head;
      // The tail's length is set aside in advance, so the finished file cannot exceed size.
      const std::size_t room = size - std::strlen(hostile.tail);
      while (written + block.size() <= room) {
        file << block;
        written += block.size();
      }
      // Fills the space too small for another block. No piece is ever cut, so the text before the
      // tail stays well formed.
      while (written + piece.size() <= room) {
        file << piece;
        written += piece.size();
      }
      file << hostile.tail;
    }
    RunResult result = RunKolvertaLayout({hostile.name}, folder.path());
    EXPECT_EQ(result.exitCode, 2) << hostile.name;
    // A signal would mean that the run crashed or was killed instead of ending by itself.
    EXPECT_EQ(result.signal, 0) << hostile.name;
    EXPECT_EQ(result.errors.rfind(std::string("kolverta-layout: ") + hostile.name, 0), 0u) << result.errors;
#if !defined(KOLVERTA_SANITIZED) && !defined(KOLVERTA_THREAD_SANITIZED)
    // A sanitizer's shadow memory would count too.
    EXPECT_LT(result.peakMemoryKiB, 256 * 1024) << hostile.name;
#endif
    // Keeps one file of this size on the disk at a time.
    std::filesystem::remove(folder / hostile.name);
  }
}

TEST(LayoutTool, BinaryBytesAreNoDictionary) {
  TempFolder folder;
  std::string bytes;
  // Noise that is the same in every run. 7919 is odd, so any 256 successive values of i give each
  // byte value exactly once, zero and the control characters included; the product stays within
  // int for all 70000 steps.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
  WriteFile(folder / "noise.bin", bytes);
  RunResult result = RunKolvertaLayout({"noise.bin"}, folder.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.output, "");
  // The prefix stops before any line number, so a message about the whole file and one about a
  // line both pass.
  EXPECT_NE(result.errors.find("kolverta-layout: noise.bin"), std::string::npos) << result.errors;
}

}  // namespace
