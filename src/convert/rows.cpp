#include "convert/rows.h"

#include "console/screen.h"
#include "convert/cell_faults.h"
#include "convert/fields.h"
#include "convert/invalid_fields.h"
#include "convert/sheets.h"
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

// Ends the pass on one of its own failures: message, status word,
// errorlevel.
[[noreturn]] void FailConversion(std::string_view message, std::string_view detail,
                                 std::string_view status, int errorlevel) {
  if (options.verbose) {
    WriteMessage(message);
    WriteMessage(detail);
    ShowStatusWord(status, kStatusFailureColumn);
  }
  EndRun(errorlevel);
}

// What ReadLine gives in place of a length.
constexpr long kEndOfInput = -1;
constexpr long kReadFailed = -2;

// Reads the next line into `line`, which has room for `limit` + 1
// characters. Its length; kEndOfInput at the end of the input, kReadFailed
// when a read fails (which is no end of the file: the line it cut short is
// not converted). A line longer than the record is its length too, which
// the caller refuses.
long ReadLine(char* line, std::size_t limit) {
  PollBreak();
  std::size_t read = ReadTextLine(inputFile, line, limit);
  if (inputFile.failed) return kReadFailed;
  if (read == 0) return kEndOfInput;
  if (line[read - 1] == '\n') line[--read] = '\0';
  // The line ends at its first NUL character, if it holds one.
  const void* nul = std::memchr(line, '\0', read);
  return static_cast<long>(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line) : read);
}

// True when the line of `length` bytes is longer than the record: counted
// in characters when the input is read as UTF-8. A line read that long for
// the record's most bytes and still without its end has more characters.
bool IsTooLong(const char* line, long length, const FileTotals& totals) {
  if (!options.utf8Input) return length > totals.recordLength;
  return CountUtf8Characters(std::string_view(line, static_cast<std::size_t>(length))) >
         static_cast<std::size_t>(totals.recordLength);
}

// The characters written as ?, with messages on: one message at the end of
// the pass.
void ReportUnmappedCharacters(std::int64_t count) {
  if (count == 0) return;
  WriteMessage("\n" + std::to_string(count) +
               (count == 1 ? " character had no WK1 form and was written as ?"
                           : " characters had no WK1 form and were written as ?"));
}

// Ends the pass on a line that ReadLine gave as a fault: a read that failed,
// or line `lineNumber` (from 1) longer than the record.
[[noreturn]] void FailLine(long length, const std::string& inputName, std::int64_t lineNumber) {
  if (length == kReadFailed) {
    FailConversion("\nError reading input file ", WithReason(inputName, inputFile.error), "Error - File",
                   kExitFileFault);
  }
  FailConversion("\nInvalid record length in file ", inputName + " (line " + std::to_string(lineNumber) + ")",
                 "Error - Layout", kExitLayoutFault);
}

[[noreturn]] void FailMemory() {
  FailConversion("\nMemory allocation error", "", "Error - Memory", kExitNoMemory);
}

// ---- Blocks of lines ----
//
// Every run converts its lines in blocks: this thread reads the lines into
// a block, the block is converted into a cell buffer of its own (on a
// worker thread when there are workers, else here), and this thread writes
// the converted blocks out in their order, through the worksheet's buffer
// and its transfers exactly as one line at a time would. Converting only
// writes cells and notes: what the run must act on (an invalid field with
// messages on or ending the run, a cell that found no memory) is noted in
// the cells and acted on here as the block is written, in the order of the
// lines, with the current row shown and a key looked for as one line at a
// time does. Every other fault of the pass (a line too long, a failed read
// or transfer, a break) is met by this thread, in the order of the lines.

constexpr int kBlocksPerWorker = 2;
constexpr int kMaxBlockLines = 256;
constexpr std::size_t kMaxBlockText = 1 << 16;
constexpr std::size_t kMaxBlockCells = 1 << 16;
// With messages on and invalid fields reported one by one, every field of a
// block may be noted: room for this many notes holds every field of the
// largest blocks of a WK1 layout (its 256 columns); only a block of more
// fields holds fewer lines. A block of 16 lines made messages-on runs
// about a tenth slower.
constexpr std::size_t kMaxBlockNotes = 65536;

struct LineBlock {
  char* text = nullptr;  // the lines, one every `stride` characters
  std::size_t stride = 0;
  long lengths[kMaxBlockLines] = {};
  std::size_t lineEnds[kMaxBlockLines] = {};  // the bytes of cells after each converted line
  int lineCount = 0;
  std::int64_t firstRow = 0;
  std::int64_t firstLine = 0;   // the input line of the first, from 1
  long fault = 0;               // the line after the block, when ReadLine gave it as a fault
  bool converted = false;       // a worker has written the block's cells
  bool opensWorksheet = false;  // its first line is the first of a further worksheet
  CellBuffer cells;             // room for lineCount lines of the most bytes a line's cells take
  int convertedLines = 0;       // lines converted: all, or up to the one a note stopped
  // CSV: the text of the lines, made from the cells where they were
  // converted, its bytes after each of them, and the places of a line's
  // fields while it is made.
  char* csvText = nullptr;
  std::size_t csvEnds[kMaxBlockLines] = {};
  int csvLines = 0;
  const Octet** csvSlots = nullptr;
};

struct BlockPool {
  std::mutex lock;
  std::condition_variable queued;    // a block handed over, or the end of the pass
  std::condition_variable finished;  // a block converted
  long handedOver = 0;               // blocks handed over to the workers so far
  long nextToConvert = 0;            // the next of them a worker takes
  bool ending = false;
  int blockCount = 0;
  long blockLines = 0;            // lines a block holds at most
  std::size_t mostLineBytes = 0;  // the most bytes the cells of one line take
  bool csv = false;               // the workers also make the comma-separated text of the cells
  int columns = 0;                // of the comma-separated lines
  LabelEncoding encoding = LabelEncoding::kCodePage850;
  LineBlock* blocks[kMaxWorkers * kBlocksPerWorker] = {};
  int workerCount = 0;
  WorkerThread workers[kMaxWorkers];
};

// Converts the block's lines into its cells; a note that stops the cells
// ends it there.
void ConvertBlock(LineBlock& block) {
  CellBuffer& cells = block.cells;
  cells.used = 0;
  cells.stoppedAt = CellBuffer::kNoFault;
  cells.noteCount = 0;
  cells.unmappedCharacters = 0;
  int i = 0;
  for (; i < block.lineCount && cells.stoppedAt == CellBuffer::kNoFault; ++i) {
    cells.line = i;
    ConvertLine(cells, plan, block.text + static_cast<std::size_t>(i) * block.stride,
                static_cast<std::size_t>(block.lengths[i]), static_cast<std::int16_t>(block.firstRow + i),
                block.firstLine + i);
    block.lineEnds[i] = cells.used;
  }
  block.convertedLines = i;
}

// The comma-separated lines of the block's cells, a line for every line
// whose cells are complete: the records of line i carry the 16-bit row of
// the block's first line and i.
void MakeCsvText(LineBlock& block, const BlockPool& pool) {
  const CellBuffer& cells = block.cells;
  const bool stopped = cells.stoppedAt != CellBuffer::kNoFault;
  const int lines = stopped ? block.convertedLines - 1 : block.convertedLines;
  const Octet* at = cells.bytes;
  const Octet* const end = cells.bytes + (stopped ? cells.stoppedAt : cells.used);
  char* text = block.csvText;
  CellRecord record;
  for (int i = 0; i < lines; ++i) {
    const auto row = static_cast<std::int16_t>(block.firstRow + i);
    const Octet* first = at;
    while (at < end) {
      const std::size_t size = ReadCellRecord(at, record);
      if (record.cell.row != row) break;
      at += size;
    }
    text = PutCsvLine(text, first, static_cast<std::size_t>(at - first), pool.columns, block.csvSlots, pool.encoding);
    block.csvEnds[i] = static_cast<std::size_t>(text - block.csvText);
  }
  block.csvLines = lines;
}

// Converts a block, with its comma-separated text where the run writes it.
void ConvertWholeBlock(LineBlock& block, const BlockPool& pool) {
  ConvertBlock(block);
  if (pool.csv) MakeCsvText(block, pool);
}

// A worker: takes the blocks handed over, in turn, until the pass ends.
void ConvertBlocks(void* argument) {
  BlockPool& pool = *static_cast<BlockPool*>(argument);
  std::unique_lock<std::mutex> hold(pool.lock);
  for (;;) {
    pool.queued.wait(hold, [&] { return pool.ending || pool.nextToConvert < pool.handedOver; });
    if (pool.nextToConvert >= pool.handedOver) break;
    LineBlock& block = *pool.blocks[pool.nextToConvert++ % pool.blockCount];
    hold.unlock();
    ConvertWholeBlock(block, pool);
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
  for (int i = 0; i < pool->blockCount; ++i) {
    LineBlock* block = pool->blocks[i];
    if (block == nullptr) continue;
    ReleaseMemory(block->text);
    ReleaseMemory(block->cells.bytes);
    ReleaseMemory(static_cast<void*>(block->cells.notes));
    ReleaseMemory(block->csvText);
    ReleaseMemory(static_cast<void*>(block->csvSlots));
    block->~LineBlock();
    ReleaseMemory(block);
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

// Sets up the blocks and starts up to `workers` workers; without workers,
// or when none could be started, this thread converts every block, and a
// single block is enough.
HeldPool OpenPool(const SheetOutput& out, const FileTotals& totals, int workers) {
  const std::size_t stride = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 2;
  const std::size_t bytesPerLine = std::max<std::size_t>(MostLineBytes(plan.fields, plan.fieldCount), 1);
  std::size_t lines = std::max<std::size_t>(
      1, std::min({static_cast<std::size_t>(kMaxBlockLines), kMaxBlockCells / bytesPerLine, kMaxBlockText / stride}));
  // Every invalid field is noted when messages are on and invalid data does
  // not end the run; otherwise the one note that stops the cells at most.
  const bool notesEach = options.verbose && !options.stopOnInvalid;
  const auto fieldsPerLine = static_cast<std::size_t>(std::max(plan.stepCount, 1));
  if (notesEach) lines = std::max<std::size_t>(1, std::min(lines, kMaxBlockNotes / fieldsPerLine));
  const std::size_t notes = notesEach ? lines * fieldsPerLine + 1 : 1;
  void* memory = AllocateMemory(sizeof(BlockPool));
  if (!memory) FailMemory();
  HeldPool pool(new (memory) BlockPool());
  pool->blockCount = workers > 0 ? workers * kBlocksPerWorker : 1;
  pool->blockLines = static_cast<long>(lines);
  pool->mostLineBytes = bytesPerLine;
  pool->csv = out.kind == OutputKind::kCsv;
  pool->columns = out.columns;
  pool->encoding = out.encoding;
  const std::size_t csvBytes = pool->csv ? lines * MostCsvLineBytes(plan.fields, plan.fieldCount, out.columns) : 0;
  for (int i = 0; i < pool->blockCount; ++i) {
    void* blockMemory = AllocateMemory(sizeof(LineBlock));
    if (!blockMemory) FailMemory();
    LineBlock* block = pool->blocks[i] = new (blockMemory) LineBlock();
    block->stride = stride;
    block->text = static_cast<char*>(AllocateMemory(lines * stride + kTextReadSlack));
    if (!block->text) FailMemory();
    block->cells.capacity = lines * bytesPerLine;
    block->cells.bytes = static_cast<Octet*>(AllocateMemory(block->cells.capacity + kCellBufferSlack));
    if (!block->cells.bytes) FailMemory();
    block->cells.notes = static_cast<CellNote*>(AllocateMemory(notes * sizeof(CellNote)));
    if (!block->cells.notes) FailMemory();
    block->cells.noteCapacity = static_cast<int>(notes);
    if (pool->csv) {
      block->csvText = static_cast<char*>(AllocateMemory(csvBytes));
      const auto slots = static_cast<std::size_t>(out.columns);
      block->csvSlots = static_cast<const Octet**>(AllocateMemory(slots * sizeof(const Octet*)));
      if (!block->csvText || !block->csvSlots) FailMemory();
      std::fill_n(block->csvSlots, slots, nullptr);
    }
  }
  for (int i = 0; i < workers; ++i) {
    if (!StartWorkerThread(pool->workers[i], ConvertBlocks, pool.get())) break;
    ++pool->workerCount;
  }
  return pool;
}

// How much of a block is written: the bytes of its cells, and for CSV its
// lines of text.
struct BlockWritten {
  std::size_t bytes = 0;
  int lines = 0;
};

// Writes the block's cells on to `offset` (for CSV the text of its first
// `lines` lines) to the output of the run's kind.
void WriteBlockUpTo(SheetOutput& out, const LineBlock& block, BlockWritten& written, std::size_t offset, int lines) {
  switch (out.kind) {
    case OutputKind::kWk1: PutCells(*out.wk1, block.cells.bytes + written.bytes, offset - written.bytes); break;
    case OutputKind::kXlsx:
      WriteBlockCells(out, block.cells.bytes + written.bytes, offset - written.bytes, block.firstRow);
      break;
    case OutputKind::kCsv: {
      lines = std::min(lines, block.csvLines);
      if (lines <= written.lines) break;
      const std::size_t from = written.lines == 0 ? 0 : block.csvEnds[written.lines - 1];
      WriteCsvText(out, block.csvText + from, block.csvEnds[lines - 1] - from);
      written.lines = lines;
      break;
    }
  }
  written.bytes = offset;
}

// Acts on a note of the block's cells: the row of its line shown and the
// invalid field reported (messages on); a note that stopped the cells ends
// the run.
void ActOnNote(const LineBlock& block, const CellNote& note) {
  const std::int64_t line = block.firstLine + note.line;
  if (options.verbose) ShowCurrentRow(line);
  if (!note.message) EndRunForCellMemory();
  ReportInvalidField(InvalidField{note.message, note.column, FieldPlace{line, note.label}});
  if (options.stopOnInvalid) EndRun(kExitInvalidData);
}

// With messages on, after the block's first line: its row shown and, when
// a key look is due and a key waits, the run paused, as one line at a time
// looks after every line.
void LookForKey(SheetOutput& out, const LineBlock& block, BlockWritten& written) {
  WriteBlockUpTo(out, block, written, block.lineEnds[0], 1);
  ShowCurrentRow(block.firstLine);
  if (KeyLookDue() && KeyWaiting()) PauseRun("Running");
}

// Writes a converted block out to the output of the run's kind, acting on
// its notes in their place: the cells before a note are written before it
// is acted on, and those after a note that stopped them are not.
void WriteBlock(SheetOutput& out, const LineBlock& block) {
  const CellBuffer& cells = block.cells;
  BlockWritten written;
  bool lookForKey = options.verbose && block.convertedLines > 0;
  for (int i = 0; i < cells.noteCount; ++i) {
    const CellNote& note = cells.notes[i];
    if (lookForKey && note.line > 0) {
      LookForKey(out, block, written);
      lookForKey = false;
    }
    WriteBlockUpTo(out, block, written, note.offset, note.line);
    ActOnNote(block, note);
  }
  if (lookForKey) LookForKey(out, block, written);
  WriteBlockUpTo(out, block, written, std::min(cells.used, cells.stoppedAt), block.convertedLines);
  if (out.kind == OutputKind::kWk1) out.wk1->unmappedCharacters += cells.unmappedCharacters;
  if (options.verbose && block.lineCount > 0) ShowCurrentRow(block.firstLine + block.lineCount - 1);
}

// Converts the lines through the pool, `firstRow` being the row of the
// first line of every worksheet; `next` opens each further worksheet.
void ConvertInBlocks(SheetOutput& out, BlockPool& pool, const FieldSpec* fields,
                     const FileTotals& totals, std::int64_t firstRow, NextWorksheet next,
                     const std::string& inputName) {
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 1;
  const std::int64_t perWorksheet = LinesPerWorksheet();
  std::int64_t lines = 0;           // lines read and passed
  std::int64_t worksheetLines = 0;  // of them, lines of the current worksheet
  std::int64_t row = firstRow;
  long filled = 0;
  long written = 0;
  bool ended = false;
  for (;;) {
    // Read ahead into every block that is free. A block ends before the
    // first line of a further worksheet, and before a line whose cells its
    // buffer could not hold.
    while (!ended && filled < written + pool.blockCount) {
      LineBlock& block = *pool.blocks[filled % pool.blockCount];
      block.lineCount = 0;
      block.firstLine = lines + 1;
      block.fault = 0;
      block.converted = false;
      block.opensWorksheet = false;
      std::size_t cellRoom = block.cells.capacity;
      while (block.lineCount < pool.blockLines && cellRoom >= pool.mostLineBytes && lines < totals.rowCount) {
        const bool worksheetStarts = worksheetLines == perWorksheet;
        if (worksheetStarts && block.lineCount > 0) break;
        long length = ReadLine(block.text + static_cast<std::size_t>(block.lineCount) * block.stride, limit);
        if (length == kEndOfInput) {
          ended = true;
          break;
        }
        if (length == kReadFailed || IsTooLong(block.text + static_cast<std::size_t>(block.lineCount) * block.stride, length, totals)) {
          block.fault = length;
          ended = true;
          break;
        }
        if (worksheetStarts) {
          block.opensWorksheet = true;
          row = firstRow;
          worksheetLines = 0;
        }
        if (block.lineCount == 0) block.firstRow = row;
        block.lengths[block.lineCount++] = length;
        cellRoom -= pool.mostLineBytes;
        ++row;
        ++lines;
        ++worksheetLines;
      }
      if (lines == totals.rowCount) ended = true;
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
          ConvertWholeBlock(next, pool);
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
    if (block.fault != 0) FailLine(block.fault, inputName, block.firstLine + block.lineCount);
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
                                   const FileTotals& totals, std::uint16_t titles, NextWorksheet next) {
  if (options.verbose) ShowStatusWord("Running");
  InputClose closesInput;
  if (!OpenRunInput(inputFile, inputName)) {
    FailConversion("\nCan't open file ", WithReason(inputName, inputFile.error), "Error - File", kExitFileFault);
  }

  PlanFields(plan, fields, totals);
  ForgetInvalidFields();
  const std::int64_t firstRow = titles ? 1 : 0;
  {
    HeldPool pool = OpenPool(out, totals, ConversionWorkers(totals));
    ConvertInBlocks(out, *pool, fields, totals, firstRow, next, inputName);
  }

  if (options.verbose) {
    ReportUnmappedCharacters(out.wk1->unmappedCharacters);
    ShowStatusWord("Done");
  }
}
