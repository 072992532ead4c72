#pragma once
// Blocks of input lines, the unit of the conversion pass: read into a block
// by the thread that reads the input, converted into the block's own cell
// buffer on whichever thread, and written out in the order of the lines by
// the thread that writes the file, which acts in their place on what the
// conversion noted (an invalid field with messages on or ending the run, a
// cell that found no memory) and on the fault of the reading after the
// block's lines (a line longer than the record, a read that failed), as one
// line at a time meets them.

#include "convert/fields.h"
#include "convert/sheets.h"
#include "platform/text_file.h"
#include "run/code_page.h"
#include "run/totals.h"
#include "wk1/output.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMaxBlockLines = 1024;

// What ReadBlockLine gives in place of a length.
inline constexpr long kEndOfInput = -1;
inline constexpr long kReadFailed = -2;

// The size of the blocks of a pass, made once from the layout, the run's
// settings and the kind of its output.
struct BlockShape {
  std::size_t stride = 0;         // the room of a line, its most bytes and two more
  long lines = 1;                 // lines a block holds at most
  std::size_t mostLineBytes = 0;  // the most bytes the cells of one line take
  std::size_t notes = 1;          // notes a block's cells have room for
  bool csv = false;               // the block also holds the comma-separated text of its cells
  std::size_t csvBytes = 0;       // room for that text
  int columns = 0;                // of the comma-separated lines
  LabelEncoding encoding = LabelEncoding::kCodePage850;
};

BlockShape ShapeBlocks(const SheetOutput& out, const FieldPlan& plan, const FileTotals& totals);

struct LineBlock {
  char* text = nullptr;  // the lines, one every `stride` characters
  std::size_t stride = 0;
  long lengths[kMaxBlockLines] = {};
  std::size_t lineEnds[kMaxBlockLines] = {};  // the bytes of cells after each converted line
  int lineCount = 0;
  std::int64_t firstRow = 0;
  std::int64_t firstLine = 0;   // the input line of the first, from 1
  long fault = 0;               // the line after the block, when ReadBlockLine gave it as a fault
  int faultError = 0;           // the system's error number of a read that failed
  bool converted = false;       // its cells are written (guarded by whoever shares the block; FillBlock
                                // leaves it as it is)
  std::int64_t readFrom = -1;   // the byte its lines are to be read from by the thread that converts it
                                // (-1: they are read already)
  std::int64_t readTo = 0;      // the byte after its lines, once they are read from there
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

// A block of the shape, from AllocateMemory; nullptr, with nothing kept,
// when there is no memory for it. FreeBlock gives it back (nullptr: none).
LineBlock* MakeBlock(const BlockShape& shape);
void FreeBlock(LineBlock* block);

// Reads the next line of `file` into `line`, which has room for `limit` + 1
// characters. Its length; kEndOfInput at the end of the input, kReadFailed
// when a read fails (which is no end of the file: the line it cut short is
// not converted). A line longer than the record is its length too, which
// IsTooLong tells. Looks at no signal: the run's thread polls before it.
long ReadBlockLine(TextFile& file, char* line, std::size_t limit);

// True when the line of `length` bytes is longer than the record: counted
// in characters when the input is read as UTF-8.
bool IsTooLong(const char* line, long length, const FileTotals& totals);

// Where the lines of a pass stand: how many are read and passed, how many
// of them belong to the current worksheet, and the row the next one goes to.
struct LinePosition {
  std::int64_t lines = 0;
  std::int64_t worksheetLines = 0;
  std::int64_t row = 0;
};

// Fills the block with the next lines of `file`, up to the lines and the
// cells of the shape, `lastLine` lines of the pass, the first line of a
// further worksheet (after LinesPerWorksheet() lines; only a block's first
// line may be one, which then starts at row `firstRow`), or a line that
// ReadBlockLine gives as a fault or that is longer than the record (kept in
// `fault`). `polls`: a poll for signals before each line, on the run's own
// thread. With `plan` the block is converted too, as ConvertBlock converts
// it, each line as soon as it is read, so that a line the reading's buffer
// holds plainly is converted where it lies there, not copied first. False
// when no block follows: the input ended, a fault was met or `lastLine` is
// reached.
bool FillBlock(LineBlock& block, TextFile& file, const BlockShape& shape, const FileTotals& totals,
               std::int64_t lastLine, std::int64_t firstRow, LinePosition& at, bool polls,
               const FieldPlan* plan = nullptr);

// Converts the block's lines into its cells (and, for CSV, its text),
// noting what the run must act on; the lines after one whose cells stopped
// are not converted.
void ConvertBlock(LineBlock& block, const FieldPlan& plan, const BlockShape& shape);

// Writes a converted block out to the output of the run's kind on the
// run's thread, acting on its notes in their place: the cells before a note
// are written before it is acted on, and those after a note that stopped
// them are not. With messages on the current row is shown and, after the
// block's first line, when a key look is due and a key waits, the run is
// paused. The fault after the block is left to the caller.
void WriteBlock(SheetOutput& out, const LineBlock& block);

// What a block written away from the run's thread (a worksheet of its own)
// meets that the run must act on, in the order of the lines: a note of its
// cells, or the fault of the reading after its lines; each with the input
// line it is about, counted across every worksheet of the run.
enum class PassNoteKind : std::uint8_t {
  kCells,
  kLineFault
};

struct PassNote {
  PassNoteKind kind = PassNoteKind::kCells;
  CellNote cells;         // a note of the cells
  std::int64_t line = 0;  // the input line, from 1
  long fault = 0;         // a line fault, as ReadBlockLine gave it
  int error = 0;          // a failed read's system error number
};

// Where such a block sends its notes (`owner` is the sink's own).
using NoteSink = void (*)(void* owner, const PassNote& note);

// Writes a converted block into a WK1 worksheet away from the run's thread:
// the cells before each note, then the note to `sink`, and the fault after
// the block's lines as a note too. False when a note was sent that ends the
// run: nothing more is written.
bool WriteBlockAway(Wk1Output& out, const LineBlock& block, NoteSink sink, void* owner);

// Acts on a note on the run's thread: the current row shown and the invalid
// field reported (messages on); all but a reported invalid field end the
// run.
void ActOnPassNote(const PassNote& note, const std::string& inputName);

// Ends the pass on one of its own failures: with messages on the message,
// its detail and the status word; then the errorlevel.
[[noreturn]] void FailPass(std::string_view message, std::string_view detail, std::string_view status,
                           int errorlevel);

// Faults of the pass itself, reported with their status word and ending
// the run: no memory for its buffers (253), and a line fault ReadBlockLine
// gave (254 for a failed read with the system's reason `error`, 252 for a
// line longer than the record, named by its input `line`).
[[noreturn]] void FailPassMemory();
[[noreturn]] void FailLine(long fault, const std::string& inputName, std::int64_t line, int error);
