// The worksheets of /s converted side by side read each worksheet from the
// place the scan found for it. An input that changes between the scan and
// the conversion (rewritten while the run asks whether to replace a
// further worksheet, which it does after the scan) still gives the
// worksheets, the messages and the exit code that one worksheet after the
// other gives under a one-processor affinity mask.

#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string Lines(int count, int from) {
  std::string text;
  for (int line = from; line < from + count; ++line) text += std::to_string(line % 97) + "\n";
  return text;
}

struct Changed {
  std::string output;
  int exitCode = -1;
  std::vector<std::string> files;
  std::vector<std::string> contents;
};

// Runs kolverta in `folder` on in.txt with /s, answering its overwrite
// question for out-2.WK1 only once `change` has rewritten the input in
// place; on one processor of the affinity mask when `oneProcessor`.
Changed RunChangingTheInput(const TempFolder& folder, const std::string& change, bool oneProcessor) {
  WriteFile(folder / "in.txt", Lines(20000, 0));
  WriteFile(folder / "out-2.WK1", "earlier");
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    if (chdir(folder.path().c_str()) != 0) _exit(97);
    if (oneProcessor) {
      cpu_set_t set;
      if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(98);
      int first = 0;
      while (!CPU_ISSET(first, &set)) ++first;
      CPU_ZERO(&set);
      CPU_SET(first, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(98);
    }
    execl(KOLVERTA_BINARY, "kolverta", "in.txt", "lay.txt", "/s", "/wout", static_cast<char*>(nullptr));
    _exit(99);
  }
  close(toChild[0]);
  close(fromChild[1]);
  Changed result;
  char buffer[4096];
  bool answered = false;
  for (;;) {
    const ssize_t got = read(fromChild[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
    if (!answered && result.output.find("Overwrite? (Y/N)") != std::string::npos) {
      WriteFile(folder / "in.txt", change);
      answered = write(toChild[1], "Y", 1) == 1;
    }
  }
  close(toChild[1]);
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.files = ListFolder(folder.path());
  for (const std::string& name : result.files) result.contents.push_back(ReadFile(folder / name));
  return result;
}

struct ChangeCase {
  const char* name;
  std::string change;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class InputChangedSinceTheScan : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(InputChangedSinceTheScan, GivesWhatOneWorksheetAfterTheOtherGives) {
  TempFolder sideBySide;
  TempFolder oneAfterTheOther;
  for (const TempFolder* folder : {&sideBySide, &oneAfterTheOther}) WriteFile(*folder / "lay.txt", "Value,2,N\n");
  const Changed side = RunChangingTheInput(sideBySide, GetParam().change, false);
  const Changed one = RunChangingTheInput(oneAfterTheOther, GetParam().change, true);
  ASSERT_NE(one.output.find("Overwrite? (Y/N)"), std::string::npos) << one.output;
  EXPECT_EQ(side.exitCode, one.exitCode);
  EXPECT_EQ(side.output, one.output);
  EXPECT_EQ(side.files, one.files);
  EXPECT_TRUE(side.contents == one.contents) << "a worksheet differs";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, InputChangedSinceTheScan,
    ::testing::Values(
        // Every worksheet begins a byte earlier, or later, than the scan found.
        ChangeCase{"LinesMovedBack", "\n" + Lines(19999, 1)},
        ChangeCase{"LinesMovedOn", "15\n" + Lines(19999, 1)},
        // The input ends within the second worksheet, or at the end of the
        // first.
        ChangeCase{"EndsEarly", Lines(10000, 0)},
        ChangeCase{"EndsAfterTheFirstWorksheet", Lines(8192, 0)},
        // A line longer than the record where the third worksheet was to
        // begin.
        ChangeCase{"LineTooLongInTheThirdWorksheet", Lines(16384, 0) + "12345\n" + Lines(3615, 1)}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
