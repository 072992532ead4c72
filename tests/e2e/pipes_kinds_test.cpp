// Workbooks and comma-separated text in a pipe, through the real binary:
// the input read from standard input, the file written as it is to
// standard output or a device. Comma-separated text goes there as it is
// made, byte for byte the text of a file-to-file run; a workbook, which the
// library writes by seeking in its file, is written complete into the
// temporary folder and then copied there, and holds the cells of the
// file-to-file run.

#include "support/run.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class KindsInPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "sales.txt", ReadFile(SourcePath("examples/sales.txt")));
    WriteFile(folder / "sales.lay", ReadFile(SourcePath("examples/sales.lay")));
  }

  // The run with the library's files, and a workbook's copy, in a folder
  // of its own, which the test then finds empty.
  RunResult Run(const std::vector<std::string>& arguments, RunSettings settings = {}) {
    std::vector<std::string> command = {"env", "TMPDIR=" + temporary.path(), KOLVERTA_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunResult result = RunProgram(command, folder.path(), settings);
    EXPECT_TRUE(ListFolder(temporary.path()).empty());
    return result;
  }

  // The file of a file-to-file run of the example, by name in `reference`.
  std::string FileOfTheExample(const std::string& kind, const std::string& name) {
    WriteFile(reference / "sales.txt", ReadFile(folder / "sales.txt"));
    WriteFile(reference / "sales.lay", ReadFile(folder / "sales.lay"));
    EXPECT_EQ(RunKolverta({"sales.txt", "sales.lay", kind, "/v-"}, reference.path()).exitCode, 0);
    return reference / name;
  }

  void ExpectNothingNew() { EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"sales.lay", "sales.txt"})); }

  TempFolder folder;
  TempFolder temporary;
  TempFolder reference;
};

RunSettings Fed(const std::string& data) {
  RunSettings settings;
  settings.standardInput = data;
  return settings;
}

const std::string kMessages =
    "Preprocessing input file\n\nInvalid number in field 3 (line 4, Qty)\n1 field could not be read, on line 4"
    "\n/dev/stdout successfully created.\n";

TEST_F(KindsInPipes, TextFromAPipeGoesToAPipeAsStandardOutput) {
  const std::string text = ReadFile(FileOfTheExample("/oc", "sales.csv"));
  RunResult result = Run({"-", "sales.lay", "/oc", "/w/dev/stdout"}, Fed(ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, text);
  EXPECT_EQ(result.errors, kMessages);
  ExpectNothingNew();
}

// The worksheet of a workbook read from standard input is named after the
// workbook: here the name standard output is given by.
TEST_F(KindsInPipes, AWorkbookFromAPipeGoesToAPipeAsStandardOutput) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  std::vector<WorkbookSheet> expected;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(FileOfTheExample("/ox", "sales.xlsx"), expected, why)) << why;
  RunResult result = Run({"-", "sales.lay", "/ox", "/w/dev/stdout"}, Fed(ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, kMessages);
  ExpectNothingNew();
  WriteFile(reference / "piped.xlsx", result.output);
  std::vector<WorkbookSheet> piped;
  ASSERT_TRUE(ReadWorkbook(reference / "piped.xlsx", piped, why)) << why;
  ASSERT_EQ(piped.size(), 1u);
  EXPECT_EQ(piped[0].name, "stdout");
  EXPECT_EQ(piped[0].cells, expected.at(0).cells);
}

TEST_F(KindsInPipes, AWorkbookGoesToTheFileStandardOutputWasSentTo) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  std::vector<WorkbookSheet> expected;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(FileOfTheExample("/ox", "sales.xlsx"), expected, why)) << why;
  TempFolder elsewhere;
  const int fd = open((elsewhere / "sent.xlsx").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  RunSettings settings;
  settings.standardOutput = fd;
  RunResult result = Run({"sales.txt", "sales.lay", "/ox", "/w/dev/stdout"}, settings);
  close(fd);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ListFolder(elsewhere.path()), (std::vector<std::string>{"sent.xlsx"})) << "nothing staged beside it";
  std::vector<WorkbookSheet> sent;
  ASSERT_TRUE(ReadWorkbook(elsewhere / "sent.xlsx", sent, why)) << why;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "sales");
  EXPECT_EQ(sent[0].cells, expected.at(0).cells);
  ExpectNothingNew();
}

TEST_F(KindsInPipes, APipeWhoseReaderIsGoneIsAWriteError) {
  for (const std::string kind : {"/ox", "/oc"}) {
    SCOPED_TRACE(kind);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    RunSettings settings;
    settings.standardOutput = ends[1];
    RunResult result = Run({"sales.txt", "sales.lay", kind, "/w/dev/stdout"}, settings);
    close(ends[1]);
    EXPECT_EQ(result.signal, 0) << "SIGPIPE is taken as a write error";
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_TRUE(result.errors.ends_with("\nError writing to file /dev/stdout (Broken pipe)\n")) << result.errors;
    ExpectNothingNew();
  }
}

// A device is written as it is, without the extension. With /s a workbook
// still writes one file, its further worksheets inside it, and
// comma-separated text has none: both go to a device; WK1 worksheets,
// one file each, do not.
TEST_F(KindsInPipes, ADeviceTakesEveryKindAndSplitInputWhereItWritesOneFile) {
  for (const std::string kind : {"/ox", "/oc"}) {
    for (const bool split : {false, true}) {
      SCOPED_TRACE(kind + (split ? " /s" : ""));
      std::vector<std::string> arguments = {"sales.txt", "sales.lay", kind, "/w/dev/null"};
      if (split) arguments.push_back("/s");
      RunResult result = Run(arguments);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_TRUE(result.output.ends_with("\n/dev/null successfully created.\n")) << result.output;
      EXPECT_FALSE(PathExists("/dev/null.xlsx") || PathExists("/dev/null.csv"));
      ExpectNothingNew();
    }
  }
  RunResult result = Run({"sales.txt", "sales.lay", "/ow", "/w/dev/null", "/s"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "\nSeveral worksheets (/s) cannot be written to /dev/null\n");
}

TEST_F(KindsInPipes, StandardInputNeedsAName) {
  for (const std::string kind : {"/ox", "/oc"}) {
    SCOPED_TRACE(kind);
    RunResult result = Run({"-", "sales.lay", kind}, Fed(ReadFile(folder / "sales.txt")));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.output, "\nA worksheet name (/wNAME) is needed when the input is standard input \n");
    ExpectNothingNew();
  }
}

TEST_F(KindsInPipes, AWorkbookIsNotWrittenToATerminalEither) {
  RunResult result = Run({"sales.txt", "sales.lay", "/ox", "/w/dev/tty"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "\nA worksheet is not written to a terminal \n");
  ExpectNothingNew();
}

}  // namespace
