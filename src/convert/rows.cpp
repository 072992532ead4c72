#include "convert/rows.h"

#include "console/screen.h"
#include "convert/blocks.h"
#include "convert/cell_faults.h"
#include "convert/fields.h"
#include "convert/invalid_fields.h"
#include "convert/sheets.h"
#include "convert/side_by_side.h"
#include "convert/workers.h"
#include "csv/rows.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"
#include "run/utf8.h"
#include "wk1/cells.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

namespace {

TextFile inputFile;
FieldPlan plan;

// The characters written as ?, with messages on: one message at the end of
// the pass.
void ReportUnmappedCharacters(std::int64_t count) {
  if (count == 0) return;
  WriteMessage("\n" + std::to_string(count) +
               (count == 1 ? " character had no WK1 form and was written as ?"
                           : " characters had no WK1 form and were written as ?"));
}

// ---- Blocks of lines on worker threads ----
//
// Every run converts its lines in blocks (convert/blocks.h): a block is
// converted into a cell buffer of its own (on a worker thread when there
// are workers, else here), and this thread writes the converted blocks out
// in their order, through the worksheet's buffer and its transfers exactly
// as one line at a time would, acting on their notes there. With workers,
// the lines of the first worksheet that the scan marked are read into each
// block by the thread that converts it, from the mark of its first line;
// the lines after them are read into the blocks by this thread. A block
// read by the thread that converts it has each line converted as it is
// read, where it lies in the reading's buffer when it can. Every
// other fault of the pass (a line too long, a failed read or transfer, a
// break) is met by this thread, in the order of the lines.

constexpr int kBlocksPerWorker = 4;

struct BlockPool {
  std::mutex lock;
  std::condition_variable queued;    // a block handed over, or the end of the pass
  std::condition_variable finished;  // a block converted
  long handedOver = 0;               // blocks handed over to the workers so far
  long nextToConvert = 0;            // the next of them a worker takes
  bool ending = false;
  int blockCount = 0;
  BlockShape shape;
  LineBlock* blocks[kMaxWorkers * kBlocksPerWorker] = {};
  int workerCount = 0;
  WorkerThread workers[kMaxWorkers];
  // The blocks read where they are converted: the lines each holds (0 when
  // no block is read so), the line after the last of them, where the rows
  // start, and a reading of the input for each worker (by the order they
  // start in) and, the last, for this thread.
  std::int64_t markedLines = 0;
  std::int64_t markedEnd = 0;
  const std::vector<std::int64_t>* lineStarts = nullptr;  // the scan's marks
  std::int64_t firstRow = 0;
  const FileTotals* totals = nullptr;
  int readersTaken = 0;
  TextFile* readers[kMaxWorkers + 1] = {};
};

// Reads a block's lines from its mark through `reader`, when they are to be
// read there (the pool then has a reader for every thread), converting each
// as it is read; else converts the lines read into it. On this thread a
// poll for signals comes before each line.
void ReadAndConvert(BlockPool& pool, LineBlock& block, TextFile* reader, bool polls) {
  if (block.readFrom < 0) {
    ConvertBlock(block, plan, pool.shape);
    return;
  }
  LinePosition at;
  at.lines = at.worksheetLines = block.firstLine - 1;
  at.row = pool.firstRow + at.lines;
  const std::int64_t last = std::min(at.lines + pool.markedLines, pool.markedEnd);
  // A reading of a file, which goes to any place of it.
  SeekTextFile(*reader, block.readFrom);
  FillBlock(block, *reader, pool.shape, *pool.totals, last, pool.firstRow, at, polls, &plan);
  block.readTo = TextFilePosition(*reader);
}

// A worker: takes the blocks handed over, in turn, until the pass ends.
void ConvertBlocks(void* argument) {
  BlockPool& pool = *static_cast<BlockPool*>(argument);
  std::unique_lock<std::mutex> hold(pool.lock);
  TextFile* reader = pool.readers[pool.readersTaken++];
  for (;;) {
    pool.queued.wait(hold, [&] { return pool.ending || pool.nextToConvert < pool.handedOver; });
    if (pool.nextToConvert >= pool.handedOver) break;
    LineBlock& block = *pool.blocks[pool.nextToConvert++ % pool.blockCount];
    hold.unlock();
    ReadAndConvert(pool, block, reader, false);
    hold.lock();
    block.converted = true;
    pool.finished.notify_all();
  }
  hold.unlock();
  ReleaseKeptMemory();
}

// Ends the workers and gives back the pool's memory.
void ClosePool(BlockPool* pool) {
  {
    std::lock_guard<std::mutex> hold(pool->lock);
    pool->ending = true;
  }
  pool->queued.notify_all();
  for (int i = 0; i < pool->workerCount; ++i) JoinWorkerThread(pool->workers[i]);
  EndOwnProcessorHold();
  for (int i = 0; i < pool->blockCount; ++i) FreeBlock(pool->blocks[i]);
  for (TextFile* reader : pool->readers) {
    if (!reader) continue;
    CloseTextFile(*reader);
    reader->~TextFile();
    ReleaseMemory(reader);
  }
  pool->~BlockPool();
  ReleaseMemory(pool);
}

// The pool of a pass, closed however the pass ends: the workers joined
// before anything else of the run is undone.
struct PoolClose {
  void operator()(BlockPool* pool) const { ClosePool(pool); }
};
using HeldPool = std::unique_ptr<BlockPool, PoolClose>;

// The lines of the first worksheet that blocks read from the scan's marks
// take: whole marked stretches of lines, as many as a block holds, each
// block but the first beginning at a mark. None without workers, whose
// reading on this thread is the faster, or when the input cannot be read
// a second time.
void PlanMarkedBlocks(BlockPool& pool, const FileTotals& totals, const std::vector<std::int64_t>& lineStarts,
                      int workers) {
  const std::int64_t lines = pool.shape.lines / kMarkedLines * kMarkedLines;
  if (workers == 0 || lines == 0) return;
  const std::int64_t marksPerBlock = lines / kMarkedLines;
  const auto startable = static_cast<std::int64_t>(lineStarts.size()) / marksPerBlock + 1;
  const std::int64_t inScope = std::min(totals.rowCount, LinesPerWorksheet());
  const std::int64_t end = std::min(inScope, startable * lines);
  if (end <= 0) return;
  for (int i = 0; i <= workers; ++i) {
    const int reader = i < workers ? i : kMaxWorkers;
    void* memory = AllocateMemory(sizeof(TextFile));
    if (!memory) FailPassMemory();
    pool.readers[reader] = new (memory) TextFile();
    if (!OpenTextFileAt(*pool.readers[reader], inputFile, 0)) return;
  }
  pool.markedLines = lines;
  pool.markedEnd = end;
  pool.lineStarts = &lineStarts;
  pool.totals = &totals;
}

// Sets up the blocks and starts up to `workers` workers; without workers,
// or when none could be started, this thread converts every block, and a
// single block is enough.
HeldPool OpenPool(const SheetOutput& out, const FileTotals& totals, int workers, std::int64_t firstRow,
                  const std::vector<std::int64_t>* lineStarts) {
  void* memory = AllocateMemory(sizeof(BlockPool));
  if (!memory) FailPassMemory();
  HeldPool pool(new (memory) BlockPool());
  pool->shape = ShapeBlocks(out, plan, totals);
  pool->firstRow = firstRow;
  pool->blockCount = workers > 0 ? workers * kBlocksPerWorker : 1;
  for (int i = 0; i < pool->blockCount; ++i) {
    pool->blocks[i] = MakeBlock(pool->shape);
    if (!pool->blocks[i]) FailPassMemory();
  }
  if (lineStarts) PlanMarkedBlocks(*pool, totals, *lineStarts, workers);
  // This thread and its workers hand blocks to each other all through the
  // pass. When they take every processor, each keeps to processors of its
  // own (on two, a worker woken here shared this thread's processor for
  // most of the pass, 0.93 of the time); with one to spare the system
  // places them well enough (1.01 to 1.05 held).
  if (workers > 0 && AvailableProcessors() <= workers + 1) HoldOwnProcessor();
  for (int i = 0; i < workers; ++i) {
    if (!StartWorkerThread(pool->workers[i], ConvertBlocks, pool.get(), i)) break;
    ++pool->workerCount;
  }
  if (pool->workerCount == 0) pool->markedLines = 0;
  return pool;
}

// Waits until the block is converted; meanwhile this thread reads and
// converts the blocks that no worker has taken yet.
void AwaitBlock(BlockPool& pool, const LineBlock& block) {
  std::unique_lock<std::mutex> hold(pool.lock);
  while (!block.converted) {
    if (pool.nextToConvert < pool.handedOver) {
      LineBlock& next = *pool.blocks[pool.nextToConvert++ % pool.blockCount];
      hold.unlock();
      ReadAndConvert(pool, next, pool.readers[kMaxWorkers], true);
      hold.lock();
      next.converted = true;
    } else {
      pool.finished.wait(hold);
    }
  }
}

void HandOver(BlockPool& pool, long& handedOver) {
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.handedOver = ++handedOver;
  }
  pool.queued.notify_one();
}

// Converts the marked lines in blocks read where they are converted, and
// writes them in their order. Each block is checked to begin where the
// one before it ended: when it does not (the input changed since the
// scan), it and the blocks after it are left, and the reading on this
// thread goes on from there; a block cut short by an input that ended
// early is followed by none that passes the check. True when lines remain
// for that reading, with `at` and the input where they begin; false when
// the pass is done.
bool ConvertMarkedBlocks(SheetOutput& out, BlockPool& pool, const std::string& inputName, LinePosition& at) {
  const std::vector<std::int64_t>& lineStarts = *pool.lineStarts;
  const std::int64_t marksPerBlock = pool.markedLines / kMarkedLines;
  const long blocks = static_cast<long>((pool.markedEnd + pool.markedLines - 1) / pool.markedLines);
  std::int64_t writtenTo = TextFilePosition(inputFile);  // the byte after the lines written
  long handedOver = 0;
  long written = 0;
  for (; written < blocks; ++written) {
    while (handedOver < blocks && handedOver < written + pool.blockCount) {
      LineBlock& block = *pool.blocks[handedOver % pool.blockCount];
      block.firstLine = handedOver * pool.markedLines + 1;
      block.readFrom =
          handedOver == 0 ? writtenTo : lineStarts[static_cast<std::size_t>(handedOver * marksPerBlock - 1)];
      block.converted = false;
      HandOver(pool, handedOver);
    }
    LineBlock& block = *pool.blocks[written % pool.blockCount];
    AwaitBlock(pool, block);
    if (block.readFrom != writtenTo) break;
    PollBreak();
    WriteBlock(out, block);
    if (block.fault != 0) FailLine(block.fault, inputName, block.firstLine + block.lineCount, block.faultError);
    at.lines += block.lineCount;
    writtenTo = block.readTo;
  }
  // The blocks still out are converted before their places are taken again.
  for (long i = written; i < handedOver; ++i) AwaitBlock(pool, *pool.blocks[i % pool.blockCount]);
  at.worksheetLines = at.lines;
  at.row = pool.firstRow + at.lines;
  if (at.lines >= pool.totals->rowCount) return false;
  // The input is a file, since it could be read a second time.
  SeekTextFile(inputFile, writtenTo);
  return true;
}

// Converts the lines through the pool, `firstRow` being the row of the
// first line of every worksheet; `next` opens each further worksheet.
void ConvertInBlocks(SheetOutput& out, BlockPool& pool, const FieldSpec* fields, const FileTotals& totals,
                     std::int64_t firstRow, NextWorksheet next, const std::string& inputName) {
  LinePosition at;
  at.row = firstRow;
  if (pool.markedLines > 0 && !ConvertMarkedBlocks(out, pool, inputName, at)) return;
  long filled = pool.handedOver;
  long written = filled;
  bool ended = false;
  // Without workers each line is converted here as it is read.
  const FieldPlan* convertsHere = pool.workerCount == 0 ? &plan : nullptr;
  for (;;) {
    // Read ahead into every block that is free. A block ends before the
    // first line of a further worksheet, and before a line whose cells its
    // buffer could not hold.
    while (!ended && filled < written + pool.blockCount) {
      LineBlock& block = *pool.blocks[filled % pool.blockCount];
      block.readFrom = -1;
      block.converted = false;
      if (!FillBlock(block, inputFile, pool.shape, totals, totals.rowCount, firstRow, at, true, convertsHere)) {
        ended = true;
      }
      if (block.lineCount == 0 && block.fault == 0) break;
      if (convertsHere) {
        block.converted = true;
        ++filled;
      } else {
        HandOver(pool, filled);
      }
    }
    if (written == filled) return;
    // Write out the oldest block once it is converted.
    LineBlock& block = *pool.blocks[written % pool.blockCount];
    AwaitBlock(pool, block);
    if (block.opensWorksheet) {
      // The worksheet before ends with its last row shown.
      if (options.verbose) DrawScreen();
      next(out, fields, totals);
    }
    WriteBlock(out, block);
    if (block.fault != 0) FailLine(block.fault, inputName, block.firstLine + block.lineCount, block.faultError);
    ++written;
  }
}

// The input, closed however the pass ends.
struct InputClose {
  ~InputClose() { CloseTextFile(inputFile); }
};

}  // namespace

// Compiled on its own: inlined into the driver's run, which calls it once,
// the conversion loop came out about a quarter slower.
[[gnu::noinline]] void ConvertRows(const std::string& inputName, SheetOutput& out, const FieldSpec* fields,
                                   const FileTotals& totals, std::uint16_t titles, NextWorksheet next,
                                   const WorksheetParts* parts, const InputMarks* marks) {
  if (options.verbose) ShowStatusWord("Running");
  InputClose closesInput;
  if (!OpenRunInput(inputFile, inputName)) {
    FailPass("\nCan't open file ", WithReason(inputName, inputFile.error), "Error - File", kExitFileFault);
  }

  PlanFields(plan, fields, totals);
  ForgetInvalidFields();
  const std::int64_t firstRow = titles ? 1 : 0;
  const int sideBySide = parts && marks ? SideBySideWorksheets(totals) : 0;
  bool converted = false;
  if (sideBySide > 0) {
    const SideBySideRun run{&inputName, &inputFile, out.wk1, &plan, ShapeBlocks(out, plan, totals),
                            fields, &totals, firstRow, parts, &marks->worksheetStarts};
    converted = ConvertSideBySide(run, sideBySide);
  }
  if (!converted) {
    const std::vector<std::int64_t>* lineStarts = marks ? &marks->lineStarts : nullptr;
    HeldPool pool = OpenPool(out, totals, ConversionWorkers(totals), firstRow, lineStarts);
    ConvertInBlocks(out, *pool, fields, totals, firstRow, next, inputName);
  }

  if (options.verbose) {
    ReportUnmappedCharacters(out.wk1->unmappedCharacters);
    ShowStatusWord("Done");
  }
}
