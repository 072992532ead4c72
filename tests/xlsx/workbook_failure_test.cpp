// The workbook's failures: each is a fault with the run's errorlevel and
// words, never a success, whatever the library returns; nothing the library
// prints reaches standard error; a workbook given up leaves no file and
// keeps no temporary file open.

#include "run/exit_codes.h"
#include "support/run.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A worksheet whose rows file grows to about `rows` x 100 bytes.
SampleSheet NumberSheet(const std::string& name, int rows) {
  SampleSheet sheet{name, {}, false, {}};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 5; ++column) sheet.cells.push_back(Number(column, row, 0x82, row * 1.5 + column));
  }
  return sheet;
}

// A worksheet of random labels, which compress poorly.
SampleSheet NoiseSheet(const std::string& name, int rows, unsigned seed) {
  std::mt19937 random(seed);
  SampleSheet sheet{name, {}, false, {}};
  for (int row = 0; row < rows; ++row) {
    std::string text(60, ' ');
    for (char& c : text) c = static_cast<char>('!' + random() % 90);
    sheet.cells.push_back(Text(0, row, text));
  }
  return sheet;
}

// Runs `work` in a child process and returns what it wrote to its pipe;
// "child died" when it ended otherwise than by exiting.
std::string InChild(const std::function<std::string()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string text = work();
    ssize_t ignored = write(pipeEnds[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char chunk[512];
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child died";
  return text;
}

// The outcome of writing the sheets as "errorlevel: reason", "written" for
// a success.
std::string Outcome(const std::string& path, const std::vector<SampleSheet>& sheets) {
  Workbook book;
  if (WriteSampleWorkbook(book, path, sheets)) return "written";
  return std::to_string(book.fault.errorlevel) + ": " + book.fault.reason;
}

// What the process writes to descriptor 2 while `work` runs.
std::string StandardErrorOf(const std::function<void()>& work) {
  TempFolder folder;
  const std::string name = folder / "stderr";
  int saved = dup(2);
  int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  work();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return ReadFile(name);
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder)) ++count;
    closedir(folder);
  }
  return count;
}

TEST(WorkbookFailure, AFolderThatIsNotThereIsAFileFaultSaidInTheRunsWords) {
  Workbook book;
  bool written = true;
  std::string errors = StandardErrorOf([&] { written = WriteSampleWorkbook(book, "/nonexistent-folder/.book.xlsx.staged", {NumberSheet("S", 3)}, false, "book.xlsx"); });
  EXPECT_FALSE(written);
  EXPECT_EQ(book.fault.errorlevel, kExitFileFault);
  EXPECT_EQ(book.fault.reason.find("the workbook file could not be created (the library said: "), 0u) << book.fault.reason;
  EXPECT_NE(book.fault.reason.find("No such file or directory"), std::string::npos) << book.fault.reason;
  // The library's words name the file as the user knows it.
  EXPECT_NE(book.fault.reason.find("'book.xlsx'"), std::string::npos) << book.fault.reason;
  EXPECT_EQ(book.fault.reason.find("staged"), std::string::npos) << book.fault.reason;
  EXPECT_EQ(book.fault.reason.find("[ERROR]"), std::string::npos) << book.fault.reason;
  EXPECT_EQ(errors, "") << "the library's own lines reached standard error";
  // Once the workbook is over, the stream writes where it did before.
  EXPECT_EQ(StandardErrorOf([] { std::fputs("after\n", stderr); }), "after\n");
}

TEST(WorkbookFailure, AFileSizeLimitOnTheRowsFileIsNoSuccess) {
  TempFolder folder;
  const std::string path = folder / "book.xlsx";
  std::string outcome = InChild([&] {
    struct rlimit limit = {100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return Outcome(path, {NumberSheet("S", 20000)});
  });
  EXPECT_EQ(outcome.find("254: a temporary file could not be written in "), 0u) << outcome;
  EXPECT_FALSE(PathExists(path));
}

TEST(WorkbookFailure, AFileSizeLimitOnTheWorkbookItselfIsNoSuccess) {
  // Five worksheets of random text, each of whose files stays within the
  // limit while the workbook that holds them all does not.
  TempFolder folder;
  const std::string path = folder / "book.xlsx";
  std::vector<SampleSheet> sheets;
  for (unsigned i = 0; i < 5; ++i) sheets.push_back(NoiseSheet("S" + std::to_string(i), 1500, i));
  ASSERT_EQ(Outcome(folder / "free.xlsx", sheets), "written");
  const std::size_t size = ReadFile(folder / "free.xlsx").size();
  std::string outcome = InChild([&] {
    struct rlimit limit = {static_cast<rlim_t>(size / 2), static_cast<rlim_t>(size / 2)};
    setrlimit(RLIMIT_FSIZE, &limit);
    return Outcome(path, sheets);
  });
  EXPECT_EQ(outcome.substr(0, 5), "254: ") << outcome;
}

// Writes the sheets with TMPDIR on a file system of its own of `kib` KiB,
// mounted where only the child sees it; "cannot mount" where the test may
// not mount (not root, or no mount namespaces).
std::string WithTemporaryFolderOf(int kib, const std::string& path, const std::vector<SampleSheet>& sheets) {
  TempFolder place;
  const std::string mountPoint = place.path();
  return InChild([&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot mount";
    const std::string size = "size=" + std::to_string(kib) + "k";
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, size.c_str()) != 0) return "cannot mount";
    setenv("TMPDIR", mountPoint.c_str(), 1);
    return Outcome(path, sheets);
  });
}

TEST(WorkbookFailure, AFullTemporaryFolderIsNoSuccess) {
  TempFolder folder;
  const std::string path = folder / "book.xlsx";
  // The rows file of 8000 rows takes about 1.3 MB: in 600 KiB it does not
  // fit; in 1800 KiB it fits, but the worksheet that the close copies from
  // it does not fit beside it.
  for (int kib : {600, 1800}) {
    std::string outcome = WithTemporaryFolderOf(kib, path, {NumberSheet("S", 8000)});
    if (outcome == "cannot mount") GTEST_SKIP() << "cannot mount a file system of the test's own (needs root)";
    EXPECT_EQ(outcome.substr(0, 5), "254: ") << kib << " KiB: " << outcome;

    EXPECT_NE(outcome.find(kib == 600 ? "a temporary file could not be written" : "a worksheet was cut short"), std::string::npos)
        << kib << " KiB: " << outcome;
  }
  EXPECT_EQ(WithTemporaryFolderOf(8000, path, {NumberSheet("S", 8000)}), "written");
}

TEST(WorkbookFailure, CellsOutsideTheWorksheetOrAboveTheLastRowAreRefused) {
  struct Refusal {
    std::vector<SampleCell> cells;
    const char* what;
  };
  const std::vector<Refusal> refusals = {
      {{Number(0, 5, 0x82, 1), Number(0, 4, 0x82, 2)}, "a row above the last one written"},
      {{Text(16384, 0, "x")}, "column 16384"},
      {{Error(0, 1048576, 0x82)}, "row 1048576"},
      {{Number(-1, 0, 0x82, 1)}, "column -1"},
  };
  for (const Refusal& refusal : refusals) {
    TempFolder folder;
    Workbook book;
    EXPECT_FALSE(WriteSampleWorkbook(book, folder / "book.xlsx", {SampleSheet{"S", {}, false, refusal.cells}})) << refusal.what;
    EXPECT_EQ(book.fault.errorlevel, kExitFileFault) << refusal.what;
    EXPECT_EQ(book.fault.reason, "a cell lies outside the worksheet or above a row already written") << refusal.what;
    EXPECT_FALSE(PathExists(folder / "book.xlsx"));
  }
  // The last cells a worksheet holds are written.
  TempFolder folder;
  Workbook book;
  EXPECT_TRUE(WriteSampleWorkbook(book, folder / "book.xlsx", {SampleSheet{"S", {}, false, {Text(16383, 1048575, "corner")}}})) << book.fault.reason;
}

TEST(WorkbookFailure, TheFirstFaultStaysAndEveryCallAfterItIsRefused) {
  TempFolder folder;
  Workbook book;
  ASSERT_TRUE(OpenWorkbook(book, folder / "book.xlsx", "book.xlsx"));
  EXPECT_FALSE(WriteWorkbookNumber(book, 0, 0, 0x82, 1)) << "no worksheet yet";
  EXPECT_EQ(book.fault.reason, "the library was given nothing to write");
  EXPECT_FALSE(AddWorksheet(book, "S"));
  DiscardWorkbook(book);
  ASSERT_TRUE(OpenWorkbook(book, folder / "book.xlsx", "book.xlsx"));
  ASSERT_TRUE(AddWorksheet(book, "S"));
  EXPECT_FALSE(AddWorksheet(book, "S"));
  EXPECT_EQ(book.fault.reason, "a worksheet name is used twice");
  EXPECT_FALSE(WriteWorkbookText(book, 0, 0, '\'', "x"));
  EXPECT_FALSE(CloseWorkbook(book));
  EXPECT_EQ(book.fault.reason, "a worksheet name is used twice");
  EXPECT_FALSE(PathExists(folder / "book.xlsx"));
}

TEST(WorkbookFailure, AWorkbookGivenUpLeavesNoFileAndNoOpenTemporaryFile) {
  TempFolder folder;
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    Workbook book;
    ASSERT_TRUE(OpenWorkbook(book, folder / "book.xlsx", "book.xlsx"));
    for (const char* name : {"One", "Two"}) {
      ASSERT_TRUE(AddWorksheet(book, name));
      for (int row = 0; row < 2000; ++row) ASSERT_TRUE(WriteWorkbookNumber(book, 0, row, 0x82, row));
    }
    DiscardWorkbook(book);
    EXPECT_EQ(book.state, nullptr);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{});
  EXPECT_EQ(StandardErrorOf([] { std::fputs("after\n", stderr); }), "after\n");
}

}  // namespace
