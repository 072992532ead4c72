// Work in a child process beside the program: its report and its result
// reach the program, a stop holds it, an end ends it at once, and a start
// that fails leaves the work to the caller.

#include "platform/child_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int Reports(void*, int report) {
  const std::string text = "written by the child";
  return write(report, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 7 : 1;
}

// Says that it runs, then sleeps until it is ended.
int Sleeps(void*, int report) {
  if (write(report, "r", 1) != 1) return 1;
  for (;;) pause();
}

// Waits until a Sleeps child runs its work.
void AwaitWork(ChildTask& task) {
  for (int wait = 0; wait < 200 && task.reportText.empty(); ++wait) WaitChildTask(task, 10);
}

int Counts(void* argument, int report) {
  const int seconds = *static_cast<int*>(argument);
  for (int tenth = 0; tenth < seconds * 10; ++tenth) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (write(report, "x", 1) != 1) return 1;
  }
  return 0;
}

// The state letter of the process in /proc (R, S, T, Z, ...).
char StateOf(int pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return '?';
  char state = '?';
  if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1) state = '?';
  std::fclose(stat);
  return state;
}

TEST(ChildTask, ReportsWhatItsWorkWroteAndReturned) {
  ChildTask task;
  ASSERT_TRUE(StartChildTask(task, Reports, nullptr));
  for (int wait = 0; wait < 200 && !WaitChildTask(task, 50); ++wait) {
  }
  ASSERT_TRUE(task.ended);
  EXPECT_TRUE(task.exited);
  EXPECT_EQ(task.exitCode, 7);
  EXPECT_EQ(task.reportText, "written by the child");
  EXPECT_EQ(task.pid, -1);
}

TEST(ChildTask, WaitsNoLongerThanItIsToldAndAwaitsTheEnd) {
  ChildTask task;
  int seconds = 1;
  ASSERT_TRUE(StartChildTask(task, Counts, &seconds));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitChildTask(task, 20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  AwaitChildTask(task);
  EXPECT_TRUE(task.ended);
  EXPECT_EQ(task.exitCode, 0);
  EXPECT_EQ(task.reportText, std::string(10, 'x'));
}

TEST(ChildTask, IsStoppedContinuedAndEndedAtOnce) {
  ChildTask task;
  ASSERT_TRUE(StartChildTask(task, Sleeps, nullptr));
  const int pid = task.pid;
  StopChildTask(task);
  for (int wait = 0; wait < 100 && StateOf(pid) != 'T'; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(StateOf(pid), 'T');
  ContinueChildTask(task);
  for (int wait = 0; wait < 100 && StateOf(pid) == 'T'; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(StateOf(pid), 'T');
  StopChildTask(task);
  EndChildTask(task);
  EXPECT_TRUE(task.ended);
  EXPECT_FALSE(task.exited);
  EXPECT_EQ(StateOf(pid), '?') << "the child is gone, waited for";
}

TEST(ChildTask, IgnoresCtrlC) {
  ChildTask task;
  ASSERT_TRUE(StartChildTask(task, Sleeps, nullptr));
  AwaitWork(task);
  const int pid = task.pid;
  kill(pid, SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(WaitChildTask(task, 10));
  EndChildTask(task);
}

TEST(ChildTask, AStartThatFailsStartsNothing) {
  FailNextChildTaskStart();
  ChildTask task;
  EXPECT_FALSE(StartChildTask(task, Reports, nullptr));
  EXPECT_EQ(task.pid, -1);
  EXPECT_FALSE(WaitChildTask(task, 0));
  EndChildTask(task);
  EXPECT_TRUE(StartChildTask(task, Reports, nullptr));
  AwaitChildTask(task);
  EXPECT_EQ(task.exitCode, 7);
}

}  // namespace
