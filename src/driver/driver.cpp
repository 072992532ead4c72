#include "driver/driver.h"

#include "console/break_dialog.h"
#include "console/screen.h"
#include "convert/invalid_fields.h"
#include "convert/rows.h"
#include "convert/scan.h"
#include "convert/sheets.h"
#include "driver/command_line.h"
#include "layout/layout.h"
#include "layout/listing.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/terminal.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/reasons.h"
#include "run/report.h"
#include "run/run_fault.h"
#include "run/totals.h"
#include "wk1/output.h"
#include "wk1/prologue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr const char* kCoincide = "Source and target file names coincide";
constexpr const char* kUseW = "\nUse \\w command line parameter to specify unique output file.";

// The way round the row limit, after its warning (the kind's, RunKind()),
// which is given when the input is counted and again among the lines that
// close the run, where it stays on the last screen.
constexpr const char* kUseS = "\nUse /s to convert every line into several worksheets";

// The worksheets of the run: the part being written, counting from 1, and how
// many files the input fills (more than one only with /s, and only for WK1:
// a workbook takes every worksheet of the run).
std::int64_t currentPart = 0;
std::int64_t partCount = 1;
// Where the scan found the worksheets of /s, or the blocks of lines, to begin.
InputMarks inputMarks;

bool WritesWk1() {
  return options.outputKind == OutputKind::kWk1;
}

// "Cannot open WK1 File", in the kind's name.
std::string CannotOpenMessage() {
  return std::string("Cannot open ") + RunKind().name + " File";
}

// The input was cut at the row limit.
bool rowsCut = false;

// The worksheet is written as it is: a device, a pipe, standard output.
bool worksheetAsItIs = false;

[[noreturn]] void RefuseNames(const std::string& message, const std::string& detail) {
  RefuseCommandLine(message, detail, true);
}

// True when the last component of the name has something before its
// extension: "outdir/.WK1" (or ".xlsx") names no file but a hidden one.
bool NamesAFile(const std::string& name) {
  return !SplitPath(name).name.empty();
}

// Writing the worksheet would destroy a file it is read from.
bool NamesAnInput(const std::string& worksheetName) {
  return IsRunInput(worksheetName) || SameFile(worksheetName, options.layoutName);
}

// Settles how the input is read: by name, or from a descriptor (standard
// input, /dev/fd/N), whose stream is copied as it is counted. An input
// without a name has no worksheet name to give.
void SettleInput() {
  int error = 0;
  if (!SettleRunInput(options.inputName, options.standardInput != 0, error)) {
    ReportError("Error reading input file", WithReason(options.inputName, error));
    EndRun(kExitFileFault);
  }
  if (!options.outputName.empty() || !RunInputIsDescriptor()) return;
  if (RunInputIsStandardInput()) {
    RefuseCommandLine("A worksheet name (/wNAME) is needed when the input is standard input", "", false);
  }
  RefuseCommandLine("A worksheet name (/wNAME) is needed when the input is", options.inputName, false);
}

// Completes and checks the file names: an input is given, the worksheet name
// is derived when /w was not used, a layout is given, the worksheet is
// neither the input nor the layout file, and its name names a file. A
// worksheet written as it is (a device, a pipe, standard output) is never
// a terminal, and takes no more than one file: with /s a WK1 worksheet
// each 8192 lines is refused, a workbook's further worksheets are in its
// one file, and comma-separated text has none.
void SettleFileNames() {
  if (options.inputName.empty()) RefuseNames("Input ascii file not specified", "");
  SettleInput();
  if (options.outputName.empty() && DefaultOutputName(options.inputName, options.outputName)) {
    RefuseNames(kCoincide, kUseW);
  }
  if (options.layoutName.empty()) RefuseNames("Layout file not specified", "");
  if (NamesAnInput(options.outputName)) RefuseNames(kCoincide, kUseW);
  if (!NamesAFile(options.outputName)) {
    ReportError(CannotOpenMessage(), options.outputName);
    EndRun(kExitFileFault);
  }
  const WriteTarget target = LookAtWriteTarget(options.outputName);
  worksheetAsItIs = target.asItIs;
  if (target.terminal) RefuseCommandLine("A worksheet is not written to a terminal", "", false);
  if (target.asItIs && options.splitInput && WritesWk1()) {
    RefuseCommandLine("Several worksheets (/s) cannot be written to", options.outputName, false);
  }
}

// Asks before an existing worksheet is replaced; anything but Y ends the run.
// The question ends its line whatever the answer.
void ConfirmOverwrite(const std::string& name) {
  if (!AskYesNo(QuestionPlace::kQuestionLine, name, " already exists.  Overwrite? (Y/N) ")) {
    EndRun(kExitCommandLine);
  }
}

// Counts the input and applies the row limit.
void ScanAndLimitRows(FileTotals& totals) {
  ScanFault fault;
  inputMarks = InputMarks{};
  std::int16_t result = ScanInput(options.inputName, totals, fault, &inputMarks);
  if (result == kExitNoMemory) {
    ReportError("Memory allocation failure");
    EndRun(kExitNoMemory);
  }
  if (result != 0 && fault.inCopy) {
    ReportError("Error writing to file", WithReason(RunInputCopyName(), fault.error));
    EndRun(kExitFileFault);
  }
  if (result != 0) {
    ReportError("Error reading input file", WithReason(options.inputName, fault.error));
    EndRun(kExitFileFault);
  }
  const std::int64_t kept = LinesPerWorksheet();
  if (totals.rowCount > kept && !(options.splitInput && RunKind().splits)) {
    totals.rowCount = kept;
    rowsCut = true;
    ReportError(RunKind().rowsMessage, KeptRowsDetail(kept));
  }
}

// The names of the worksheets after the first are known once the input is
// counted. None may name the input or the layout file, and each that exists
// already is asked about; all before any worksheet is opened.
void SettlePartNames() {
  if (!WritesWk1()) return;
  for (std::int64_t part = 2; part <= partCount; ++part) {
    if (NamesAnInput(PartName(options.outputName, part))) RefuseNames(kCoincide, kUseW);
  }
  for (std::int64_t part = 2; part <= partCount; ++part) {
    std::string name = PartName(options.outputName, part);
    if (FileExists(name)) ConfirmOverwrite(name);
  }
}

void PaintScreen(const FileTotals& totals) {
  ShowParameters(totals.rowCount, totals.fieldCount, totals.includedCount);
  ShowStatusPanel(totals.rowCount);
  OpenMessageWindow();
}

// Reports that a file of the run could not be opened, `named` with its
// reason, and ends the run with 254.
[[noreturn]] void RefuseOutput(const std::string& named) {
  // Past the first worksheet the panels are up, and the failure shows there.
  if (options.verbose && MessageWindowOpen()) {
    ShowStatusWord("Error - File I/O");
    WriteMessage("\n" + CannotOpenMessage() + " ");
    WriteMessage(named);
  } else {
    ReportError(CannotOpenMessage(), named);
  }
  EndRun(kExitFileFault);
}

// The prologue of WK1 worksheet `part`: the range and index for the lines
// it is to hold, the column widths, the settings and the heading row.
void WriteWorksheetPrologue(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals, std::int64_t part) {
  std::int64_t lines = std::min<std::int64_t>(totals.rowCount - (part - 1) * kMaxRows, kMaxRows);
  auto rows = static_cast<std::int16_t>(lines + (options.titles ? 1 : 0));
  WriteBof(out);
  WriteRange(out, rows, totals.includedCount);
  WriteCellIndex(out, rows, totals.includedCount);
  WriteColumnWidths(out, fields, totals);
  WriteSettingsBlock(out);
  if (options.titles) WriteTitleRow(out, fields, totals);
}

// Opens the next worksheet and writes its prologue: a WK1 file of its own,
// or a further worksheet of the workbook, whose file is opened with the
// first.
void OpenPart(const FieldSpec* fields, const FileTotals& totals) {
  ++currentPart;
  if (WritesWk1() || currentPart == 1) {
    std::string name = PartName(options.outputName, currentPart);
    if (!OpenSheetOutput(sheets, worksheet, name, fields, totals)) RefuseOutput(NamedOpenFault(sheets, name));
  }
  if (currentPart == 1 && options.listLayout) WriteLayoutListing(fields, totals);
  if (currentPart == 1 && options.verbose) PaintScreen(totals);
  if (!WritesWk1()) {
    if (currentPart == 1) {
      PrepareLineCells(sheets, fields, totals);
    }
    BeginSheet(sheets, fields, totals, currentPart);
    return;
  }
  WriteWorksheetPrologue(worksheet, fields, totals, currentPart);
}

// The worksheets of /s converted side by side: each after the first opened
// ahead, its prologue written on its worker, and counted as the run's
// current one once complete.
bool OpenSidePart(Wk1Output& out, std::int64_t part) {
  return OpenOutput(out, PartName(options.outputName, part));
}

void RefuseSidePart(std::int64_t part, int error) {
  RefuseOutput(WithReason(PartName(options.outputName, part), error));
}

void FinishSidePart(std::int64_t part) {
  currentPart = part;
}

const WorksheetParts kSideParts{OpenSidePart, RefuseSidePart, WriteWorksheetPrologue, FinishSidePart};

// The conversion's turn to a new worksheet: a full WK1 worksheet gets its
// EOF and waits, written out, to be put in place with the others at the
// end; a workbook goes on with its next worksheet.
void NextPart(SheetOutput& out, const FieldSpec* fields, const FileTotals& totals) {
  if (out.kind == OutputKind::kWk1) {
    WriteEof(*out.wk1);
    FinishOutput(*out.wk1);
  }
  OpenPart(fields, totals);
}

// The lines that close a complete run, made before the files are put in
// place, since from then on nothing may run out of memory: how many fields
// could not be read, the row limit's warning again with the way round it,
// and the success line of every file written.
std::string ClosingText() {
  std::string text = InvalidFieldSummary();
  if (rowsCut) text += std::string("\n") + RunKind().rowsMessage + KeptRowsDetail(LinesPerWorksheet()) + kUseS;
  const std::int64_t files = WritesWk1() ? currentPart : 1;
  for (std::int64_t part = 1; part <= files; ++part) {
    text += "\n" + PartName(options.outputName, part) + " successfully created.";
  }
  return text;
}

// The failure a conversion ends with when the standard library found no
// memory for a string or a container, wherever that was: before the panels
// "Memory allocation failure" on standard output, once they are up the
// status word "Error - Memory" and "\nMemory allocation error" in the
// message window (both only with messages on). Takes no memory itself.
void ReportMemoryFault() {
  if (options.verbose && MessageWindowOpen()) {
    ShowStatusWord("Error - Memory");
    WriteMessage("\nMemory allocation error");
  } else {
    ReportError("Memory allocation failure");
  }
}

// The layout, given back however the run ends.
struct LayoutRelease {
  void operator()(FieldSpec* fields) const { ReleaseLayout(fields); }
};
using HeldLayout = std::unique_ptr<FieldSpec, LayoutRelease>;

// The run, step by step. Returns after a complete run; every fault has
// been reported where it was found and ends the run with a RunFault (or,
// from the standard library, std::bad_alloc).
void Convert(int argc, const char* const* argv) {
  currentPart = 0;
  partCount = 1;
  rowsCut = false;
  worksheetAsItIs = false;
  ParseCommandLine(argc, argv);
  SettleFileNames();
  // Keys come from the terminal when standard input holds the data.
  SettleKeyboard(RunInputIsStandardInput());
  EnterKeyboardMode();
  if (!worksheetAsItIs && FileExists(options.outputName)) ConfirmOverwrite(options.outputName);
  if (options.defaultYear == -1) options.defaultYear = CurrentYear();

  FileTotals totals;
  HeldLayout fields(ReadLayout(options.layoutName, totals));
  if (totals.includedCount > RunKind().mostColumns) {
    ReportError(RunKind().columnsMessage);
    EndRun(kExitLayoutFault);
  }
  ScanAndLimitRows(totals);
  partCount = WritesWk1() ? WorksheetCount(totals.rowCount) : 1;
  SettlePartNames();

  OpenPart(fields.get(), totals);
  ConvertRows(options.inputName, sheets, fields.get(), totals, options.titles, NextPart, &kSideParts,
              &inputMarks);
  if (!WritesWk1()) {
    const std::string closing = options.verbose ? ClosingText() : std::string();
    CloseSheetOutput(sheets);
    if (options.verbose) WriteMessage(closing);
    return;
  }
  // Side by side the last worksheet is finished already.
  if (worksheet.open) {
    WriteEof(worksheet);
    FinishOutput(worksheet);
  }
  const std::string closing = options.verbose ? ClosingText() : std::string();
  PlaceOutputs(worksheet);
  if (options.verbose) WriteMessage(closing);
}

}  // namespace

int RunConversion(int argc, const char* const* argv) {
  InstallBreakHandler(OnCtrlBreak);
  SetScreenHandlers(SuspendScreen, RefreshScreen);
  SetExitHandler(RestoreCursor);

  // The one way out of a run: whatever ended it early has been reported and
  // the block pass closed on the way up; the worksheets of the run are
  // removed here, earlier ones of those names staying as they were.
  int errorlevel = kExitSuccess;
  if (KeepEndReserve()) {
    std::set_new_handler(EndRunForMemory);
    try {
      Convert(argc, argv);
    } catch (const RunFault& fault) {
      errorlevel = fault.errorlevel;
    } catch (const std::bad_alloc&) {
      ReportMemoryFault();
      errorlevel = kExitNoMemory;
    }
    std::set_new_handler(nullptr);
    ReleaseEndReserve();
  } else {
    ReportMemoryFault();
    errorlevel = kExitNoMemory;
  }
  // A complete run has put its files in place; this gives back what the
  // output held.
  AbortSheetOutput(sheets);
  if (errorlevel != kExitSuccess) AbortOutput(worksheet);
  ForgetRunInput();
  LeaveTerminal();
  return errorlevel;
}

bool DefaultOutputName(const std::string& inputName, std::string& outputName) {
  PathParts parts = SplitPath(inputName);
  std::string extension = parts.extension;
  std::string kindExtension = RunKind().extension;
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : kindExtension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == kindExtension) return true;
  parts.extension = RunKind().extension;
  outputName = MergePath(parts);
  return false;
}

std::string PartName(const std::string& outputName, std::int64_t part) {
  if (part == 1) return outputName;
  PathParts parts = SplitPath(outputName);
  parts.name += "-" + std::to_string(part);
  return MergePath(parts);
}

std::int16_t CurrentYear() {
  return static_cast<std::int16_t>(CalendarYearSince1900());
}
