#pragma once
// The worksheet file as one forward stream of WK1 records. Every byte goes
// out through PutWord and PutByte, which notice a failed transfer, report it
// and end the run with 254 (RunFault); the end of the run removes the
// partial worksheet. The worksheet is
// written beside its final name and put in place only when complete, so that
// a run that does not complete leaves an earlier worksheet as it was; a run
// that writes several puts them in place together at the end.

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A byte of the worksheet. Being no character type, it cannot alias the
// counters below, so a run of PutByte calls keeps them in registers.
enum class Octet : std::uint8_t;

struct Wk1Output {
  StagedFile file;                   // the file written, and the name it goes under at the end
  std::vector<StagedFile> finished;  // worksheets written out and closed, waiting to be put in place
  bool open = false;
  bool failed = false;                   // a transfer to the file failed
  std::size_t used = 0;                  // bytes waiting in the buffer
  std::size_t capacity = sizeof buffer;  // bytes gathered before a transfer, 1 to sizeof buffer
                                         // (tests lower it to make every byte a transfer)
  std::int64_t unmappedCharacters = 0;   // characters of UTF-8 labels written as ?, code page 850 having none
  // A worksheet written away from the run's thread: called where a transfer
  // failed, before it is reported, so that its owner can stop the work
  // there (it does not return) and leave the report to the run's thread.
  void (*onFault)(Wk1Output& out) = nullptr;
  void* owner = nullptr;
  Octet buffer[1 << 16];
};

// The run's worksheet.
extern Wk1Output worksheet;

// Opens the worksheet `name` for writing beside it (OpenStagedFile) and adds
// it to what a termination signal removes; every other early end of the run
// runs AbortOutput.
// False when it cannot be opened. Messages name the worksheet by `name`.
bool OpenOutput(Wk1Output& out, const std::string& name);

// Writes out what is still buffered, closes the worksheet and puts it in
// place, together with every finished one that waits (FinishOutput, then
// PlaceOutputs). False when any of that fails; nothing is reported, and what
// is not in place is still there for AbortOutput.
bool CommitOutput(Wk1Output& out);

// Sends the buffered bytes to the file; notes a failure in `failed`.
void FlushOutput(Wk1Output& out);

// Sends the full buffer and applies the failure test: the slow path of
// PutByte, kept out of line so that the common path stays a store and a
// compare.
void SendFullBuffer(Wk1Output& out);

// Reports a failed transfer, with the system's reason, and ends the run with
// 254 (RunFault).
[[noreturn]] void FailOutput(Wk1Output& out);

// Writes one byte. The buffer is sent as soon as it is full, so the PutByte
// that fills it is the one that notices a failed transfer.
inline void PutByte(Wk1Output& out, std::uint8_t value) {
  std::size_t used = out.used;
  out.buffer[used++] = static_cast<Octet>(value);
  // The count is stored on both paths, so that in a run of calls the
  // compiler may keep it in a register and store it once.
  if (used >= out.capacity) [[unlikely]] {
    out.used = used;
    SendFullBuffer(out);
    return;
  }
  out.used = used;
}

// Writes a 16-bit word, low byte first.
inline void PutWord(Wk1Output& out, std::uint16_t value) {
  PutByte(out, static_cast<std::uint8_t>(value & 0xFF));
  PutByte(out, static_cast<std::uint8_t>(value >> 8));
}

// Writes `size` bytes as as many PutByte calls would: the buffer goes out,
// and the transfer is tested, each time it fills. What makes a whole
// transfer is sent from `bytes` itself, with what waits in the buffer,
// without a copy (a block's cells go out so).
void PutBytes(Wk1Output& out, const Octet* bytes, std::size_t size);

// Room in the buffer for a whole record of `size` bytes, written with
// multi-byte stores: where it starts, or nullptr when the record would fill
// the buffer. A record that fills the buffer goes out byte by byte instead,
// so that the transfers, and the write whose failure test notices a failed
// one, are exactly those of a stream written one byte at a time. The caller
// writes the record there and adds `size` to `used`.
inline Octet* RecordRoom(Wk1Output& out, std::size_t size) {
  if (out.used + size >= out.capacity) [[unlikely]]
    return nullptr;
  return out.buffer + out.used;
}

// What the conversion into a block's cell buffer met that the run must act
// on in the order of the lines: an invalid field to report or to end the
// run at, or a cell that found no memory (message nullptr).
struct CellNote {
  const char* message = nullptr;  // an invalid field's message
  const char* label = "";         // the invalid field's label, kept by the layout for the whole run
  std::uint32_t offset = 0;       // the bytes of cells before it
  int line = 0;                   // the line of the block it belongs to
  std::int16_t column = 0;        // the invalid field's column
};

// Cell records gathered apart from the worksheet (the cells of a block of
// lines, or of a line of a kind of output that reads the records back), to
// be written out in their place later. It never fills: its owner gives it
// room for what it is to hold and checks that where it decides what goes
// in. Nothing written to it can fail. A block's buffer reports nothing:
// what the run must act on is noted, with the bytes of the cells before it,
// and a note that ends the run stops the cells there (what is converted
// after it counts for nothing). A line's buffer on the run's own thread
// reports its faults as the stream does.
struct CellBuffer {
  static constexpr std::size_t kNoFault = static_cast<std::size_t>(-1);
  Octet* bytes = nullptr;
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::size_t stoppedAt = kNoFault;  // the bytes used when a note ended the cells (the last note)
  CellNote* notes = nullptr;
  int noteCount = 0;
  int noteCapacity = 0;                 // room for every note its owner is to act on, the one that stops it included
  int line = 0;                         // the line of the block being converted
  bool reportsFaults = false;           // faults are reported and end the run, as in the stream
  std::int64_t unmappedCharacters = 0;  // characters of UTF-8 labels written as ?, code page 850 having none
};

// Notes `message` (nullptr: a lack of memory) at the cells written so far,
// unless the cells are stopped; a note that `ends` stops them.
inline void NoteInCells(CellBuffer& cells, const char* message, std::int16_t column, const char* label, bool ends) {
  if (cells.stoppedAt != CellBuffer::kNoFault) return;
  if (cells.noteCount < cells.noteCapacity) {
    cells.notes[cells.noteCount++] = CellNote{message, label, static_cast<std::uint32_t>(cells.used), cells.line, column};
  }
  if (ends) cells.stoppedAt = cells.used;
}

// Closes the worksheet and removes what was written of it, and of every
// finished one that waits to be put in place; earlier worksheets of those
// names stay as they were. Nothing is reported. Does nothing when there is
// no such worksheet.
void AbortOutput(Wk1Output& out);

// Writes out what is still buffered and closes the worksheet, which then
// waits with the run's other finished worksheets to be put in place. A
// failure there (of the transfer or of the close) is handled like any failed
// transfer, and the end of the run removes them all.
void FinishOutput(Wk1Output& out);

// Puts every finished worksheet in place, in the order they were finished.
// A rename that fails is handled like a failed transfer: the worksheets put
// in place before it stay, what was written of it and of those after it is
// removed at the end of the run.
void PlaceOutputs(Wk1Output& out);

// CommitOutput; a failure there (of the transfer, the close or a rename) is
// handled like any failed transfer.
void CloseOutput(Wk1Output& out);
