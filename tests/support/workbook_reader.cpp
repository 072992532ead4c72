/*
 * Reads workbooks back through two outside programs. ReadWorkbook runs a Python script and builds
 * the sheets from its output, one tab-separated line for each sheet, width or cell. The order of
 * those lines matters, since a width or cell goes to the sheet named last before it.
 * ShownByLibreOffice converts copies of the workbooks in a single run and parses the resulting
 * files with CsvRows.
 */
#include "support/workbook_reader.h"

#include "support/run.h"

#include <cstddef>
#include <sstream>

namespace {

// Debian's Python, which has Debian's openpyxl (the first python3 on PATH
// may be another).
constexpr const char* kPython = "/usr/bin/python3";

std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that ends the field has nothing to escape and is kept as it is.
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char next = field[++i];
    // Any other escaped character stands for itself, so a doubled backslash gives one.
    text += next == 't' ? '\t' : next == 'n' ? '\n'
                             : next == 'r'   ? '\r'
                                             : next;
  }
  return text;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // Split first and unescaped after, so a tab within a value, written as \t, is not taken for a
    // separator. An empty line still gives one empty field, which is why ReadWorkbook can look at
    // the first field unchecked.
    fields.push_back(Unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

// The rows of comma-separated text, where a quoted field may hold commas,
// doubled quotes and line ends.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  // A row starts with one empty cell and each comma opens the next, so "a,,b" gives three cells,
  // the middle one empty.
  std::vector<std::string> row(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\n') {
      // An empty line within the text is kept as a row of one empty cell.
      rows.push_back(row);
      row.assign(1, "");
    } else if (c != '\r') {
      // Outside quotes a carriage return is dropped, so CRLF ends a row just as a bare line feed
      // does; inside quotes both stay in the cell.
      row.back() += c;
    }
  }
  // Adds a last row that has no line end. After a final line end the row is a single empty cell
  // again and is left out.
  if (row.size() > 1 || !row[0].empty()) rows.push_back(row);
  return rows;
}

bool OpenpyxlAvailable() {
  static const bool available = CommandSucceeds({kPython, "-c", "import openpyxl"});
  return available;
}

bool ReadWorkbook(const std::string& workbook, std::vector<WorkbookSheet>& sheets, std::string& why,
                  bool serials) {
  // Cleared before anything can fail, so no sheets of an earlier call remain; after a bad output
  // line the sheets read up to there do.
  sheets.clear();
  TempFolder folder;
  std::vector<std::string> command = {kPython, SourcePath("tests/support/read_workbook.py")};
  if (serials) command.push_back("--serials");
  command.push_back(workbook);
  RunResult result = RunProgram(command, folder.path());
  if (result.exitCode != 0) {
    why = result.errors.empty() ? "openpyxl did not run" : result.errors;
    return false;
  }
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields = Fields(line);
    // The kind and the number of fields are tested together, and a width or cell needs a sheet
    // before it; whatever does not fit ends in the error below.
    if (fields[0] == "sheet" && fields.size() == 3) {
      sheets.push_back(WorkbookSheet{fields[1], fields[2], {}, {}});
    } else if (fields[0] == "width" && fields.size() == 3 && !sheets.empty()) {
      sheets.back().widths[fields[1]] = std::stod(fields[2]);
    } else if (fields[0] == "cell" && fields.size() == 6 && !sheets.empty()) {
      // The fields after the coordinate come in the order of WorkbookCell's members: type, value,
      // number format, alignment.
      sheets.back().cells[fields[1]] = WorkbookCell{fields[2], fields[3], fields[4], fields[5]};
    } else {
      why = "openpyxl's reader printed a line it should not: " + line;
      return false;
    }
  }
  return true;
}

bool LibreOfficeAvailable() {
  static const bool available = CommandSucceeds({"libreoffice", "--version"});
  return available;
}

std::vector<std::vector<std::vector<std::string>>> ShownByLibreOffice(const std::vector<std::string>& workbooks) {
  TempFolder folder;
  // A profile of its own, so that runs side by side do not meet in the
  // user's; comma-separated UTF-8 (76), the cells as shown.
  std::vector<std::string> command = {"libreoffice", "-env:UserInstallation=file://" + folder.path() + "/profile",
                                      "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                                      "--outdir", folder / "shown"};
  for (std::size_t i = 0; i < workbooks.size(); ++i) {
    // Results are named after their input, so numbered copies keep workbooks of the same name in
    // different folders apart: the first becomes book0.xlsx and comes back as shown/book0.csv.
    const std::string copy = folder / ("book" + std::to_string(i) + ".xlsx");
    WriteFile(copy, ReadFile(workbooks[i]));
    command.push_back(copy);
  }
  RunProgram(command, folder.path());
  std::vector<std::vector<std::vector<std::string>>> shown;
  for (std::size_t i = 0; i < workbooks.size(); ++i) {
    const std::string csv = folder / ("shown/book" + std::to_string(i) + ".csv");
    // The run's exit code is not looked at; a missing file marks the workbook that failed. It
    // still gets an empty entry, so that entry i belongs to workbook i.
    shown.push_back(PathExists(csv) ? CsvRows(ReadFile(csv)) : std::vector<std::vector<std::string>>{});
  }
  return shown;
}
