#pragma once
// The workbook of a run: an Office Open XML spreadsheet (.xlsx), written
// through libxlsxwriter in its constant-memory mode (the rows of a worksheet
// in order, the process's memory flat whatever their number). This is the
// one module that knows the library. The rest of the program speaks to it
// of worksheets and cells, each cell with the WK1 format byte of its twin;
// every call whose result can be an error is checked, each of the library's
// error codes is turned once, in a table, into the run's errorlevel and
// words, what the library prints is kept off the user's terminal and said in
// those words, and the close is checked behind the library's back, since it
// can report success for a file that was cut short. One workbook is open at
// a time.

#include "run/code_page.h"

#include <cstdint>
#include <string>
#include <string_view>

// The library's workbook and worksheets, known only to workbook.cpp.
struct WorkbookState;

// What went wrong with a workbook.
struct WorkbookFault {
  int errorlevel = 0;  // kExitNoMemory or kExitFileFault; 0 while nothing failed
  std::string reason;  // what happened, in the run's words, for the message that names the
                       // workbook; what the library printed about it follows
};

struct Workbook {
  WorkbookState* state = nullptr;  // nullptr when no workbook is open
  WorkbookFault fault;             // the first failure; from then on every call but
                                   // DiscardWorkbook does nothing and returns false
};

// The most rows and columns a worksheet holds.
inline constexpr std::int64_t kWorkbookRows = 1048576;
inline constexpr int kWorkbookColumns = 16384;

// Starts a workbook that CloseWorkbook writes to the file `path`, replacing
// what is there; the library opens it by that name only then. Until then it
// keeps the rows in temporary files in TemporaryFolder(), each made and
// unlinked at once. `shownName` is the name a fault's reason gives the file
// wherever the library names `path` (the name the user asked for, where
// `path` is the file written beside it). `zip64` lets the file and its parts
// pass 4 GiB, which only a very large workbook needs. From here until the
// workbook is closed or discarded, what the library prints goes into the
// fault's reason, never to the terminal, and a write that meets the
// file-size limit is noted.
bool OpenWorkbook(Workbook& book, const std::string& path, const std::string& shownName, bool zip64 = false);

// Adds a worksheet, which the following calls write to. The name must be
// one WorksheetName makes.
bool AddWorksheet(Workbook& book, const std::string& name);

// The width of a column of the current worksheet, in characters.
bool SetColumnWidth(Workbook& book, int column, int width);

// Keeps the first row of the current worksheet, the heading row, on screen
// when the rows below it are scrolled.
bool FreezeHeadingRow(Workbook& book);

// Writes a label: its bytes as MakeWorkbookText makes them, aligned as the
// WK1 label prefix says. Rows of a worksheet are written in order: a cell in
// a row above the last one written is refused.
bool WriteWorkbookText(Workbook& book, int column, std::int64_t row, char prefix, std::string_view bytes,
                       LabelEncoding encoding = LabelEncoding::kCodePage850);

// Writes a number, a date serial or a day fraction, shown with the number
// format of the WK1 format byte. A value beyond the largest double that
// reads back finite from the library's 16 significant digits is written as
// that largest one; an infinite value or not-a-number, which a workbook
// cannot hold, is written as the error cell.
bool WriteWorkbookNumber(Workbook& book, int column, std::int64_t row, std::uint8_t format, double value);

// Writes the error cell, the formula =NA() with the number format of the
// WK1 format byte it would have carried. Its stored result is empty, so that
// the programs that read the workbook compute it and show #N/A.
bool WriteWorkbookError(Workbook& book, int column, std::int64_t row, std::uint8_t format);

// Writes the workbook to its file and ends it; the workbook is closed
// whatever the result. Most of the file's work happens here: the rows are
// compressed into the zip container. False when the library reports a
// failure, and also when it does not but a write of its temporary files
// failed, the file-size limit was met, or the file written does not end in
// a complete zip directory holding every part of the workbook, each
// worksheet at least as long as the rows written to it.
bool CloseWorkbook(Workbook& book);

// The same in steps, so that the program goes on while the file is
// written: StartClosingWorkbook has the library write it in a child
// process (or here, waiting for it, when no process can be made) and
// returns; WaitWorkbookClose waits up to `milliseconds` for the writing to
// end, and less when a signal arrives, and is true once it has;
// PauseWorkbookClose and ResumeWorkbookClose stop the writing and let it go
// on; FinishClosingWorkbook waits for the end and checks the file as
// CloseWorkbook does. DiscardWorkbook ends a writing under way at once.
// False from the start when the workbook cannot be closed, the workbook
// then discarded.
bool StartClosingWorkbook(Workbook& book);
bool WaitWorkbookClose(Workbook& book, int milliseconds);
void PauseWorkbookClose(const Workbook& book);
void ResumeWorkbookClose(const Workbook& book);
bool FinishClosingWorkbook(Workbook& book);

// Ends the workbook without writing its file (a close under way is ended
// at once): the library's memory and temporary files are given back. Does
// nothing when none is open.
void DiscardWorkbook(Workbook& book);
