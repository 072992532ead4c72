#include "xlsx/workbook.h"

#include "platform/child_task.h"
#include "platform/library_support.h"
#include "platform/shared_library.h"
#include "platform/temporary_folder.h"
#include "run/exit_codes.h"
#include "xlsx/cell_text.h"
#include "xlsx/number_formats.h"
#include "xlsx/zip_directory.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

// The functions of the library that this module calls, found when the first
// workbook is opened. Loading the library, and the libraries it needs
// (libcrypto the largest), costs a process about 2 ms and 2 MiB: a run
// that writes no workbook does not load it.
struct LibraryCalls {
  decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::format_set_align) format_set_align = nullptr;
  decltype(&::format_set_num_format) format_set_num_format = nullptr;
  decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
  decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::worksheet_write_formula_str) worksheet_write_formula_str = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::lxw_workbook_free) lxw_workbook_free = nullptr;
};

LibraryCalls calls;

template <typename Function>
bool FindCall(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SharedLibrarySymbol(library, name));
  return function != nullptr;
}

// Loads the library once; false, with the reason, when it cannot be loaded
// or lacks a function.
bool LoadLibraryCalls(std::string& why) {
  static bool loaded = false;
  if (loaded) return true;
  void* library = LoadSharedLibrary(KOLVERTA_XLSXWRITER_SONAME, why);
  if (!library) return false;
  const bool found = FindCall(library, "workbook_new_opt", calls.workbook_new_opt) &&
                     FindCall(library, "workbook_add_worksheet", calls.workbook_add_worksheet) &&
                     FindCall(library, "workbook_validate_sheet_name", calls.workbook_validate_sheet_name) &&
                     FindCall(library, "workbook_add_format", calls.workbook_add_format) &&
                     FindCall(library, "format_set_align", calls.format_set_align) &&
                     FindCall(library, "format_set_num_format", calls.format_set_num_format) &&
                     FindCall(library, "worksheet_set_column", calls.worksheet_set_column) &&
                     FindCall(library, "worksheet_freeze_panes", calls.worksheet_freeze_panes) &&
                     FindCall(library, "worksheet_write_string", calls.worksheet_write_string) &&
                     FindCall(library, "worksheet_write_number", calls.worksheet_write_number) &&
                     FindCall(library, "worksheet_write_formula_str", calls.worksheet_write_formula_str) &&
                     FindCall(library, "workbook_close", calls.workbook_close) &&
                     FindCall(library, "lxw_workbook_free", calls.lxw_workbook_free);
  if (!found) {
    why = std::string(KOLVERTA_XLSXWRITER_SONAME) + " lacks a function this program calls";
    return false;
  }
  loaded = true;
  return true;
}

// What each error code of the library means for the run: its errorlevel and
// what the message says happened. In the order of the codes, every one of
// them.
struct LibraryError {
  lxw_error code;
  int errorlevel;
  const char* reason;
};

// clang-format off
constexpr LibraryError kLibraryErrors[] = {
    {LXW_NO_ERROR,                                  0,              ""},
    {LXW_ERROR_MEMORY_MALLOC_FAILED,                kExitNoMemory,  "memory was not available"},
    {LXW_ERROR_CREATING_XLSX_FILE,                  kExitFileFault, "the workbook file could not be created"},
    {LXW_ERROR_CREATING_TMPFILE,                    kExitFileFault, "a temporary file could not be created in the temporary folder"},
    {LXW_ERROR_READING_TMPFILE,                     kExitFileFault, "a temporary file could not be read back"},
    {LXW_ERROR_ZIP_FILE_OPERATION,                  kExitFileFault, "the workbook file could not be written"},
    {LXW_ERROR_ZIP_PARAMETER_ERROR,                 kExitFileFault, "the zip container could not be written"},
    {LXW_ERROR_ZIP_BAD_ZIP_FILE,                    kExitFileFault, "the workbook grew past the 4 GiB that a zip file without ZIP64 holds"},
    {LXW_ERROR_ZIP_INTERNAL_ERROR,                  kExitFileFault, "the zip container could not be written"},
    {LXW_ERROR_ZIP_FILE_ADD,                        kExitFileFault, "a part could not be added to the workbook file"},
    {LXW_ERROR_ZIP_CLOSE,                           kExitFileFault, "the workbook file could not be completed"},
    {LXW_ERROR_FEATURE_NOT_SUPPORTED,               kExitFileFault, "the library cannot do what was asked"},
    {LXW_ERROR_NULL_PARAMETER_IGNORED,              kExitFileFault, "the library was given nothing to write"},
    {LXW_ERROR_PARAMETER_VALIDATION,                kExitFileFault, "the library refused a setting"},
    {LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED,           kExitFileFault, "a worksheet name is longer than 31 characters"},
    {LXW_ERROR_INVALID_SHEETNAME_CHARACTER,         kExitFileFault, "a worksheet name holds a character a name may not hold"},
    {LXW_ERROR_SHEETNAME_START_END_APOSTROPHE,      kExitFileFault, "a worksheet name begins or ends with an apostrophe"},
    {LXW_ERROR_SHEETNAME_ALREADY_USED,              kExitFileFault, "a worksheet name is used twice"},
    {LXW_ERROR_32_STRING_LENGTH_EXCEEDED,           kExitFileFault, "a text is longer than 32 characters"},
    {LXW_ERROR_128_STRING_LENGTH_EXCEEDED,          kExitFileFault, "a text is longer than 128 characters"},
    {LXW_ERROR_255_STRING_LENGTH_EXCEEDED,          kExitFileFault, "a text is longer than 255 characters"},
    {LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED,          kExitFileFault, "a label is longer than the 32767 characters a cell holds"},
    {LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND,       kExitFileFault, "the library lost a text"},
    {LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE,        kExitFileFault, "a cell lies outside the worksheet or above a row already written"},
    {LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED,   kExitFileFault, "a link is too long"},
    {LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED,  kExitFileFault, "a worksheet holds too many links"},
    {LXW_ERROR_IMAGE_DIMENSIONS,                    kExitFileFault, "an image cannot be measured"},
};
// clang-format on

constexpr bool EveryCodeInOrder() {
  for (std::size_t i = 0; i < std::size(kLibraryErrors); ++i) {
    if (kLibraryErrors[i].code != static_cast<lxw_error>(i)) return false;
  }
  return std::size(kLibraryErrors) == LXW_MAX_ERRNO;
}
static_assert(EveryCodeInOrder(), "kLibraryErrors names every error code of the library, in order");

// The text formats, one for each alignment, and the number formats, one for
// each WK1 format byte without its protection bit, each made when first used.
constexpr std::size_t kAlignments = 3;
constexpr std::size_t kFormatBytes = 128;

}  // namespace

struct WorkbookState {
  lxw_workbook* library = nullptr;
  std::string path;
  std::string shownName;
  std::string temporaryFolder;
  std::vector<lxw_worksheet*> sheets;  // the N-th (from 1) is xl/worksheets/sheetN.xml in the file
  lxw_format* textFormats[kAlignments] = {};
  lxw_format* numberFormats[kFormatBytes] = {};
  std::string text;  // the last label's text, kept for its capacity
  std::uint64_t fileSizeSignals = 0;
  // The close: its child process, or its result when it ran here; the
  // bytes each worksheet's rows file held before it; what the library said
  // in the child.
  ChildTask closing;
  bool closingStarted = false;
  bool closedHere = false;
  lxw_error closedHereCode = LXW_NO_ERROR;
  bool fileSizeLimitMet = false;
  std::vector<long> rowBytes;
  std::string closeWords;
};

namespace {

// The library's complaints, as one line without its own markers, the file
// by the name it is shown by.
std::string LibraryWords(const WorkbookState* state) {
  std::string caught = CaughtErrorText();
  if (state && !state->closeWords.empty()) caught += (caught.empty() ? "" : "\n") + state->closeWords;
  if (state && state->path != state->shownName) {
    for (std::size_t at = caught.find(state->path); at != std::string::npos; at = caught.find(state->path, at + state->shownName.size())) {
      caught.replace(at, state->path.size(), state->shownName);
    }
  }
  std::string words;
  std::size_t start = 0;
  while (start < caught.size()) {
    std::size_t end = caught.find('\n', start);
    if (end == std::string::npos) end = caught.size();
    std::string line = caught.substr(start, end - start);
    start = end + 1;
    // "[ERROR][file.c:123]: text", "[ERROR] function(): text", "[WARNING]: text"
    while (!line.empty() && line.front() == '[') {
      std::size_t close = line.find(']');
      if (close == std::string::npos) break;
      line.erase(0, close + 1);
    }
    if (!line.empty() && line.front() == ':') line.erase(0, 1);
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    if (line.empty()) continue;
    if (!words.empty()) words += "; ";
    words += line;
  }
  return words;
}

// Notes the fault unless one is noted already; always false, for the caller
// to return.
bool Fail(Workbook& book, int errorlevel, const std::string& reason) {
  if (book.fault.errorlevel != 0) return false;
  book.fault.errorlevel = errorlevel;
  book.fault.reason = reason;
  std::string words = LibraryWords(book.state);
  if (!words.empty()) book.fault.reason += " (the library said: " + words + ")";
  return false;
}

bool FailWith(Workbook& book, lxw_error code) {
  const LibraryError& error = kLibraryErrors[code < LXW_MAX_ERRNO ? code : LXW_ERROR_PARAMETER_VALIDATION];
  return Fail(book, error.errorlevel, error.reason);
}

bool Check(Workbook& book, lxw_error code) {
  return code == LXW_NO_ERROR || FailWith(book, code);
}

// The workbook can be written to: one is open and nothing failed.
bool Usable(const Workbook& book) {
  return book.state != nullptr && book.fault.errorlevel == 0;
}

// A worksheet is there to be written to; a call before the first one is a
// fault.
bool HasSheet(Workbook& book) {
  if (!Usable(book)) return false;
  return !book.state->sheets.empty() || FailWith(book, LXW_ERROR_NULL_PARAMETER_IGNORED);
}

lxw_worksheet* CurrentSheet(const Workbook& book) {
  return book.state->sheets.back();
}

// A new format of the workbook, or nullptr with the fault noted: the library
// takes no memory for granted but hands back nothing when there is none.
lxw_format* NewFormat(Workbook& book) {
  lxw_format* format = calls.workbook_add_format(book.state->library);
  if (!format) FailWith(book, LXW_ERROR_MEMORY_MALLOC_FAILED);
  return format;
}

lxw_format* TextFormat(Workbook& book, char prefix) {
  const TextAlignment alignment = AlignmentOf(prefix);
  lxw_format*& format = book.state->textFormats[static_cast<std::size_t>(alignment)];
  if (format) return format;
  format = NewFormat(book);
  if (!format) return nullptr;
  switch (alignment) {
    case TextAlignment::kLeft: calls.format_set_align(format, LXW_ALIGN_LEFT); break;
    case TextAlignment::kRight: calls.format_set_align(format, LXW_ALIGN_RIGHT); break;
    case TextAlignment::kCentre: calls.format_set_align(format, LXW_ALIGN_CENTER); break;
  }
  return format;
}

lxw_format* NumberFormat(Workbook& book, std::uint8_t formatByte) {
  lxw_format*& format = book.state->numberFormats[formatByte % kFormatBytes];
  if (format) return format;
  format = NewFormat(book);
  if (!format) return nullptr;
  const std::string text = NumberFormatOf(formatByte);
  calls.format_set_num_format(format, text.c_str());
  return format;
}

// The library writes a double with 16 significant digits; near the largest
// double that form can read back as infinite. Such a value steps down to the
// nearest one whose form reads back finite.
double WritableNumber(double value) {
  constexpr double kSafe = 1e308;
  if (std::fabs(value) < kSafe) return value;
  for (;;) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, 15);
    *written.ptr = '\0';
    if (std::isfinite(std::strtod(text, nullptr))) return value;
    value = std::nextafter(value, 0.0);
  }
}

// Where a cell goes: the current worksheet, and the row and column as the
// library counts them.
struct CellTarget {
  lxw_worksheet* sheet = nullptr;
  lxw_row_t row = 0;
  lxw_col_t column = 0;
};

// The target of a cell of the current worksheet, or false with the fault
// noted when there is none or the cell lies outside a worksheet.
bool TargetOf(Workbook& book, int column, std::int64_t row, CellTarget& target) {
  if (!HasSheet(book)) return false;
  if (row < 0 || row >= kWorkbookRows || column < 0 || column >= kWorkbookColumns) {
    return FailWith(book, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
  }
  target = {CurrentSheet(book), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column)};
  return true;
}

// The library gives a file it no longer needs back only when it writes the
// workbook; a workbook given up closes them itself.
void CloseRowFiles(WorkbookState& state) {
  for (lxw_worksheet* sheet : state.sheets) {
    if (sheet && sheet->optimize_tmpfile) {
      std::fclose(sheet->optimize_tmpfile);  // NOLINT(cert-err33-c): a temporary file given up, already unlinked
      sheet->optimize_tmpfile = nullptr;
    }
  }
}

void EndState(Workbook& book) {
  delete book.state;
  book.state = nullptr;
  ReleaseErrorStream();
}

// What the file written holds: a complete zip directory with every part of
// the workbook, each worksheet at least as long as its rows were before the
// close.
bool CheckWrittenFile(Workbook& book, const std::vector<long>& rowBytes) {
  const std::string& path = book.state->path;
  // A device (say /dev/null) takes the workbook as it is and cannot be read
  // back.
  if (FileSizeOf(path) < 0) return true;
  std::vector<ZipMember> members;
  std::string why;
  if (!ReadZipDirectory(path, members, why)) return Fail(book, kExitFileFault, "the workbook file is incomplete: " + why);
  auto find = [&](const std::string& name) -> const ZipMember* {
    for (const ZipMember& member : members) {
      if (member.name == name) return &member;
    }
    return nullptr;
  };
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml"}) {
    if (!find(part)) return Fail(book, kExitFileFault, std::string("the workbook file lacks its part ") + part);
  }
  for (std::size_t i = 0; i < rowBytes.size(); ++i) {
    const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
    const ZipMember* sheet = find(name);
    if (!sheet) return Fail(book, kExitFileFault, "the workbook file lacks its part " + name);
    if (sheet->size < static_cast<std::uint64_t>(rowBytes[i])) {
      return Fail(book, kExitFileFault, "a worksheet was cut short in the temporary folder " + book.state->temporaryFolder);
    }
  }
  return true;
}

}  // namespace

bool OpenWorkbook(Workbook& book, const std::string& path, const std::string& shownName, bool zip64) {
  DiscardWorkbook(book);
  book.fault = WorkbookFault{};
  std::string why;
  if (!LoadLibraryCalls(why)) return Fail(book, kExitFileFault, "the library that writes workbooks could not be loaded: " + why);
  if (!CatchErrorStream()) return Fail(book, kExitNoMemory, "memory was not available");
  book.state = new WorkbookState;
  WorkbookState& state = *book.state;
  state.path = path;
  state.shownName = shownName;
  state.temporaryFolder = TemporaryFolder();
  CountFileSizeSignals();
  state.fileSizeSignals = FileSizeSignalCount();
  lxw_workbook_options settings{};
  settings.constant_memory = LXW_TRUE;
  settings.tmpdir = state.temporaryFolder.data();
  settings.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
  state.library = calls.workbook_new_opt(state.path.c_str(), &settings);
  if (!state.library) {
    Fail(book, kExitNoMemory, "memory was not available");
    EndState(book);
    return false;
  }
  return true;
}

bool AddWorksheet(Workbook& book, const std::string& name) {
  if (!Usable(book)) return false;
  WorkbookState& state = *book.state;
  if (!Check(book, calls.workbook_validate_sheet_name(state.library, name.c_str()))) return false;
  // The place is made first, so that a worksheet the library made is
  // always in the list whose temporary files a discard closes.
  state.sheets.push_back(nullptr);
  lxw_worksheet* sheet = calls.workbook_add_worksheet(state.library, name.c_str());
  if (!sheet) {
    // With a valid name the library fails only for want of memory or of its
    // temporary file, and says which.
    const bool memory = CaughtErrorText().find("emory") != std::string::npos;
    state.sheets.pop_back();
    return FailWith(book, memory ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_ERROR_CREATING_TMPFILE);
  }
  state.sheets.back() = sheet;
  return true;
}

bool SetColumnWidth(Workbook& book, int column, int width) {
  CellTarget target;
  if (!TargetOf(book, column, 0, target)) return false;
  return Check(book, calls.worksheet_set_column(target.sheet, target.column, target.column, width, nullptr));
}

bool FreezeHeadingRow(Workbook& book) {
  if (!HasSheet(book)) return false;
  calls.worksheet_freeze_panes(CurrentSheet(book), 1, 0);
  return true;
}

bool WriteWorkbookText(Workbook& book, int column, std::int64_t row, char prefix, std::string_view bytes,
                       LabelEncoding encoding) {
  CellTarget target;
  if (!TargetOf(book, column, row, target)) return false;
  lxw_format* format = TextFormat(book, prefix);
  if (!format) return false;
  std::string& text = book.state->text;
  MakeWorkbookText(bytes, text, encoding);
  return Check(book, calls.worksheet_write_string(target.sheet, target.row, target.column, text.c_str(), format));
}

bool WriteWorkbookNumber(Workbook& book, int column, std::int64_t row, std::uint8_t format, double value) {
  if (!std::isfinite(value)) return WriteWorkbookError(book, column, row, format);
  CellTarget target;
  if (!TargetOf(book, column, row, target)) return false;
  lxw_format* libraryFormat = NumberFormat(book, format);
  if (!libraryFormat) return false;
  return Check(book, calls.worksheet_write_number(target.sheet, target.row, target.column, WritableNumber(value), libraryFormat));
}

bool WriteWorkbookError(Workbook& book, int column, std::int64_t row, std::uint8_t format) {
  CellTarget target;
  if (!TargetOf(book, column, row, target)) return false;
  lxw_format* libraryFormat = NumberFormat(book, format);
  if (!libraryFormat) return false;
  return Check(book, calls.worksheet_write_formula_str(target.sheet, target.row, target.column, "=NA()", libraryFormat, ""));
}

namespace {

// The close itself, in the child process beside the program: the library
// writes the file; the report says what it returned, whether a write met
// the file-size limit and what the library printed.
// Writes all of the bytes to the report.
void Report(int report, const char* at, std::size_t left) {
  while (left > 0) {
    ssize_t put = write(report, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    at += put;
    left -= static_cast<std::size_t>(put);
  }
}

int CloseInChild(void* argument, int report) {
  WorkbookState& state = *static_cast<WorkbookState*>(argument);
  const lxw_error code = calls.workbook_close(state.library);
  const bool fileSizeLimitMet = FileSizeSignalCount() != state.fileSizeSignals;
  char head[32];
  const int size = std::snprintf(head, sizeof head, "%d %d\n", static_cast<int>(code), fileSizeLimitMet ? 1 : 0);
  Report(report, head, static_cast<std::size_t>(size));
  try {
    const std::string words = CaughtErrorText();
    Report(report, words.data(), words.size());
  } catch (const std::bad_alloc&) {
    // The library's words are lost; what it returned is reported.
  }
  return 0;
}

// Reads the child's report into the state: false when there is none (the
// child ended otherwise than by finishing its work).
bool ReadCloseReport(WorkbookState& state) {
  const ChildTask& task = state.closing;
  if (!task.exited || task.exitCode != 0) return false;
  const std::string& text = task.reportText;
  const std::size_t blank = text.find(' ');
  const std::size_t lineEnd = text.find('\n');
  if (blank == std::string::npos || lineEnd == std::string::npos || blank > lineEnd) return false;
  int code = -1;
  const auto read = std::from_chars(text.data(), text.data() + blank, code);
  state.closedHereCode = read.ec == std::errc() && code >= 0 && code < LXW_MAX_ERRNO ? static_cast<lxw_error>(code)
                                                                                     : LXW_ERROR_PARAMETER_VALIDATION;
  state.fileSizeLimitMet = text.substr(blank + 1, lineEnd - blank - 1) == "1";
  state.closeWords = text.substr(lineEnd + 1);
  return true;
}

}  // namespace

bool StartClosingWorkbook(Workbook& book) {
  if (!Usable(book)) {
    DiscardWorkbook(book);
    return false;
  }
  WorkbookState& state = *book.state;
  // The rows of each worksheet went into a temporary file whose writes the
  // library does not check; a failed one (a full disk, the file-size limit)
  // shows in the stream's error state, and what it held is the least its
  // worksheet holds in the file. Flushed here, nothing of it waits in a
  // buffer that the child would write again.
  state.rowBytes.clear();
  for (const lxw_worksheet* sheet : state.sheets) {
    std::FILE* rows = sheet->optimize_tmpfile;
    if (rows && (std::fflush(rows) != 0 || std::ferror(rows))) {
      Fail(book, kExitFileFault, "a temporary file could not be written in " + state.temporaryFolder);
      DiscardWorkbook(book);
      return false;
    }
    state.rowBytes.push_back(rows ? std::ftell(rows) : 0);
  }
  state.closingStarted = true;
  if (StartChildTask(state.closing, CloseInChild, &state)) return true;
  // No process to spare: the close runs here, and the program waits for it.
  state.closedHere = true;
  state.closedHereCode = calls.workbook_close(state.library);
  state.library = nullptr;
  state.sheets.clear();
  state.fileSizeLimitMet = FileSizeSignalCount() != state.fileSizeSignals;
  return true;
}

bool WaitWorkbookClose(Workbook& book, int milliseconds) {
  if (!book.state || !book.state->closingStarted || book.state->closedHere) return true;
  return WaitChildTask(book.state->closing, milliseconds);
}

void PauseWorkbookClose(const Workbook& book) {
  if (book.state && book.state->closingStarted) StopChildTask(book.state->closing);
}

void ResumeWorkbookClose(const Workbook& book) {
  if (book.state && book.state->closingStarted) ContinueChildTask(book.state->closing);
}

bool FinishClosingWorkbook(Workbook& book) {
  if (!book.state || !book.state->closingStarted) {
    DiscardWorkbook(book);
    return Fail(book, kExitFileFault, "the workbook file could not be completed");
  }
  WorkbookState& state = *book.state;
  if (!state.closedHere) AwaitChildTask(state.closing);
  bool written = true;
  if (!state.closedHere) {
    written = ReadCloseReport(state) || Fail(book, kExitFileFault, "the workbook file could not be written");
    // The child wrote the file; what the library holds here is given back
    // without writing anything.
    CloseRowFiles(state);
    calls.lxw_workbook_free(state.library);
    state.library = nullptr;
    state.sheets.clear();
  }
  if (written) written = Check(book, state.closedHereCode);
  if (written && state.fileSizeLimitMet) written = Fail(book, kExitFileFault, "the file-size limit was reached");
  if (written) written = CheckWrittenFile(book, state.rowBytes);
  EndState(book);
  return written;
}

bool CloseWorkbook(Workbook& book) {
  return StartClosingWorkbook(book) && FinishClosingWorkbook(book);
}

void DiscardWorkbook(Workbook& book) {
  if (!book.state) return;
  // A close under way is ended at once; what it wrote is the caller's to
  // remove.
  EndChildTask(book.state->closing);
  if (book.state->library) {
    CloseRowFiles(*book.state);
    calls.lxw_workbook_free(book.state->library);
    book.state->library = nullptr;
  }
  EndState(book);
}
