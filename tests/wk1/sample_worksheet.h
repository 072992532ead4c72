#pragma once
// A small but complete worksheet written in-process step by step: the
// prologue with headings, labels, numbers, dates, times, an error cell and
// EOF, for the failure tests and the check with a spreadsheet reader.

#include "layout/layout.h"
#include "run/totals.h"
#include "wk1/cells.h"
#include "wk1/output.h"
#include "wk1/prologue.h"
#include "wk1/worksheet_file.h"

#include <functional>
#include <string>
#include <vector>

struct WriteStep {
  std::string name;
  std::function<void(Wk1Output&)> write;
};

// Format bytes of the sample's cells.
inline constexpr std::uint8_t kFixed2 = 0x82;
inline constexpr std::uint8_t kDayMonthYear = 0xF2;
inline constexpr std::uint8_t kTimeWithSeconds = 0xF7;
inline constexpr std::uint8_t kTimeWithoutSeconds = 0xF8;

// The layout: Name, Amount, an excluded field, Born and At.
inline const std::vector<FieldSpec>& SampleFields() {
  static const std::vector<FieldSpec> fields = {
      Field("Name", 12, "L", 0), Field("Amount", 8, "N2", 1), Field("Skipped", 4, "L", 0, 0),
      Field("Born", 8, "Dddmmyyyy", 2), Field("At", 6, "Thhmmss", 3)};
  return fields;
}

inline FileTotals SampleTotals() {
  FileTotals totals;
  totals.fieldCount = static_cast<std::int16_t>(SampleFields().size());
  totals.includedCount = 4;
  totals.rowCount = 3;
  return totals;
}

// The worksheet in the order the run writes it, one step per writer call.
inline std::vector<WriteStep> SampleWorksheet() {
  const FieldSpec* fields = SampleFields().data();
  FileTotals totals = SampleTotals();
  const std::int16_t rows = static_cast<std::int16_t>(totals.rowCount + 1);
  std::vector<WriteStep> steps = {
      {"BOF", WriteBof},
      {"RANGE", [=](Wk1Output& out) { WriteRange(out, rows, totals.includedCount); }},
      {"cell index", [=](Wk1Output& out) { WriteCellIndex(out, rows, totals.includedCount); }},
      {"column widths", [=](Wk1Output& out) { WriteColumnWidths(out, fields, totals); }},
      {"settings block", WriteSettingsBlock},
      {"heading row", [=](Wk1Output& out) { WriteTitleRow(out, fields, totals); }},
      {"label A2", [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{0, 1}, '\'', "Smith"); }},
      {"number B2", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{1, 1}, kFixed2, 1234.5); }},
      {"date C2", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{2, 1}, kDayMonthYear, 36526); }},
      {"time D2", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{3, 1}, kTimeWithSeconds, 0.5); }},
      {"label A3", [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{0, 2}, '"', "Ng"); }},
      {"error B3", [](Wk1Output& out) { WriteErrorRecord(out, CellAddress{1, 2}, kFixed2); }},
      {"date C3", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{2, 2}, kDayMonthYear, 25569); }},
      {"time D3", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{3, 2}, kTimeWithoutSeconds, 0.75); }},
      {"label A4", [](Wk1Output& out) { WriteLabelRecord(out, CellAddress{0, 3}, '^', "O'Brien & Co"); }},
      {"number B4", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{1, 3}, kFixed2, -7.25); }},
      {"date C4", [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{2, 3}, kDayMonthYear, 2958465); }},
      {"time D4",
       [](Wk1Output& out) { WriteNumberRecord(out, CellAddress{3, 3}, kTimeWithSeconds, 86399.0 / 86400); }},
      {"EOF", WriteEof},
  };
  return steps;
}

inline void WriteSteps(Wk1Output& out, const std::vector<WriteStep>& steps) {
  for (const WriteStep& step : steps) step.write(out);
}
