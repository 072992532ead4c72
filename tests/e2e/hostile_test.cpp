// Inputs meant to break the program, through the real binary: huge and
// endless files, NUL bytes, binary garbage, directories, FIFOs and files the
// user may not read or write. Each run ends with its message and errorlevel,
// never with a signal or a hang, and in little memory; a failed run leaves
// the folder as it found it.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

RunSettings Bounded() {
  RunSettings settings;
  settings.timeoutSeconds = 30;
  return settings;
}

// Hostile inputs are read through fixed buffers: whatever their size, the
// program needs no more memory than this beyond a trivial run.
constexpr long kMemoryAllowanceKiB = 8 * 1024;

// Runs the program and expects its peak memory to stay within the
// allowance. A run's peak starts from the test process's own largest, so the
// program's share is what a trivial run, started just before, does not
// reach: a program that held a large input in memory would show.
RunResult RunInLittleMemory(const std::vector<std::string>& arguments, const TempFolder& folder) {
  TempFolder elsewhere;
  const long trivial = RunKolverta({"/?"}, elsewhere.path(), Bounded()).peakMemoryKiB;
  RunResult result = RunKolverta(arguments, folder.path(), Bounded());
  EXPECT_LT(result.peakMemoryKiB - trivial, kMemoryAllowanceKiB)
      << "peak " << result.peakMemoryKiB << " KiB, trivial run " << trivial << " KiB";
  return result;
}

// Writes `head`, then `size` bytes of `fill`, in large blocks, without
// holding the file in memory.
void WriteLargeFile(const std::string& path, const std::string& head, char fill, long long size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), file), head.size());
  const std::string block(1 << 20, fill);
  for (long long left = size; left > 0; left -= static_cast<long long>(block.size())) {
    std::size_t part = left < static_cast<long long>(block.size()) ? static_cast<std::size_t>(left) : block.size();
    ASSERT_EQ(std::fwrite(block.data(), 1, part, file), part);
  }
  ASSERT_EQ(std::fclose(file), 0);
}

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

const std::string kScan = "Preprocessing input file\n";
const std::string kRowLimit =
    "\nFile has more rows than 1-2-3 maximum of 8192 \nOutput file will contain the first 8192 rows\n";
// The same warning among the lines that close the run.
const std::string kRowLimitAgain =
    "\nFile has more rows than 1-2-3 maximum of 8192\nOutput file will contain the first 8192 rows"
    "\nUse /s to convert every line into several worksheets";

TEST(HostileInput, ALayoutOfAHundredThousandLinesFailsInLittleMemory) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", Lines("a,1,L\n", 100000));
  WriteFile(folder / "in.txt", "a\n");
  RunResult result = RunInLittleMemory({"in.txt", "lay.txt"}, folder);
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, "\nLayout file syntax error\n Maximum record length of 32000 exceeded\n");
}

TEST(HostileInput, ALayoutLineOfAMegabyteIsCutIntoRecords) {
  TempFolder folder;
  WriteLargeFile(folder / "lay.txt", "", 'x', 1 << 20);
  RunResult result = RunInLittleMemory({"in.txt", "lay.txt"}, folder);
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, "\nFile layout syntax error\n Invalid field length or format descriptor in record 1\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"lay.txt"}));
}

// Found by fuzzing: an order value held at the lower limit of a long once
// overflowed on its way to a column number.
TEST(HostileInput, AnOrderValueBeyondTheRangeOfALongIsRefused) {
  for (const char* order : {"-99999999999999999999", "99999999999999999999"}) {
    SCOPED_TRACE(order);
    TempFolder folder;
    WriteFile(folder / "lay.txt", std::string("Name,5,L,Y,") + order + "\n");
    RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 252);
    const std::string& output = result.output;
    EXPECT_EQ(output.rfind("\nLayout file syntax error\n Order field value ", 0), 0u) << output;
    const std::string end = " in record 1 exceeds # of fields in file\n";
    EXPECT_TRUE(output.size() > end.size() && output.substr(output.size() - end.size()) == end) << output;
  }
}

TEST(HostileInput, ANulByteEndsALayoutRecord) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", std::string("Name,5,L\0,Y,7,junk\n", 19));
  WriteFile(folder / "in.txt", "abcde\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/t-"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  auto cells = Wk1Cells(ParseWk1(ReadFile(folder / "in.WK1")).value());
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells.at({0, 0}).text, "abcde");

  WriteFile(folder / "lay.txt", std::string("\0Name,5,L\n", 10));
  result = RunKolverta({"in.txt", "lay.txt", "/wother"}, folder.path());
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, "\nFile layout syntax error\n Cannot find field label in record 1\n");
}

TEST(HostileInput, ANulByteEndsAnInputLine) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,5,L\nB,3,N\n");
  WriteFile(folder / "in.txt", std::string("ab\0cd  7\n\0\0\0\0\0\0\0\0\nabcde  7\n", 27));
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/t-"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  auto cells = Wk1Cells(ParseWk1(ReadFile(folder / "in.WK1")).value());
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells.at({0, 0}).text, "ab");
  EXPECT_EQ(cells.at({0, 1}).text, "");
  EXPECT_EQ(cells.at({0, 2}).text, "abcde");
  EXPECT_EQ(cells.at({1, 2}).value, 7);
}

TEST(HostileInput, AnInputOfOneHundredMegabyteLineFailsAtOnce) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,5,L\n");
  WriteLargeFile(folder / "in.txt", "", 'x', 100LL << 20);
  RunResult result = RunInLittleMemory({"in.txt", "lay.txt"}, folder);
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, kScan + kRowLimit + "\nInvalid record length in file in.txt (line 1)\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

// After its first 8192 lines the input is never read: a gigabyte that no
// line feed breaks follows them and would fail the run as an overlong line.
TEST(HostileInput, AGigabyteInputIsReadNoFurtherThanTheRowLimit) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,5,L\n");
  WriteLargeFile(folder / "in.txt", Lines("abcde\n", 8192), 'x', 1LL << 30);
  RunResult result = RunInLittleMemory({"in.txt", "lay.txt", "/t-"}, folder);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kScan + kRowLimit + kRowLimitAgain + "\nin.WK1 successfully created.\n");
  auto cells = Wk1Cells(ParseWk1(ReadFile(folder / "in.WK1")).value());
  EXPECT_EQ(cells.size(), 8192u);
}

// With /s the scan reads the whole input, still through its fixed buffer:
// 256 MiB that no line feed breaks count as thousands of worksheets, and the
// conversion then ends at its first overlong line, in the second one, with
// none of them left.
TEST(HostileInput, ALargeInputWithTheSplitSwitchIsReadInLittleMemory) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,5,L\n");
  WriteLargeFile(folder / "in.txt", Lines("abcde\n", 8192), 'x', 1LL << 28);
  RunResult result = RunInLittleMemory({"in.txt", "lay.txt", "/t-", "/s"}, folder);
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, kScan + "\nInvalid record length in file in.txt (line 8193)\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

// Random bytes, the same on every run, but for Ctrl-Z, which would end the
// file at once.
std::string Garbage(std::size_t size, unsigned seed, bool withLineFeeds) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() & 0xFF);
    if (byte == '\x1A' || (!withLineFeeds && byte == '\n')) byte = 'x';
  }
  return bytes;
}

// Lines of random bytes, each no longer than `width`.
std::string GarbageLines(int lines, std::size_t width, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int line = 0; line < lines; ++line) {
    std::string bytes = Garbage(random() % (width + 1), seed + static_cast<unsigned>(line), false);
    text += bytes + "\n";
  }
  return text;
}

TEST(HostileInput, BinaryGarbageAsTheLayoutIsRefused) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder folder;
    WriteFile(folder / "lay.txt", Garbage(1 << 16, seed, true));
    WriteFile(folder / "in.txt", "abc\n");
    RunResult result = RunKolverta({"in.txt", "lay.txt"}, folder.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 252);
    EXPECT_EQ(result.output.rfind("\nFile layout syntax error\n ", 0), 0u) << result.output;
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
  }
}

const std::string kEveryKind = "Text,40,L\nAmount,40,N3\nDay,8,Dm/d/y\nAt,8,Th:m:s\nHour,8,Th:m am\n";

TEST(HostileInput, BinaryGarbageAsTheInputGivesAWellFormedWorksheet) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", kEveryKind);
  WriteFile(folder / "in.txt", GarbageLines(3000, 104, 7));
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
  ASSERT_EQ(result.exitCode, 0);
  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value()) << "broken record frame";
  int errors = 0;
  for (const auto& [address, cell] : Wk1Cells(*records)) {
    EXPECT_LT(address.first, 5);
    EXPECT_LE(address.second, 3000);
    if (cell.kind == CellKind::kError) ++errors;
  }
  EXPECT_GT(errors, 0);
}

TEST(HostileInput, BinaryGarbageAsTheInputStopsTheRunWithTheStopSwitch) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", kEveryKind);
  WriteFile(folder / "in.txt", GarbageLines(3000, 104, 7));
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/et"}, folder.path());
  EXPECT_EQ(result.exitCode, 250);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

TEST(HostileInput, BinaryGarbageWithLongLinesIsAnInvalidRecord) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,240,L\n");
  WriteFile(folder / "in.txt", Garbage(1 << 20, 11, true));
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-"}, folder.path());
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

// Files that are not what the program may read or write. `prepare` makes the
// named file in the folder; the run then reads or writes it.
struct FileCase {
  const char* name;
  void (*prepare)(const TempFolder& folder);
  std::vector<std::string> arguments;
  std::string output;
  bool asUnprivilegedUser;
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kLayout = "A,5,L\n";

void GoodFiles(const TempFolder& folder) {
  WriteFile(folder / "in.txt", "abcde\n");
  WriteFile(folder / "lay.txt", kLayout);
}

void MakeDirectory(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

void MakeUnreadable(const std::string& path) {
  WriteFile(path, path.find("lay") != std::string::npos ? kLayout : "abcde\n");
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
}

// The messages of a layout that cannot be opened and an input that cannot
// be read, with the system's reason; the program's own refusal of a FIFO
// has none.
std::string LayoutUnopened(const std::string& reason = "") {
  return "\nError opening layout file lay" + reason + "\n";
}
std::string InputUnread(const std::string& reason = "") {
  return kScan + "\nError reading input file in" + reason + "\n";
}

class UnfitFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(UnfitFiles, AreRefusedWithoutWaitingOrTouchingAnything) {
  const FileCase& c = GetParam();
  TempFolder folder;
  // Only another user than root meets the permissions.
  const std::string whyNot = WhyNotAsAnotherUser(folder);
  if (c.asUnprivilegedUser && !whyNot.empty()) GTEST_SKIP() << whyNot;
  GoodFiles(folder);
  c.prepare(folder);
  // The other user may enter and write the folder and read the good files.
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  const std::vector<std::string> before = ListFolder(folder.path());
  RunSettings settings;
  settings.timeoutSeconds = 20;
  if (c.asUnprivilegedUser) settings.runAsUser = kUnprivilegedUser;
  RunResult result = RunKolverta(c.arguments, folder.path(), settings);
  EXPECT_EQ(result.signal, 0) << "killed: the run hung";
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(ListFolder(folder.path()), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UnfitFiles,
    ::testing::Values(
        FileCase{"LayoutIsADirectory", [](const TempFolder& f) { MakeDirectory(f / "lay"); },
                 {"in.txt", "lay"}, LayoutUnopened(" (Is a directory)"), false},
        FileCase{"LayoutIsAFifo", [](const TempFolder& f) { MakeFifo(f / "lay"); },
                 {"in.txt", "lay"}, LayoutUnopened(), false},
        FileCase{"LayoutIsUnreadable", [](const TempFolder& f) { MakeUnreadable(f / "lay"); },
                 {"in.txt", "lay"}, LayoutUnopened(" (Permission denied)"), true},
        FileCase{"InputIsADirectory", [](const TempFolder& f) { MakeDirectory(f / "in"); },
                 {"in", "lay.txt", "/wout"}, InputUnread(" (Is a directory)"), false},
        FileCase{"InputIsAFifo", [](const TempFolder& f) { MakeFifo(f / "in"); },
                 {"in", "lay.txt", "/wout"}, InputUnread(), false},
        FileCase{"InputIsUnreadable", [](const TempFolder& f) { MakeUnreadable(f / "in"); },
                 {"in", "lay.txt", "/wout"}, InputUnread(" (Permission denied)"), true},
        FileCase{"WorksheetIsAFifo", [](const TempFolder& f) { MakeFifo(f / "out.WK1"); },
                 {"in.txt", "lay.txt", "/wout"}, kScan + "\nCannot open WK1 File out.WK1\n", false},
        FileCase{"WorksheetInAFolderWithoutWritePermission",
                 [](const TempFolder& f) { ASSERT_EQ(mkdir((f / "locked").c_str(), 0555), 0); },
                 {"in.txt", "lay.txt", "/wlocked/out"},
                 kScan + "\nCannot open WK1 File locked/out.WK1 (Permission denied)\n", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A FIFO with a reader attached is written as it is, and never deleted,
// also when the run fails (here on the invalid number, with /et, before
// the worksheet's first transfer, so that nothing reached the reader).
TEST(WorksheetFifoWithAReader, IsWrittenAndKeptWhenTheRunFails) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "A,5,L\nB,3,N0\n");
  WriteFile(folder / "in.txt", "abcde  1\nabcde  x\n");
  MakeFifo(folder / "out.WK1");
  int reader = open((folder / "out.WK1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/wout", "/et"}, folder.path(), Bounded());
  char byte;
  const ssize_t received = read(reader, &byte, 1);
  close(reader);
  EXPECT_EQ(result.exitCode, 250);
  EXPECT_EQ(result.output, kScan + "\nInvalid number in field 2 (line 2, B)\n");
  EXPECT_LE(received, 0);
  struct stat info;
  ASSERT_EQ(lstat((folder / "out.WK1").c_str(), &info), 0) << "the FIFO is gone";
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
