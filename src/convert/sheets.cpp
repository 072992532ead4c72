#include "convert/sheets.h"

#include "console/screen.h"
#include "convert/fields.h"
#include "csv/fields.h"
#include "csv/rows.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/library_support.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/temporary_folder.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"
#include "run/utf8.h"
#include "wk1/cells.h"
#include "wk1/prologue.h"
#include "xlsx/sheet_names.h"

#include <algorithm>
#include <cstring>

SheetOutput sheets;

namespace {

// How often the writing of a workbook looks for a key and a signal.
constexpr int kWritingPollMilliseconds = 50;

// Ends the run on a failed write of the file: with messages on the status
// word "Error - File I/O" and "\nError writing to file NAME", the reason
// after it where there is one, or for a lack of memory "Error - Memory" and
// "\nMemory allocation error".
[[noreturn]] void FailWrite(const SheetOutput& out, int errorlevel, const std::string& reason) {
  if (options.verbose) {
    if (errorlevel == kExitNoMemory) {
      ShowStatusWord("Error - Memory");
      WriteMessage("\nMemory allocation error");
    } else {
      ShowStatusWord("Error - File I/O");
      WriteMessage("\nError writing to file ");
      WriteMessage(out.name);
      if (!reason.empty()) WriteMessage(" (" + reason + ")");
    }
  }
  EndRun(errorlevel == kExitNoMemory ? kExitNoMemory : kExitFileFault);
}

// The system's text for `error`, the reason of a failed call; empty for 0.
std::string SystemReason(int error) {
  return error == 0 ? std::string() : SystemErrorText(error);
}

[[noreturn]] void FailWorkbook(const SheetOutput& out) {
  FailWrite(out, out.workbook.fault.errorlevel, out.workbook.fault.reason);
}

void* TakeMemory(const SheetOutput& out, std::size_t size) {
  void* memory = AllocateMemory(size);
  if (!memory) FailWrite(out, kExitNoMemory, "");
  return memory;
}

// Writes one record's cell into row `row` of the workbook's current
// worksheet.
bool WriteRecordCell(SheetOutput& out, const CellRecord& record, std::int64_t row) {
  const int column = record.cell.column;
  switch (record.opcode) {
    case kOpcodeLabel: return WriteWorkbookText(out.workbook, column, row, record.prefix, record.text, out.encoding);
    case kOpcodeNumber: return WriteWorkbookNumber(out.workbook, column, row, record.format, record.value);
    default: return WriteWorkbookError(out.workbook, column, row, record.format);
  }
}

void WriteRecordsToWorkbook(SheetOutput& out, const Octet* records, std::size_t size, std::int64_t firstRow) {
  const auto firstWord = static_cast<std::uint16_t>(firstRow);
  CellRecord record;
  for (const Octet* at = records; at < records + size;) {
    at += ReadCellRecord(at, record);
    const auto line = static_cast<std::uint16_t>(static_cast<std::uint16_t>(record.cell.row) - firstWord);
    if (!WriteRecordCell(out, record, firstRow + line)) FailWorkbook(out);
  }
}

void WriteCsvLine(SheetOutput& out, const Octet* records, std::size_t size) {
  const char* end = PutCsvLine(out.csvLine, records, size, out.columns, out.csvSlots, out.encoding);
  if (!PutCsvText(out.csv, out.csvLine, static_cast<std::size_t>(end - out.csvLine))) {
    FailWrite(out, kExitFileFault, SystemReason(out.csv.file.file.error));
  }
}

// The wait for the writing of the workbook, which answers the pause key and
// Ctrl-C meanwhile; the writing stops while the pause question waits.
void AwaitWorkbook(SheetOutput& out) {
  if (options.verbose) ShowStatusWord("Writing");
  while (!WaitWorkbookClose(out.workbook, kWritingPollMilliseconds)) {
    PollBreak();
    if (options.verbose && KeyWaiting()) {
      PauseWorkbookClose(out.workbook);
      struct Resume {
        const Workbook& book;
        ~Resume() { ResumeWorkbookClose(book); }
      } resume{out.workbook};
      PauseRun("Writing");
    }
  }
}

// Copies the workbook, complete and checked in the temporary folder, to the
// name written as it is, and lets go of the copy. A key and a signal are
// looked at between its parts, as while it was written; a failed write (a
// pipe whose reader has gone among them) ends the run with 254.
void CopyWorkbook(SheetOutput& out) {
  constexpr std::size_t kPart = std::size_t{1} << 20;
  const std::string path = ReopenablePath(out.workbookCopy);
  const std::int64_t size = FileSizeOf(path);
  if (size < 0) FailWrite(out, kExitFileFault, "the workbook written in the temporary folder could not be read");
  std::string bytes;
  for (std::int64_t offset = 0; offset < size;) {
    PollBreak();
    const auto part = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kPart));
    if (!ReadFileRange(path, offset, part, bytes)) {
      FailWrite(out, kExitFileFault, "the workbook written in the temporary folder could not be read");
    }
    if (!WriteOutputFile(out.workbookFile.file, bytes.data(), bytes.size())) {
      FailWrite(out, kExitFileFault, SystemReason(out.workbookFile.file.error));
    }
    offset += static_cast<std::int64_t>(part);
  }
  CloseOutputFile(out.workbookCopy);
}

// The most bytes of a heading: its label's, as code page 850 in UTF-8 when
// the labels are UTF-8 and it is none.
std::size_t HeadingBytes(const SheetOutput& out, const FieldSpec& field) {
  const std::size_t size = std::strlen(field.label);
  return out.encoding == LabelEncoding::kUtf8 ? size * kMostUtf8BytesOfCodePage850 : size;
}

// The heading row as a row of label records, as in the WK1. Read as UTF-8,
// a label that is not is read as code page 850.
void WriteHeadings(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals) {
  CellBuffer& cells = out.lineCells;
  cells.used = 0;
  if (out.encoding != LabelEncoding::kUtf8) {
    WriteTitleRow(cells, fields, totals);
    return;
  }
  for (int i = 0; i < totals.fieldCount; ++i) {
    const FieldSpec& field = fields[i];
    if (!field.include) continue;
    std::string_view label(field.label);
    char text[sizeof field.label * kMostUtf8BytesOfCodePage850];
    if (!IsValidUtf8(label)) label = std::string_view(text, static_cast<std::size_t>(PutCodePage850AsUtf8(text, label) - text));
    WriteLabelCell(cells, label, static_cast<std::int16_t>(label.size()), CellAddress{field.column, 0}, options.labelPrefix);
  }
}

// The XML of a worksheet row and of a cell holds at most this many bytes
// around the cell's text (<row r="1048576" spans="1:16384">, <c
// r="XFD1048576" s="99" t="inlineStr"><is><t xml:space="preserve">, a
// number's <v>-1.797693134862316E+308</v>), and a byte of a label's text
// at most 7 (an escape _x001F_).
constexpr std::uint64_t kMostRowXml = 64;
constexpr std::uint64_t kMostCellXml = 100;
constexpr std::uint64_t kMostTextByteXml = 7;

// A workbook needs ZIP64 when a worksheet may pass the 4 GiB that a zip
// file without it holds: its rows of the layout's most cells. Without that
// need it is left off, since not every reader may take it.
bool NeedsZip64(const FieldSpec* fields, const FileTotals& totals) {
  std::uint64_t rowBytes = kMostRowXml;
  for (int i = 0; i < totals.fieldCount; ++i) {
    if (fields[i].include) rowBytes += kMostCellXml + kMostTextByteXml * LineBytesOf(static_cast<std::size_t>(fields[i].length));
  }
  const auto rows = static_cast<std::uint64_t>(std::min(totals.rowCount, LinesPerWorksheet()) + 1);
  return rows * rowBytes >= std::uint64_t{0xFFFFFFFF} - (std::uint64_t{1} << 24);
}

}  // namespace

bool OpenSheetOutput(SheetOutput& out, Wk1Output& wk1, const std::string& name, const FieldSpec* fields,
                     const FileTotals& totals) {
  out.kind = options.outputKind;
  out.wk1 = &wk1;
  out.name = name;
  out.encoding = options.utf8Input ? LabelEncoding::kUtf8 : LabelEncoding::kCodePage850;
  out.columns = totals.includedCount;
  out.worksheets = 0;
  out.openReason.clear();
  switch (out.kind) {
    case OutputKind::kWk1: return OpenOutput(wk1, name);
    case OutputKind::kCsv: return OpenCsvOutput(out.csv, name);
    case OutputKind::kXlsx: break;
  }
  if (!OpenStagedFile(out.workbookFile, name)) return false;
  out.workbookFileOpen = true;
  AddRemoveOnAbort(StagedFileToRemove(out.workbookFile));
  const OutputFile* written = &out.workbookFile.file;
  if (out.workbookFile.asItIs) {
    if (!OpenScratchFile(out.workbookCopy)) {
      out.openReason = WithReason("no file could be made in the temporary folder " + TemporaryFolder(),
                                  out.workbookCopy.error);
      AbortSheetOutput(out);
      return false;
    }
    written = &out.workbookCopy;
  }
  if (OpenWorkbook(out.workbook, ReopenablePath(*written), name, NeedsZip64(fields, totals))) return true;
  const bool noMemory = out.workbook.fault.errorlevel == kExitNoMemory;
  AbortSheetOutput(out);
  if (noMemory) {
    ReportError("Memory allocation failure");
    EndRun(kExitNoMemory);
  }
  return false;
}

std::string NamedOpenFault(const SheetOutput& out, const std::string& name) {
  switch (out.kind) {
    case OutputKind::kWk1: return WithReason(name, out.wk1->file.file.error);
    case OutputKind::kCsv: return WithReason(name, out.csv.file.file.error);
    case OutputKind::kXlsx: break;
  }
  if (!out.openReason.empty()) return name + " (" + out.openReason + ")";
  if (!out.workbook.fault.reason.empty()) return name + " (" + out.workbook.fault.reason + ")";
  return WithReason(name, out.workbookFile.file.error);
}

void PrepareLineCells(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals) {
  if (out.kind == OutputKind::kWk1) return;
  std::size_t headingRecords = 0;
  std::size_t headingText = static_cast<std::size_t>(out.columns);
  for (int i = 0; i < totals.fieldCount; ++i) {
    if (!fields[i].include) continue;
    headingRecords += LabelRecordSize(HeadingBytes(out, fields[i]));
    headingText += MostCsvLabelBytes(HeadingBytes(out, fields[i]), out.encoding);
  }
  const std::size_t lineBytes = std::max(MostLineBytes(fields, totals.fieldCount), headingRecords);
  out.lineCells.capacity = lineBytes;
  // Room for the whole-field writers to store past the cells' end.
  out.lineCells.bytes = static_cast<Octet*>(TakeMemory(out, lineBytes + kCellBufferSlack));
  out.lineCells.used = 0;
  out.lineCells.stoppedAt = CellBuffer::kNoFault;
  out.lineCells.reportsFaults = true;
  if (out.kind != OutputKind::kCsv) return;
  out.csvLine = static_cast<char*>(TakeMemory(out, std::max(MostCsvLineBytes(fields, totals.fieldCount, out.columns), headingText)));
  const auto slots = static_cast<std::size_t>(out.columns);
  out.csvSlots = static_cast<const Octet**>(TakeMemory(out, slots * sizeof(const Octet*)));
  std::fill_n(out.csvSlots, slots, nullptr);
}

void BeginSheet(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals, std::int64_t part) {
  if (out.kind == OutputKind::kWk1) return;
  ++out.worksheets;
  if (out.kind == OutputKind::kXlsx) {
    Workbook& book = out.workbook;
    // An input read from a descriptor (standard input, /dev/fd/N) has no
    // name of its own: the worksheets take the workbook's.
    const std::string& named = RunInputIsDescriptor() ? options.outputName : options.inputName;
    if (!AddWorksheet(book, WorksheetName(named, part))) FailWorkbook(out);
    for (int i = 0; i < totals.fieldCount; ++i) {
      if (fields[i].include && !SetColumnWidth(book, fields[i].column, ColumnWidth(fields[i]))) FailWorkbook(out);
    }
    if (options.titles && !FreezeHeadingRow(book)) FailWorkbook(out);
  }
  if (!options.titles) return;
  WriteHeadings(out, fields, totals);
  WriteLineCells(out, 0);
}

void WriteLineCells(SheetOutput& out, std::int64_t row) {
  CellBuffer& cells = out.lineCells;
  if (out.kind == OutputKind::kXlsx) {
    WriteRecordsToWorkbook(out, cells.bytes, cells.used, row);
  } else if (out.kind == OutputKind::kCsv) {
    WriteCsvLine(out, cells.bytes, cells.used);
  }
  cells.used = 0;
}

void WriteBlockCells(SheetOutput& out, const Octet* records, std::size_t size, std::int64_t firstRow) {
  WriteRecordsToWorkbook(out, records, size, firstRow);
}

void WriteCsvText(SheetOutput& out, const char* text, std::size_t size) {
  if (!PutCsvText(out.csv, text, size)) FailWrite(out, kExitFileFault, SystemReason(out.csv.file.file.error));
}

void CloseSheetOutput(SheetOutput& out) {
  if (out.kind == OutputKind::kCsv) {
    if (!CommitCsvOutput(out.csv)) FailWrite(out, kExitFileFault, SystemReason(out.csv.file.file.error));
    return;
  }
  if (out.kind != OutputKind::kXlsx) return;
  if (!StartClosingWorkbook(out.workbook)) FailWorkbook(out);
  AwaitWorkbook(out);
  if (!FinishClosingWorkbook(out.workbook)) FailWorkbook(out);
  if (out.workbookFile.asItIs) CopyWorkbook(out);
  if (!CommitStagedFile(out.workbookFile)) FailWrite(out, kExitFileFault, SystemReason(out.workbookFile.file.error));
  out.workbookFileOpen = false;
  SetRemoveOnAbort("");
  if (options.verbose) ShowStatusWord("Done");
}

void AbortSheetOutput(SheetOutput& out) {
  DiscardCsvOutput(out.csv);
  DiscardWorkbook(out.workbook);
  CloseOutputFile(out.workbookCopy);
  if (out.workbookFileOpen) {
    DiscardStagedFile(out.workbookFile);
    out.workbookFileOpen = false;
  }
  ReleaseMemory(out.lineCells.bytes);
  out.lineCells = CellBuffer{};
  ReleaseMemory(out.csvLine);
  out.csvLine = nullptr;
  ReleaseMemory(static_cast<void*>(out.csvSlots));
  out.csvSlots = nullptr;
}
