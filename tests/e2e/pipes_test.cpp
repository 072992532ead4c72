// A program that fits in a pipe, through the real binary: the input read
// from standard input or a pipe a name leads to, copied once into the
// temporary folder as it is counted; a worksheet written as it is to
// standard output (a pipe, a file it was sent to), to a device or to a FIFO
// that has a reader; each byte for byte the worksheet of a file-to-file
// run, with the messages on standard error when the worksheet is on
// standard output.

#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

// ---- The input from standard input or a pipe ----

// Feeds `data` to standard input, which is a pipe.
RunSettings Fed(const std::string& data) {
  RunSettings settings;
  settings.standardInput = data;
  return settings;
}

TEST_F(Pipes, AStreamGoesToAPipeAsStandardOutput) {
  RunResult result = RunKolverta({"-", "sales.lay", "/w/dev/stdout"}, folder.path(), Fed(ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, worksheet);
  EXPECT_EQ(result.errors, kMessages);
  ExpectNothingNew();
}

TEST_F(Pipes, AStreamGoesToTheFileStandardOutputWasSentTo) {
  TempFolder elsewhere;
  const int fd = open((elsewhere / "sent.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  RunSettings settings = Fed(ReadFile(folder / "sales.txt"));
  settings.standardOutput = fd;
  RunResult result = RunKolverta({"-", "sales.lay", "/w/dev/stdout"}, folder.path(), settings);
  close(fd);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(elsewhere / "sent.bin"), worksheet);
  ExpectNothingNew();
}

TEST_F(Pipes, AStreamNamedAfterTheEndOfSwitchesIsReadToo) {
  RunResult result = RunKolverta({"/wout", "--", "/dev/stdin", "sales.lay"}, folder.path(), Fed(ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(folder / "out.WK1"), worksheet);
}

// Past the first worksheet the copy is read as the file would be: with /s
// every worksheet equals the file-to-file run's, and so does the one that
// holds the first 8192 lines without it.
TEST_F(Pipes, ALongStreamGivesTheWorksheetsOfTheFile) {
  std::string lines;
  const std::string example = ReadFile(folder / "sales.txt");
  for (int i = 0; i < 3000; ++i) lines += example;
  WriteFile(folder / "long.txt", lines);
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "/s" : "one worksheet");
    const std::string kind = split ? "split" : "cut";
    std::vector<std::string> streamed = {"-", "sales.lay", "/wstreamed-" + kind, "/v-"};
    std::vector<std::string> named = {"long.txt", "sales.lay", "/wnamed-" + kind, "/v-"};
    if (split) {
      streamed.push_back("/s");
      named.push_back("/s");
    }
    ASSERT_EQ(RunKolverta(streamed, folder.path(), Fed(lines)).exitCode, 0);
    ASSERT_EQ(RunKolverta(named, folder.path()).exitCode, 0);
    for (const std::string part : {"", "-2", "-3"}) {
      if (!split && !part.empty()) continue;
      EXPECT_EQ(ReadFile(folder / ("streamed-" + kind + part + ".WK1")), ReadFile(folder / ("named-" + kind + part + ".WK1")))
          << part;
    }
  }
}

TEST_F(Pipes, AStreamReadToItsEndIsCopiedOnce) {
  // A copy as large as the limit on a file's size allows: a byte more, such
  // as the last read copied again at the end, could not be written.
  std::string lines;
  for (int i = 0; i < (1 << 18); ++i) lines += "abc\n";
  TempFolder temporary;
  WriteFile(folder / "lay.txt", "A,3,L\n");
  RunSettings settings = Fed(lines);
  settings.fileSizeLimit = 1 << 20;
  RunResult result = RunProgram(
      {"env", "TMPDIR=" + temporary.path(), KOLVERTA_BINARY, "-", "lay.txt", "/wout", "/t-", "/s", "/v-"},
      folder.path(), settings);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(ListFolder(temporary.path()).empty());
}

TEST_F(Pipes, AStreamPastTheRowLimitIsCopiedNoFurther) {
  // The copy may not grow much beyond the lines that are converted: under
  // this limit on a file's size it cannot hold the rest.
  std::string lines;
  for (int i = 0; i < 8192; ++i) lines += "abc\n";
  lines += std::string(8 << 20, 'x');
  TempFolder temporary;
  WriteFile(folder / "lay.txt", "A,3,L\n");
  RunSettings settings = Fed(lines);
  settings.fileSizeLimit = 1 << 20;
  RunResult result = RunProgram({"env", "TMPDIR=" + temporary.path(), KOLVERTA_BINARY, "-", "lay.txt", "/wout", "/t-"},
                                folder.path(), settings);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(result.output.ends_with("\nout.WK1 successfully created.\n")) << result.output;
  EXPECT_TRUE(ListFolder(temporary.path()).empty());
}

TEST_F(Pipes, AStreamIsLocatedLikeAFile) {
  WriteFile(folder / "lay.txt", "Name,4,L\n");
  RunResult result = RunKolverta({"-", "lay.txt", "/wout"}, folder.path(), Fed("abcd\nefgh\nijklm\n"));
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_TRUE(result.output.ends_with("\nInvalid record length in file - (line 3)\n")) << result.output;
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"lay.txt", "sales.lay", "sales.txt"}));
}

TEST_F(Pipes, ACopyThatCannotBeWrittenIsNamedWithItsReason) {
  TempFolder temporary;
  RunSettings settings = Fed(std::string(200000, 'x'));
  settings.fileSizeLimit = 100000;
  RunResult result = RunProgram({"env", "TMPDIR=" + temporary.path(), KOLVERTA_BINARY, "-", "sales.lay", "/wout", "/s"}, folder.path(), settings);
  EXPECT_EQ(result.exitCode, 254);
  const std::string kept = "\nError writing to file " + temporary.path() + "/kolverta-input-";
  const std::string::size_type at = result.output.find(kept);
  ASSERT_NE(at, std::string::npos) << result.output;
  EXPECT_EQ(result.output.substr(at + kept.size() + 6), " (File too large)\n") << result.output;
  EXPECT_TRUE(ListFolder(temporary.path()).empty());
  ExpectNothingNew();
}

TEST_F(Pipes, StandardInputNeedsAWorksheetName) {
  RunResult result = RunKolverta({"-", "sales.lay"}, folder.path(), Fed(ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "\nA worksheet name (/wNAME) is needed when the input is standard input \n");
  ExpectNothingNew();
}

TEST_F(Pipes, ALoneDashAfterTheEndOfSwitchesIsAFile) {
  WriteFile(folder / "-", ReadFile(folder / "sales.txt"));
  RunResult result = RunKolverta({"/wout", "--", "-", "sales.lay"}, folder.path(), Fed("not the data\n"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(folder / "out.WK1"), worksheet);
}

// Without a terminal the data is never taken for the answer: the question
// counts as no.
TEST_F(Pipes, TheDataIsNeverTheAnswerToTheOverwriteQuestion) {
  WriteFile(folder / "out.WK1", "an earlier worksheet");
  RunResult result = RunKolverta({"-", "sales.lay", "/wout"}, folder.path(), Fed("y\n" + ReadFile(folder / "sales.txt")));
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "out.WK1 already exists.  Overwrite? (Y/N) \n");
  EXPECT_EQ(ReadFile(folder / "out.WK1"), "an earlier worksheet");
}

// A run waiting for more of its input ends on a termination signal; its copy
// was made in TMPDIR and removed from it at once, so nothing is left.
TEST_F(Pipes, ATerminationSignalWhileReadingAPipeLeavesNoTemporaryFile) {
  TempFolder temporary;
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string binary = KOLVERTA_BINARY;
  const std::string tmpdir = "TMPDIR=" + temporary.path();
  std::vector<std::string> arguments = {binary, "-", "sales.lay", "/wout"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp = {const_cast<char*>(tmpdir.c_str()), nullptr};
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  pid_t child = -1;
  const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  std::filesystem::current_path(before);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  ASSERT_EQ(spawned, 0);
  const std::string someLines = ReadFile(folder / "sales.txt");
  ASSERT_EQ(write(input[1], someLines.data(), someLines.size()), static_cast<ssize_t>(someLines.size()));
  // The copy is open in the temporary folder, and already gone from it.
  bool copyOpen = false;
  for (int wait = 0; wait < 200 && !copyOpen; ++wait) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", ignored)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
      if (target.starts_with(temporary.path() + "/kolverta-input-") && target.ends_with(" (deleted)")) copyOpen = true;
    }
    if (!copyOpen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(copyOpen);
  EXPECT_TRUE(ListFolder(temporary.path()).empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the run went on waiting for its input";
  }
  close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(ListFolder(temporary.path()).empty());
  ExpectNothingNew();
}

}  // namespace
