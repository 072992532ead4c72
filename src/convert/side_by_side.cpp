#include "convert/side_by_side.h"

#include "console/screen.h"
#include "convert/cell_faults.h"
#include "convert/workers.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/run_fault.h"
#include "wk1/cells.h"
#include "wk1/prologue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// Notes a worksheet keeps until the run's thread takes them; its worker
// waits for room beyond that.
constexpr int kJobNotes = 512;

// How long the run's thread waits for a worksheet before it looks at the
// signals and the keys again.
constexpr auto kWaitForWorksheet = std::chrono::milliseconds(kKeyLookMilliseconds);

// Thrown on a worker to stop the work on its worksheet: a fault it met, or
// the end of the pass. Caught by the worker itself.
struct WorksheetStopped {};

enum class JobState {
  kMade,     // made, not yet handed to the workers
  kQueued,   // handed over, waiting for a worker
  kRunning,  // a worker converts it
  kDone      // its worker is done with it
};

struct JobPass;

// One worksheet of the run and what its conversion met.
struct WorksheetJob {
  JobPass* pass = nullptr;
  std::int64_t part = 0;         // the worksheet, counting from 1
  std::int64_t firstLine = 0;    // its first line, counting the lines of the input from 0
  std::int64_t lineCount = 0;    // the lines it takes
  std::int64_t startOffset = 0;  // the byte of the input its first line begins at
  Wk1Output* out = nullptr;      // the run's first worksheet, or one of its own
  TextFile file;                 // its reading of the input
  LineBlock* block = nullptr;
  std::atomic<bool> cancelled{false};

  // Guarded by the pass's lock.
  JobState state = JobState::kMade;
  PassNote notes[kJobNotes];
  int noteStart = 0;
  int noteCount = 0;
  std::int64_t linesDone = 0;   // lines written out
  bool writeFailed = false;     // a transfer failed
  bool noMemory = false;        // the standard library found no memory
  std::int64_t endOffset = -1;  // the byte after its last line, once done
  std::int64_t linesRead = 0;   // lines it converted: fewer than lineCount when the input ended first
  bool empty = false;           // a further worksheet whose first line the input no longer has
};

struct JobPass {
  const SideBySideRun* run = nullptr;
  std::mutex lock;
  std::condition_variable queue;     // a worksheet handed over, or the end of the pass
  std::condition_variable progress;  // a note kept or taken, or a worksheet done
  std::vector<WorksheetJob*> jobs;   // by worksheet, from 0; null until made
  std::vector<std::int64_t> order;   // the worksheets handed over, in the order the workers take them
  std::size_t nextToRun = 0;
  bool ending = false;
  int workerCount = 0;
  WorkerThread workers[kMaxSideBySide];
  int openError = 0;  // the system's reason a worksheet's file could not be opened
};

bool Stopping(const WorksheetJob& job) {
  return job.cancelled.load(std::memory_order_relaxed);
}

// A worksheet's transfer failed on its worker: noted, and its work stops.
void StopOnTransferFault(Wk1Output& out) {
  auto* job = static_cast<WorksheetJob*>(out.owner);
  {
    std::lock_guard<std::mutex> hold(job->pass->lock);
    job->writeFailed = true;
  }
  throw WorksheetStopped{};
}

// A note of a block written on a worker, kept for the run's thread.
void KeepNote(void* owner, const PassNote& note) {
  auto* job = static_cast<WorksheetJob*>(owner);
  JobPass& pass = *job->pass;
  std::unique_lock<std::mutex> hold(pass.lock);
  pass.progress.wait(hold, [&] { return job->noteCount < kJobNotes || Stopping(*job); });
  if (Stopping(*job)) throw WorksheetStopped{};
  job->notes[(job->noteStart + job->noteCount) % kJobNotes] = note;
  ++job->noteCount;
  pass.progress.notify_all();
}

// Converts a worksheet on a worker: its prologue (the first worksheet's is
// written), its lines block by block, and its end record. The run's thread
// closes the file once it has shown the worksheet.
void ConvertWorksheet(WorksheetJob& job) {
  const SideBySideRun& run = *job.pass->run;
  const FileTotals& totals = *run.totals;
  LinePosition at;
  at.lines = job.firstLine;
  at.row = run.firstRow;
  const std::int64_t last = job.firstLine + job.lineCount;
  LineBlock& block = *job.block;
  // Each line is converted as it is read.
  bool more = FillBlock(block, job.file, run.shape, totals, last, run.firstRow, at, false, run.plan);
  // A further worksheet is begun only for a line of its own, as one after
  // the other would begin it.
  if (job.part > 1 && block.lineCount == 0 && block.fault == 0) {
    std::lock_guard<std::mutex> hold(job.pass->lock);
    job.empty = true;
    return;
  }
  if (job.part > 1) run.parts->start(*job.out, run.fields, totals, job.part);
  for (bool first = true; first || more; first = false) {
    if (Stopping(job)) throw WorksheetStopped{};
    if (!first) more = FillBlock(block, job.file, run.shape, totals, last, run.firstRow, at, false, run.plan);
    if (block.lineCount == 0 && block.fault == 0) break;
    if (!WriteBlockAway(*job.out, block, KeepNote, &job)) return;
    // The run's thread takes the count when it next looks (at least every
    // key-look interval), so that no block wakes it.
    std::lock_guard<std::mutex> hold(job.pass->lock);
    job.linesDone = at.lines - job.firstLine;
  }
  WriteEof(*job.out);
  std::lock_guard<std::mutex> hold(job.pass->lock);
  job.endOffset = TextFilePosition(job.file);
  job.linesRead = at.lines - job.firstLine;
}

void RunWorksheet(WorksheetJob& job) {
  try {
    try {
      ConvertWorksheet(job);
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> hold(job.pass->lock);
      job.noMemory = true;
    }
  } catch (const WorksheetStopped&) {
    // What stopped it is noted, or the pass is ending.
  }
}

// A worker: converts the worksheets handed over, in turn, until the pass
// ends.
void ConvertWorksheets(void* argument) {
  JobPass& pass = *static_cast<JobPass*>(argument);
  {
    std::unique_lock<std::mutex> hold(pass.lock);
    for (;;) {
      pass.queue.wait(hold, [&] { return pass.ending || pass.nextToRun < pass.order.size(); });
      if (pass.ending) break;
      WorksheetJob& job = *pass.jobs[static_cast<std::size_t>(pass.order[pass.nextToRun++])];
      job.state = JobState::kRunning;
      hold.unlock();
      RunWorksheet(job);
      hold.lock();
      job.state = JobState::kDone;
      pass.progress.notify_all();
    }
  }
  ReleaseKeptMemory();
}

// Frees what a worksheet holds. Its file, when it is the worksheet's own
// and still open, is removed (a termination signal meanwhile removes it as
// well: it stays named for that).
void FreeJob(WorksheetJob* job) {
  if (!job) return;
  CloseTextFile(job->file);
  if (job->out && job->out != job->pass->run->first) {
    if (job->out->open) DiscardStagedFile(job->out->file);
    job->out->~Wk1Output();
    ReleaseMemory(job->out);
  }
  FreeBlock(job->block);
  job->~WorksheetJob();
  ReleaseMemory(job);
}

// Ends the workers and frees every worksheet still held, removing those
// not finished.
void ClosePass(JobPass* pass) {
  {
    std::lock_guard<std::mutex> hold(pass->lock);
    pass->ending = true;
    for (WorksheetJob* job : pass->jobs) {
      if (job) job->cancelled = true;
    }
  }
  pass->queue.notify_all();
  pass->progress.notify_all();
  for (int i = 0; i < pass->workerCount; ++i) JoinWorkerThread(pass->workers[i]);
  Wk1Output& first = *pass->run->first;
  first.onFault = nullptr;
  first.owner = nullptr;
  for (WorksheetJob*& job : pass->jobs) {
    FreeJob(job);
    job = nullptr;
  }
  pass->~JobPass();
  ReleaseMemory(pass);
}

struct PassClose {
  void operator()(JobPass* pass) const { ClosePass(pass); }
};
using HeldPass = std::unique_ptr<JobPass, PassClose>;

// What made a worksheet impossible to hand over, acted on in its place.
enum class MakeFault {
  kNone,
  kNoMemory,
  kCannotOpen
};

// Makes worksheet `part` (from 1), reading from `startOffset`, and opens
// its file (the first worksheet is the run's, open already).
MakeFault MakeJob(JobPass& pass, std::int64_t part, std::int64_t startOffset) {
  const SideBySideRun& run = *pass.run;
  // The job and its worksheet are made without clearing their buffers (the
  // reading's and the worksheet's, about 130 KB, for every worksheet): each
  // is filled before it is read, and what the readers in words read past a
  // line means nothing to them.
  void* memory = AllocateMemory(sizeof(WorksheetJob));
  if (!memory) return MakeFault::kNoMemory;
  auto* job = new (memory) WorksheetJob;
  pass.jobs[static_cast<std::size_t>(part - 1)] = job;
  job->pass = &pass;
  job->part = part;
  job->firstLine = (part - 1) * LinesPerWorksheet();
  job->lineCount = std::min<std::int64_t>(run.totals->rowCount - job->firstLine, LinesPerWorksheet());
  job->startOffset = startOffset;
  job->block = MakeBlock(run.shape);
  if (!job->block) return MakeFault::kNoMemory;
  if (part == 1) {
    job->out = run.first;
  } else {
    void* out = AllocateMemory(sizeof(Wk1Output));
    if (!out) return MakeFault::kNoMemory;
    job->out = new (out) Wk1Output;
    if (!run.parts->open(*job->out, part)) {
      pass.openError = job->out->file.file.error;
      return MakeFault::kCannotOpen;
    }
  }
  job->out->onFault = StopOnTransferFault;
  job->out->owner = job;
  // Without a descriptor of its own the reading fails at once, which the
  // worksheet meets as a failed read in its place.
  OpenTextFileAt(job->file, *run.input, startOffset);
  return MakeFault::kNone;
}

// Hands a made worksheet to the workers.
void QueueJob(JobPass& pass, WorksheetJob& job) {
  {
    std::lock_guard<std::mutex> hold(pass.lock);
    job.state = JobState::kQueued;
    pass.order.push_back(job.part - 1);
  }
  pass.queue.notify_one();
}

// Waits until every worksheet after `part` is left alone by the workers:
// those running stop where they are.
void StopLaterJobs(JobPass& pass, std::int64_t part) {
  std::unique_lock<std::mutex> hold(pass.lock);
  for (std::size_t i = static_cast<std::size_t>(part); i < pass.jobs.size(); ++i) {
    if (pass.jobs[i]) pass.jobs[i]->cancelled = true;
  }
  pass.progress.notify_all();
  // Those not yet taken are taken off the queue.
  pass.order.resize(std::min(pass.order.size(), pass.nextToRun));
  for (std::size_t i = static_cast<std::size_t>(part); i < pass.jobs.size(); ++i) {
    WorksheetJob* job = pass.jobs[i];
    if (!job) continue;
    pass.progress.wait(hold, [&] { return job->state != JobState::kRunning; });
  }
}

// Starts a worksheet over from `startOffset`: its file emptied, its reading
// of the input from there. When the file cannot be emptied, that is a
// failed transfer, acted on in its place.
void RestartJob(WorksheetJob& job, std::int64_t startOffset) {
  const SideBySideRun& run = *job.pass->run;
  Wk1Output& out = *job.out;
  CloseTextFile(job.file);
  {
    std::lock_guard<std::mutex> hold(job.pass->lock);
    job.cancelled = false;
    job.state = JobState::kMade;
    job.noteStart = job.noteCount = 0;
    job.linesDone = job.linesRead = 0;
    job.noMemory = job.empty = false;
    job.endOffset = -1;
  }
  job.startOffset = startOffset;
  out.used = 0;
  out.failed = false;
  out.unmappedCharacters = 0;
  job.writeFailed = !EmptyStagedFile(out.file);
  OpenTextFileAt(job.file, *run.input, startOffset);
}

// Shows a worksheet as its worker converts it, acting on its notes in their
// order, until it is done; then acts on what ended it, and closes its file.
// False for a worksheet found empty: nothing of it is kept.
bool ShowJob(JobPass& pass, WorksheetJob& job) {
  const SideBySideRun& run = *pass.run;
  PassNote taken[kJobNotes];
  std::int64_t shownLines = 0;
  for (;;) {
    int count = 0;
    std::int64_t linesDone = 0;
    bool done = false;
    {
      std::unique_lock<std::mutex> hold(pass.lock);
      pass.progress.wait_for(hold, kWaitForWorksheet,
                             [&] { return job.noteCount > 0 || job.state == JobState::kDone; });
      for (; job.noteCount > 0; --job.noteCount, ++count) {
        taken[count] = job.notes[job.noteStart];
        job.noteStart = (job.noteStart + 1) % kJobNotes;
      }
      linesDone = job.linesDone;
      done = job.state == JobState::kDone;
      if (count > 0) pass.progress.notify_all();
    }
    for (int i = 0; i < count; ++i) ActOnPassNote(taken[i], *run.inputName);
    if (options.verbose && linesDone != shownLines) ShowCurrentRow(job.firstLine + linesDone);
    shownLines = linesDone;
    // Looked at for every worksheet, also one its worker has done already.
    PollBreak();
    if (options.verbose && KeyLookDue() && KeyWaiting()) PauseRun("Running");
    if (done && count == 0) break;
  }
  if (job.noMemory) EndRunForCellMemory();
  if (job.empty) return false;
  // From here on a failed transfer is the run's own.
  job.out->onFault = nullptr;
  job.out->owner = nullptr;
  if (job.writeFailed) FailOutput(*job.out);
  FinishOutput(*job.out);
  return true;
}

}  // namespace

bool ConvertSideBySide(const SideBySideRun& run, int workers) {
  const std::int64_t worksheets = WorksheetCount(run.totals->rowCount);
  if (static_cast<std::int64_t>(run.worksheetStarts->size()) < worksheets - 1) return false;
  void* memory = AllocateMemory(sizeof(JobPass));
  if (!memory) FailPassMemory();
  HeldPass pass(new (memory) JobPass());
  pass->run = &run;
  pass->jobs.assign(static_cast<std::size_t>(worksheets), nullptr);
  for (int i = 0; i < std::min(workers, kMaxSideBySide); ++i) {
    if (!StartWorkerThread(pass->workers[i], ConvertWorksheets, pass.get())) break;
    ++pass->workerCount;
  }
  if (pass->workerCount == 0) return false;

  // Worksheets are handed over ahead of the one shown, one more than there
  // are workers; once the input is found to have changed since the scan (a
  // worksheet does not end where the next one was to begin), each is
  // handed over only after the one before it, from where it ended.
  const std::int64_t ahead = pass->workerCount + 1;
  bool chained = false;
  std::int64_t made = 0;
  MakeFault fault = MakeFault::kNone;
  const auto startOf = [&](std::int64_t part) {
    return part == 1 ? 0 : (*run.worksheetStarts)[static_cast<std::size_t>(part - 2)];
  };
  for (std::int64_t part = 1; part <= worksheets; ++part) {
    while (!chained && fault == MakeFault::kNone && made < worksheets && made < part + ahead) {
      fault = MakeJob(*pass, made + 1, startOf(made + 1));
      if (fault == MakeFault::kNone) QueueJob(*pass, *pass->jobs[static_cast<std::size_t>(made)]);
      ++made;
    }
    if (part == made && fault == MakeFault::kNoMemory) FailPassMemory();
    if (part == made && fault == MakeFault::kCannotOpen) run.parts->refuse(part, pass->openError);
    WorksheetJob* job = pass->jobs[static_cast<std::size_t>(part - 1)];
    bool queued = false;
    {
      std::lock_guard<std::mutex> hold(pass->lock);
      queued = job->state != JobState::kMade;
    }
    if (!queued) {
      if (job->writeFailed) FailOutput(*job->out);
      QueueJob(*pass, *job);
    }
    if (!ShowJob(*pass, *job)) break;

    // The worksheet is complete: its last row shown, its file waiting with
    // the first to be put in place.
    if (options.verbose) DrawScreen();
    if (part > 1) {
      run.first->unmappedCharacters += job->out->unmappedCharacters;
      for (StagedFile& finished : job->out->finished) run.first->finished.push_back(std::move(finished));
      job->out->finished.clear();
    }
    run.parts->finished(part);
    if (part == worksheets) break;
    if (job->linesRead < job->lineCount) break;  // the input ended before its lines: no worksheet follows
    const std::int64_t endOffset = job->endOffset;
    FreeJob(job);
    pass->jobs[static_cast<std::size_t>(part - 1)] = nullptr;
    WorksheetJob* next = pass->jobs[static_cast<std::size_t>(part)];
    if (!chained && next && next->startOffset != endOffset) {
      chained = true;
      StopLaterJobs(*pass, part);
    }
    if (chained) {
      // The next one from where this one ended, made now when it was not.
      if (next) {
        RestartJob(*next, endOffset);
      } else if (fault == MakeFault::kNone) {
        fault = MakeJob(*pass, part + 1, endOffset);
        made = part + 1;
      }
    }
  }
  return true;
}
