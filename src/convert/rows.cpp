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
// Every run converts its lines in blocks (convert/blocks.h): this thread
// reads the lines into a block, the block is converted into a cell buffer
// of its own (on a worker thread when there are workers, else here), and
// this thread writes the converted blocks out in their order, through the
// worksheet's buffer and its transfers exactly as one line at a time would,
// acting on their notes there. Every other fault of the pass (a line too
// long, a failed read or transfer, a break) is met by this thread, in the
// order of the lines.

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
};

// A worker: takes the blocks handed over, in turn, until the pass ends.
void ConvertBlocks(void* argument) {
  BlockPool& pool = *static_cast<BlockPool*>(argument);
  std::unique_lock<std::mutex> hold(pool.lock);
  for (;;) {
    pool.queued.wait(hold, [&] { return pool.ending || pool.nextToConvert < pool.handedOver; });
    if (pool.nextToConvert >= pool.handedOver) break;
    LineBlock& block = *pool.blocks[pool.nextToConvert++ % pool.blockCount];
    hold.unlock();
    ConvertBlock(block, plan, pool.shape);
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
  for (int i = 0; i < pool->blockCount; ++i) FreeBlock(pool->blocks[i]);
  pool->~BlockPool();
  ReleaseMemory(pool);
}

// The pool of a pass, closed however the pass ends: the workers joined
// before anything else of the run is undone.
struct PoolClose {
  void operator()(BlockPool* pool) const { ClosePool(pool); }
};
using HeldPool = std::unique_ptr<BlockPool, PoolClose>;

// Sets up the blocks and starts up to `workers` workers; without workers,
// or when none could be started, this thread converts every block, and a
// single block is enough.
HeldPool OpenPool(const SheetOutput& out, const FileTotals& totals, int workers) {
  void* memory = AllocateMemory(sizeof(BlockPool));
  if (!memory) FailPassMemory();
  HeldPool pool(new (memory) BlockPool());
  pool->shape = ShapeBlocks(out, plan, totals);
  pool->blockCount = workers > 0 ? workers * kBlocksPerWorker : 1;
  for (int i = 0; i < pool->blockCount; ++i) {
    pool->blocks[i] = MakeBlock(pool->shape);
    if (!pool->blocks[i]) FailPassMemory();
  }
  for (int i = 0; i < workers; ++i) {
    if (!StartWorkerThread(pool->workers[i], ConvertBlocks, pool.get())) break;
    ++pool->workerCount;
  }
  return pool;
}

// Converts the lines through the pool, `firstRow` being the row of the
// first line of every worksheet; `next` opens each further worksheet.
void ConvertInBlocks(SheetOutput& out, BlockPool& pool, const FieldSpec* fields,
                     const FileTotals& totals, std::int64_t firstRow, NextWorksheet next,
                     const std::string& inputName) {
  LinePosition at;
  at.row = firstRow;
  long filled = 0;
  long written = 0;
  bool ended = false;
  for (;;) {
    // Read ahead into every block that is free. A block ends before the
    // first line of a further worksheet, and before a line whose cells its
    // buffer could not hold.
    while (!ended && filled < written + pool.blockCount) {
      LineBlock& block = *pool.blocks[filled % pool.blockCount];
      if (!FillBlock(block, inputFile, pool.shape, totals, totals.rowCount, firstRow, at, true)) ended = true;
      if (block.lineCount == 0 && block.fault == 0) break;
      {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.handedOver = ++filled;
      }
      pool.queued.notify_one();
    }
    if (written == filled) return;
    // Write out the oldest block once it is converted. Until then this
    // thread converts the blocks that no worker has taken yet.
    LineBlock& block = *pool.blocks[written % pool.blockCount];
    {
      std::unique_lock<std::mutex> hold(pool.lock);
      while (!block.converted) {
        if (pool.nextToConvert < pool.handedOver) {
          LineBlock& next = *pool.blocks[pool.nextToConvert++ % pool.blockCount];
          hold.unlock();
          ConvertBlock(next, plan, pool.shape);
          hold.lock();
          next.converted = true;
        } else {
          pool.finished.wait(hold);
        }
      }
    }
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
                                   const WorksheetParts* parts, const std::vector<std::int64_t>* worksheetStarts) {
  if (options.verbose) ShowStatusWord("Running");
  InputClose closesInput;
  if (!OpenRunInput(inputFile, inputName)) {
    FailPass("\nCan't open file ", WithReason(inputName, inputFile.error), "Error - File", kExitFileFault);
  }

  PlanFields(plan, fields, totals);
  ForgetInvalidFields();
  const std::int64_t firstRow = titles ? 1 : 0;
  const int sideBySide = parts && worksheetStarts ? SideBySideWorksheets(totals) : 0;
  bool converted = false;
  if (sideBySide > 0) {
    const SideBySideRun run{&inputName, &inputFile, out.wk1, &plan, ShapeBlocks(out, plan, totals),
                            fields, &totals, firstRow, parts, worksheetStarts};
    converted = ConvertSideBySide(run, sideBySide);
  }
  if (!converted) {
    HeldPool pool = OpenPool(out, totals, ConversionWorkers(totals));
    ConvertInBlocks(out, *pool, fields, totals, firstRow, next, inputName);
  }

  if (options.verbose) {
    ReportUnmappedCharacters(out.wk1->unmappedCharacters);
    ShowStatusWord("Done");
  }
}
