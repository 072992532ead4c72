#include "convert/blocks.h"

#include "console/screen.h"
#include "convert/cell_faults.h"
#include "convert/invalid_fields.h"
#include "csv/rows.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"
#include "run/utf8.h"
#include "wk1/cells.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kMaxBlockText = 1 << 18;
constexpr std::size_t kMaxBlockCells = 1 << 18;
// With messages on and invalid fields reported one by one, every field of a
// block may be noted: room for this many notes holds every field of the
// largest blocks of a WK1 layout (its 256 columns); only a block of more
// fields holds fewer lines. A block of 16 lines made messages-on runs
// about a tenth slower.
constexpr std::size_t kMaxBlockNotes = 65536;

// The comma-separated lines of the block's cells, a line for every line
// whose cells are complete: the records of line i carry the 16-bit row of
// the block's first line and i.
void MakeCsvText(LineBlock& block, const BlockShape& shape) {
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
    text = PutCsvLine(text, first, static_cast<std::size_t>(at - first), shape.columns, block.csvSlots, shape.encoding);
    block.csvEnds[i] = static_cast<std::size_t>(text - block.csvText);
  }
  block.csvLines = lines;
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
    case OutputKind::kWk1: PutBytes(*out.wk1, block.cells.bytes + written.bytes, offset - written.bytes); break;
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

// Acts on a note of the cells about input line `line`: its row shown and
// the invalid field reported (messages on); a note that stopped the cells
// ends the run.
void ActOnCellNote(const CellNote& note, std::int64_t line) {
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

}  // namespace

BlockShape ShapeBlocks(const SheetOutput& out, const FieldPlan& plan, const FileTotals& totals) {
  BlockShape shape;
  shape.stride = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 2;
  shape.mostLineBytes = std::max<std::size_t>(MostLineBytes(plan.fields, plan.fieldCount), 1);
  std::size_t lines = std::max<std::size_t>(1, std::min({static_cast<std::size_t>(kMaxBlockLines),
                                                         kMaxBlockCells / shape.mostLineBytes,
                                                         kMaxBlockText / shape.stride}));
  // Every invalid field is noted when messages are on and invalid data does
  // not end the run; otherwise the one note that stops the cells at most.
  const bool notesEach = options.verbose && !options.stopOnInvalid;
  const auto fieldsPerLine = static_cast<std::size_t>(std::max(plan.stepCount, 1));
  if (notesEach) lines = std::max<std::size_t>(1, std::min(lines, kMaxBlockNotes / fieldsPerLine));
  shape.lines = static_cast<long>(lines);
  shape.notes = notesEach ? lines * fieldsPerLine + 1 : 1;
  shape.csv = out.kind == OutputKind::kCsv;
  shape.columns = out.columns;
  shape.encoding = out.encoding;
  if (shape.csv) shape.csvBytes = lines * MostCsvLineBytes(plan.fields, plan.fieldCount, out.columns);
  return shape;
}

LineBlock* MakeBlock(const BlockShape& shape) {
  void* memory = AllocateMemory(sizeof(LineBlock));
  if (!memory) return nullptr;
  auto* block = new (memory) LineBlock();
  const auto lines = static_cast<std::size_t>(shape.lines);
  block->stride = shape.stride;
  block->text = static_cast<char*>(AllocateMemory(lines * shape.stride + kTextReadSlack));
  block->cells.capacity = lines * shape.mostLineBytes;
  block->cells.bytes = static_cast<Octet*>(AllocateMemory(block->cells.capacity + kCellBufferSlack));
  block->cells.notes = static_cast<CellNote*>(AllocateMemory(shape.notes * sizeof(CellNote)));
  block->cells.noteCapacity = static_cast<int>(shape.notes);
  bool complete = block->text && block->cells.bytes && block->cells.notes;
  if (complete && shape.csv) {
    block->csvText = static_cast<char*>(AllocateMemory(shape.csvBytes));
    const auto slots = static_cast<std::size_t>(shape.columns);
    block->csvSlots = static_cast<const Octet**>(AllocateMemory(slots * sizeof(const Octet*)));
    complete = block->csvText && block->csvSlots;
    if (complete) std::fill_n(block->csvSlots, slots, nullptr);
  }
  if (!complete) {
    FreeBlock(block);
    return nullptr;
  }
  return block;
}

void FreeBlock(LineBlock* block) {
  if (block == nullptr) return;
  ReleaseMemory(block->text);
  ReleaseMemory(block->cells.bytes);
  ReleaseMemory(static_cast<void*>(block->cells.notes));
  ReleaseMemory(block->csvText);
  ReleaseMemory(static_cast<void*>(block->csvSlots));
  block->~LineBlock();
  ReleaseMemory(block);
}

namespace {

// ReadBlockLine for a line that is not plain, or not yet known to be.
long ReadOtherLine(TextFile& file, char* line, std::size_t limit) {
  bool holdsNul = false;
  std::size_t read = ReadTextLine(file, line, limit, &holdsNul);
  if (file.failed) return kReadFailed;
  if (read == 0) return kEndOfInput;
  if (line[read - 1] == '\n') line[--read] = '\0';
  // The line ends at its first NUL character, if it holds one.
  const void* nul = holdsNul ? std::memchr(line, '\0', read) : nullptr;
  return static_cast<long>(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line) : read);
}

}  // namespace

long ReadBlockLine(TextFile& file, char* line, std::size_t limit) {
  const long plain = TakePlainLine(file, line, limit);
  return plain >= 0 ? plain : ReadOtherLine(file, line, limit);
}

// A line read that long for the record's most bytes and still without its
// end has more characters.
bool IsTooLong(const char* line, long length, const FileTotals& totals) {
  if (!options.utf8Input) return length > totals.recordLength;
  return CountUtf8Characters(std::string_view(line, static_cast<std::size_t>(length))) >
         static_cast<std::size_t>(totals.recordLength);
}

// A line converted where it lies in the reading's buffer is read in words
// past its end as a line in a block's text is.
static_assert(kTextBufferSlack >= kTextReadSlack);

namespace {

// A block's cells made empty, before its first line is converted.
void StartCells(LineBlock& block) {
  CellBuffer& cells = block.cells;
  cells.used = 0;
  cells.stoppedAt = CellBuffer::kNoFault;
  cells.noteCount = 0;
  cells.unmappedCharacters = 0;
  block.convertedLines = 0;
}

// Converts line `i` of the block, the `length` characters at `line`, unless
// the cells stopped at a line before it.
void ConvertBlockLine(LineBlock& block, const FieldPlan& plan, int i, const char* line, long length) {
  CellBuffer& cells = block.cells;
  if (cells.stoppedAt != CellBuffer::kNoFault) return;
  cells.line = i;
  ConvertLine(cells, plan, line, static_cast<std::size_t>(length), static_cast<std::int16_t>(block.firstRow + i),
              block.firstLine + i);
  block.lineEnds[i] = cells.used;
  block.convertedLines = i + 1;
}

// FillBlock's reading, each line converted as it is read when `plan` is
// given.
bool ReadLines(LineBlock& block, TextFile& file, const BlockShape& shape, const FileTotals& totals,
               std::int64_t lastLine, std::int64_t firstRow, LinePosition& at, bool polls, const FieldPlan* plan) {
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 1;
  const std::int64_t perWorksheet = LinesPerWorksheet();
  std::size_t cellRoom = block.cells.capacity;
  while (block.lineCount < shape.lines && cellRoom >= shape.mostLineBytes && at.lines < lastLine) {
    const bool worksheetStarts = at.worksheetLines == perWorksheet;
    if (worksheetStarts && block.lineCount > 0) return true;
    if (polls) PollBreak();
    std::size_t plainLength = 0;
    const char* line = plan ? FindPlainLine(file, limit, plainLength) : nullptr;
    long length = static_cast<long>(plainLength);
    if (!line) {
      char* slot = block.text + static_cast<std::size_t>(block.lineCount) * block.stride;
      // Converting here, the line is no plain one: FindPlainLine said so.
      length = plan ? ReadOtherLine(file, slot, limit) : ReadBlockLine(file, slot, limit);
      line = slot;
    }
    if (length == kEndOfInput) return false;
    if (length == kReadFailed || IsTooLong(line, length, totals)) {
      block.fault = length;
      block.faultError = file.error;
      return false;
    }
    if (worksheetStarts) {
      block.opensWorksheet = true;
      at.row = firstRow;
      at.worksheetLines = 0;
    }
    if (block.lineCount == 0) block.firstRow = at.row;
    if (plan) ConvertBlockLine(block, *plan, block.lineCount, line, length);
    block.lengths[block.lineCount++] = length;
    cellRoom -= shape.mostLineBytes;
    ++at.row;
    ++at.lines;
    ++at.worksheetLines;
  }
  return at.lines < lastLine;
}

}  // namespace

bool FillBlock(LineBlock& block, TextFile& file, const BlockShape& shape, const FileTotals& totals,
               std::int64_t lastLine, std::int64_t firstRow, LinePosition& at, bool polls, const FieldPlan* plan) {
  block.lineCount = 0;
  block.firstLine = at.lines + 1;
  block.fault = 0;
  block.faultError = 0;
  block.opensWorksheet = false;
  if (plan) StartCells(block);
  const bool more = ReadLines(block, file, shape, totals, lastLine, firstRow, at, polls, plan);
  if (plan && shape.csv) MakeCsvText(block, shape);
  return more;
}

void ConvertBlock(LineBlock& block, const FieldPlan& plan, const BlockShape& shape) {
  StartCells(block);
  for (int i = 0; i < block.lineCount; ++i) {
    ConvertBlockLine(block, plan, i, block.text + static_cast<std::size_t>(i) * block.stride, block.lengths[i]);
  }
  if (shape.csv) MakeCsvText(block, shape);
}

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
    ActOnCellNote(note, block.firstLine + note.line);
  }
  if (lookForKey) LookForKey(out, block, written);
  WriteBlockUpTo(out, block, written, std::min(cells.used, cells.stoppedAt), block.convertedLines);
  if (out.kind == OutputKind::kWk1) out.wk1->unmappedCharacters += cells.unmappedCharacters;
  if (options.verbose && block.lineCount > 0) ShowCurrentRow(block.firstLine + block.lineCount - 1);
}

bool WriteBlockAway(Wk1Output& out, const LineBlock& block, NoteSink sink, void* owner) {
  const CellBuffer& cells = block.cells;
  std::size_t written = 0;
  for (int i = 0; i < cells.noteCount; ++i) {
    const CellNote& note = cells.notes[i];
    PutBytes(out, cells.bytes + written, note.offset - written);
    written = note.offset;
    PassNote sent;
    sent.cells = note;
    sent.line = block.firstLine + note.line;
    sink(owner, sent);
  }
  if (cells.stoppedAt != CellBuffer::kNoFault) return false;
  PutBytes(out, cells.bytes + written, cells.used - written);
  out.unmappedCharacters += cells.unmappedCharacters;
  if (block.fault == 0) return true;
  PassNote fault;
  fault.kind = PassNoteKind::kLineFault;
  fault.line = block.firstLine + block.lineCount;
  fault.fault = block.fault;
  fault.error = block.faultError;
  sink(owner, fault);
  return false;
}

void ActOnPassNote(const PassNote& note, const std::string& inputName) {
  if (note.kind == PassNoteKind::kLineFault) {
    // The row shown is the last line converted, as the pass on the run's
    // thread leaves it.
    if (options.verbose && note.line > 1) ShowCurrentRow(note.line - 1);
    FailLine(note.fault, inputName, note.line, note.error);
  }
  ActOnCellNote(note.cells, note.line);
}

void FailPass(std::string_view message, std::string_view detail, std::string_view status, int errorlevel) {
  if (options.verbose) {
    WriteMessage(message);
    WriteMessage(detail);
    ShowStatusWord(status, kStatusFailureColumn);
  }
  EndRun(errorlevel);
}

void FailPassMemory() {
  FailPass("\nMemory allocation error", "", "Error - Memory", kExitNoMemory);
}

void FailLine(long fault, const std::string& inputName, std::int64_t line, int error) {
  if (fault == kReadFailed) {
    FailPass("\nError reading input file ", WithReason(inputName, error), "Error - File", kExitFileFault);
  }
  FailPass("\nInvalid record length in file ", inputName + " (line " + std::to_string(line) + ")",
           "Error - Layout", kExitLayoutFault);
}
