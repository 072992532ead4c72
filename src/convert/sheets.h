#pragma once
// The file a run writes, of the kind /o chose, and the cells of the
// conversion written to it. The converters make every cell a WK1 cell
// record (its format byte says what the cell shows, its prefix how a label
// is aligned, the error record is ERR): for WK1 the records are written
// into the worksheet stream as they are, and this module only holds it.
// For the other kinds the records of a block of lines, or of the heading
// row, are read back, each written as its kind's cell: a workbook's through
// libxlsxwriter, in the row of the line (the record's 16-bit row only tells
// the lines of a block apart), and comma-separated text as one line a row,
// its fields in column order. So every kind gets the same cells from the
// same conversion.
//
// Every fault of the output is reported here and ends the run (RunFault):
// with messages on, "Error writing to file NAME" and what went wrong, or
// "Memory allocation error", with their status words.

#include "csv/output.h"
#include "layout/layout.h"
#include "platform/files.h"
#include "run/code_page.h"
#include "run/output_kinds.h"
#include "run/totals.h"
#include "wk1/output.h"
#include "xlsx/workbook.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SheetOutput {
  OutputKind kind = OutputKind::kWk1;
  Wk1Output* wk1 = nullptr;                              // WK1: the run's worksheet stream
  std::string name;                                      // the file as the user named it, for the messages
  LabelEncoding encoding = LabelEncoding::kCodePage850;  // how the labels' bytes are read
  int columns = 0;                                       // worksheet columns: 0 to columns - 1

  // XLSX: the workbook and the file the library writes it to, beside its
  // name; or, for a name written as it is (a device, a pipe, standard
  // output), in the temporary folder, copied there once it is complete.
  Workbook workbook;
  StagedFile workbookFile;
  bool workbookFileOpen = false;
  OutputFile workbookCopy;
  std::string openReason;       // why the file could not be opened, where no call on it says
  std::int64_t worksheets = 0;  // added so far

  // CSV: the file, the text of one line and the places of its fields.
  CsvOutput csv;
  char* csvLine = nullptr;
  const Octet** csvSlots = nullptr;

  // XLSX and CSV: the cells of the line being converted, on this thread.
  CellBuffer lineCells;
};

// The run's output.
extern SheetOutput sheets;

// Opens the file `name` of the run's kind for the included fields of the
// layout: for WK1 the worksheet stream `wk1` (OpenOutput); for XLSX the
// workbook, written beside its name; for CSV the comma-separated file; each
// is added to what a termination signal removes. False when the file
// cannot be opened or made; nothing is reported and nothing is left. A lack
// of memory for the workbook ends the run with 253 ("Memory allocation
// failure", as before the panels). A workbook whose worksheets may pass
// 4 GiB is written with ZIP64. A name written as it is (platform/files.h)
// is written so for WK1 and CSV; the library, which seeks in the file it
// writes, writes such a workbook into the temporary folder.
bool OpenSheetOutput(SheetOutput& out, Wk1Output& wk1, const std::string& name, const FieldSpec* fields,
                     const FileTotals& totals);

// The name of a file that OpenSheetOutput could not open, followed by why
// in parentheses where there is a reason: the system's, or for a workbook
// the library's words.
std::string NamedOpenFault(const SheetOutput& out, const std::string& name);

// Begins worksheet `part` (from 1) of an XLSX or CSV output: for XLSX a
// worksheet named after the input (WorksheetName; after the workbook when
// the input is read from a descriptor) with the columns' widths
// and, with headings, the heading row frozen at its top; for CSV, with
// headings, the heading line. Read as UTF-8 (/u), a heading that is no
// UTF-8 is read as code page 850. Nothing for WK1, whose prologue the
// driver writes.
void BeginSheet(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals, std::int64_t part);

// Gives an XLSX or CSV output room for a line of the layout or its heading
// row: its records and, for CSV, its text. A lack of memory ends the run
// with 253.
void PrepareLineCells(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals);

// Writes the cells converted into out.lineCells as row `row` of the current
// worksheet (XLSX) or as the next line (CSV), and empties the buffer.
void WriteLineCells(SheetOutput& out, std::int64_t row);

// Writes the records of a block of lines, or of the part of it before a
// note (XLSX), the first line in row `firstRow`: the 16-bit row of a record,
// counted from that of the first line, tells its line.
void WriteBlockCells(SheetOutput& out, const Octet* records, std::size_t size, std::int64_t firstRow);

// Writes lines of comma-separated text made from a block's cells (CSV).
void WriteCsvText(SheetOutput& out, const char* text, std::size_t size);

// Completes the file of an XLSX or CSV output and puts it in place. The
// workbook is written beside the run (StartClosingWorkbook), which
// meanwhile shows the status word "Writing", answers the pause key and
// Ctrl-C as it does while converting, and on a cancel ends the writing at
// once; one for a name written as it is is then copied there. A failure is
// reported and ends the run (254, or 253).
void CloseSheetOutput(SheetOutput& out);

// Removes what was written of an XLSX or CSV output that is not complete;
// an earlier file of that name stays as it was. Nothing is reported. Does
// nothing for WK1 (AbortOutput) and when nothing is open.
void AbortSheetOutput(SheetOutput& out);
