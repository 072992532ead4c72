// Worker threads start with the signals the program catches blocked, so
// that every handler runs on the main thread; the main thread's own mask is
// as it was.

#include "platform/process.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

namespace {

sigset_t CurrentMask() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

void RecordMask(void* argument) {
  *static_cast<sigset_t*>(argument) = CurrentMask();
}

constexpr int kCaught[] = {SIGINT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};

TEST(WorkerThreads, StartWithTheCaughtSignalsBlocked) {
  const sigset_t before = CurrentMask();
  sigset_t inWorker;
  sigemptyset(&inWorker);
  WorkerThread worker;
  ASSERT_TRUE(StartWorkerThread(worker, RecordMask, &inWorker));
  JoinWorkerThread(worker);
  const sigset_t after = CurrentMask();
  for (int signalNumber : kCaught) {
    EXPECT_EQ(sigismember(&inWorker, signalNumber), 1) << signalNumber;
    EXPECT_EQ(sigismember(&after, signalNumber), sigismember(&before, signalNumber)) << signalNumber;
  }
  EXPECT_EQ(sigismember(&inWorker, SIGSEGV), 0);
}

TEST(WorkerThreads, TheSeamFailsTheStartsAfterThoseThatPass) {
  sigset_t mask;
  WorkerThread workers[3];
  FailWorkerThreadStartsAfter(1);
  EXPECT_TRUE(StartWorkerThread(workers[0], RecordMask, &mask));
  EXPECT_FALSE(StartWorkerThread(workers[1], RecordMask, &mask));
  EXPECT_FALSE(StartWorkerThread(workers[2], RecordMask, &mask));
  FailWorkerThreadStartsAfter(-1);
  for (WorkerThread& worker : workers) JoinWorkerThread(worker);
}

}  // namespace
