// Worker threads start with the signals the program catches blocked, so
// that every handler runs on the main thread; the main thread's own mask is
// as it was. A worker given a place starts on the processor after its
// caller's, and a caller that holds its processor keeps it to itself.

#include "platform/process.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <vector>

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

// The processors of the calling thread's affinity mask.
std::vector<int> Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> processors;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &set)) processors.push_back(i);
  }
  return processors;
}

// Gives the calling thread these processors, and runs it on the first.
void KeepTo(const std::vector<int>& processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processors[0], &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
  for (int processor : processors) CPU_SET(processor, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// Where a worker found itself as its body began, and what it may run on.
struct Whereabouts {
  int processor = -1;
  std::vector<int> allowed;
};

void RecordWhereabouts(void* argument) {
  auto& where = *static_cast<Whereabouts*>(argument);
  where.processor = sched_getcpu();
  where.allowed = Processors();
}

// Starts a worker at `place` and tells where it found itself.
Whereabouts WhereAWorkerStarts(int place) {
  Whereabouts where;
  WorkerThread worker;
  EXPECT_TRUE(StartWorkerThread(worker, RecordWhereabouts, &where, place));
  JoinWorkerThread(worker);
  return where;
}

// The test's processors put back however it ends.
class WorkerPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    all_ = Processors();
    if (all_.size() < 2) GTEST_SKIP() << "needs two processors";
    pair_ = {all_[0], all_[1]};
  }
  void TearDown() override {
    EndOwnProcessorHold();
    if (!all_.empty()) KeepTo(all_);
  }
  std::vector<int> all_;
  std::vector<int> pair_;
};

TEST_F(WorkerPlaces, AWorkerGivenAPlaceStartsOnTheProcessorsAfterItsCallers) {
  KeepTo(pair_);
  for (int place : {0, 1, 2}) {
    SCOPED_TRACE(place);
    // The system may move the caller itself while it starts the worker:
    // only a start with the caller on the same processor before and after
    // it tells where the worker was to go.
    bool told = false;
    for (int attempt = 0; attempt < 50 && !told; ++attempt) {
      const int before = sched_getcpu();
      const Whereabouts where = WhereAWorkerStarts(place);
      if (sched_getcpu() != before) continue;
      told = true;
      // Places 0, 1, 2 are the other processor, the caller's, the other.
      const int other = before == pair_[0] ? pair_[1] : pair_[0];
      EXPECT_EQ(where.processor, place % 2 == 0 ? other : before);
      EXPECT_EQ(where.allowed, pair_);
    }
    EXPECT_TRUE(told);
  }
}

TEST_F(WorkerPlaces, AHeldProcessorIsTheCallersAloneUntilTheHoldEnds) {
  KeepTo(pair_);
  HoldOwnProcessor();
  const std::vector<int> own = Processors();
  ASSERT_EQ(own.size(), 1U);
  ASSERT_TRUE(own[0] == pair_[0] || own[0] == pair_[1]);
  const int other = own[0] == pair_[0] ? pair_[1] : pair_[0];
  EXPECT_EQ(AvailableProcessors(), 2);
  const Whereabouts where = WhereAWorkerStarts(0);
  EXPECT_EQ(where.processor, other);
  EXPECT_EQ(where.allowed, std::vector<int>{other});
  EndOwnProcessorHold();
  EXPECT_EQ(Processors(), pair_);
}

TEST_F(WorkerPlaces, OnOneProcessorNothingIsHeldOrMoved) {
  KeepTo({pair_[1]});
  HoldOwnProcessor();
  EXPECT_EQ(Processors(), std::vector<int>{pair_[1]});
  const Whereabouts where = WhereAWorkerStarts(0);
  EXPECT_EQ(where.processor, pair_[1]);
  EXPECT_EQ(where.allowed, std::vector<int>{pair_[1]});
  EndOwnProcessorHold();
  EXPECT_EQ(Processors(), std::vector<int>{pair_[1]});
}

}  // namespace
