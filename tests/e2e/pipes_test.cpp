// A program that fits in a pipe, through the real binary: a worksheet
// written as it is to standard output (a pipe, a file it was sent to), to a
// device or to a FIFO that has a reader, byte for byte the worksheet of a
// file-to-file run, with the messages on standard error.

#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class Pipes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "sales.txt", ReadFile(SourcePath("examples/sales.txt")));
    WriteFile(folder / "sales.lay", ReadFile(SourcePath("examples/sales.lay")));
    TempFolder reference;
    WriteFile(reference / "sales.txt", ReadFile(SourcePath("examples/sales.txt")));
    WriteFile(reference / "sales.lay", ReadFile(SourcePath("examples/sales.lay")));
    ASSERT_EQ(RunKolverta({"sales.txt", "sales.lay"}, reference.path()).exitCode, 0);
    worksheet = ReadFile(reference / "sales.WK1");
  }

  // The folder holds the inputs and nothing else.
  void ExpectNothingNew() { EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"sales.lay", "sales.txt"})); }

  TempFolder folder;
  std::string worksheet;  // of the file-to-file run
};

const std::string kMessages =
    "Preprocessing input file\n\nInvalid number in field 3 (line 4, Qty)\n1 field could not be read, on line 4"
    "\n/dev/stdout successfully created.\n";

TEST_F(Pipes, AWorksheetGoesToAPipeAsStandardOutput) {
  for (const std::string name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    RunResult result = RunKolverta({"sales.txt", "sales.lay", "/w" + name}, folder.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, worksheet);
    std::string messages = kMessages;
    messages.replace(messages.find("/dev/stdout"), 11, name);
    EXPECT_EQ(result.errors, messages);
    ExpectNothingNew();
  }
}

TEST_F(Pipes, AWorksheetGoesToTheFileStandardOutputWasSentTo) {
  TempFolder elsewhere;
  // As a shell's > and >> leave it: the file cut, or written on at its end.
  const std::string earlier = "an earlier log line\n";
  for (const bool appended : {false, true}) {
    SCOPED_TRACE(appended ? ">>" : ">");
    const std::string sent = elsewhere / (appended ? "appended.bin" : "sent.bin");
    if (appended) WriteFile(sent, earlier);
    const int fd = open(sent.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (appended ? O_APPEND : O_TRUNC), 0644);
    ASSERT_GE(fd, 0);
    RunSettings settings;
    settings.standardOutput = fd;
    RunResult result = RunKolverta({"sales.txt", "sales.lay", "/w/dev/stdout"}, folder.path(), settings);
    close(fd);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(sent), (appended ? earlier : "") + worksheet);
    EXPECT_EQ(result.errors, kMessages);
    EXPECT_EQ(ListFolder(elsewhere.path()).size(), appended ? 2u : 1u) << "nothing staged beside it";
    ExpectNothingNew();
  }
}

TEST_F(Pipes, APipeWhoseReaderIsGoneIsAWriteError) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  RunSettings settings;
  settings.standardOutput = ends[1];
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/w/dev/stdout"}, folder.path(), settings);
  close(ends[1]);
  EXPECT_EQ(result.signal, 0) << "SIGPIPE is taken as a write error";
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_TRUE(result.errors.ends_with("\nError writing to file /dev/stdout (Broken pipe)\n")) << result.errors;
  ExpectNothingNew();
}

TEST_F(Pipes, ADeviceIsWrittenAsItIsWithoutTheExtension) {
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/w/dev/null"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.output.ends_with("\n/dev/null successfully created.\n")) << result.output;
  EXPECT_FALSE(PathExists("/dev/null.WK1"));
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  ExpectNothingNew();
}

TEST_F(Pipes, AFifoWithAReaderGetsTheWorksheet) {
  ASSERT_EQ(mkfifo((folder / "out").c_str(), 0644), 0);
  const int reader = open((folder / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The example's worksheet fits the FIFO's buffer, so nothing waits.
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/wout"}, folder.path());
  std::string received(worksheet.size() + 1, '\0');
  const ssize_t got = read(reader, received.data(), received.size());
  close(reader);
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_GT(got, 0);
  received.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(received, worksheet);
  EXPECT_TRUE(result.output.ends_with("\nout successfully created.\n")) << result.output;
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"out", "sales.lay", "sales.txt"}));
}

TEST_F(Pipes, SeveralWorksheetsAreNotWrittenAsItIs) {
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/w/dev/stdout", "/s"}, folder.path());
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "\nSeveral worksheets (/s) cannot be written to /dev/stdout\n");
  ExpectNothingNew();
}

}  // namespace
