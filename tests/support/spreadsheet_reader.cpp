/*
 * Runs ssconvert on a worksheet in a temporary folder and splits the comma-separated file it
 * writes into rows of cells. ReadBackCells picks the export options from the CellText asked for;
 * kShown adds none and takes the converter's defaults. Each line of the result then goes through
 * CsvCells, so a cell is taken to lie on one line.
 */
#include "support/spreadsheet_reader.h"

#include "support/run.h"

#include <sstream>

namespace {

// The cells of one line of comma-separated values; a quoted cell may hold
// commas and doubled quotes.
std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Tested before the plain quote below, which would close the cell instead: "a""b" is one cell,
    // a"b.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

}  // namespace

bool SpreadsheetReaderAvailable() {
  static const bool available = CommandSucceeds({"ssconvert", "--version"});
  return available;
}

std::vector<std::vector<std::string>> ReadBackCells(const std::string& worksheet, CellText text) {
  TempFolder folder;
  const std::string csv = folder / "cells.csv";
  std::vector<std::string> command = {"ssconvert"};
  if (text == CellText::kStored) {
    command.insert(command.end(), {"-T", "Gnumeric_stf:stf_assistant", "-O", "format=raw"});
  } else if (text == CellText::kFormatted) {
    command.insert(command.end(), {"-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve"});
  }
  command.insert(command.end(), {worksheet, csv});
  std::vector<std::vector<std::string>> rows;
  // No rows at all, rather than one empty row, tell the caller that the conversion failed.
  if (RunProgram(command, folder.path()).exitCode != 0 || !PathExists(csv)) return rows;
  std::istringstream lines(ReadFile(csv));
  for (std::string line; std::getline(lines, line);) rows.push_back(CsvCells(line));
  return rows;
}
