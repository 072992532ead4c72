// Every kind of output holds the same cells from the same conversion: each
// row of the table is run as a WK1 worksheet (/ow), a workbook (/ox, read
// back by openpyxl) and comma-separated text (/oc), and every cell of the
// worksheet is found in the other two as its twin means it. A label is the
// same text (code page 850 read as Unicode) with its alignment; a number, a
// date or a time the same value (to the 15 significant digits a workbook
// keeps) with the number format of its format byte, or in the text as the
// format byte shows it; the error cell is the formula =NA() in the workbook
// and an empty field in the text, as is a column without a cell. An
// infinite number, which a workbook cannot hold, is its error cell there;
// an empty label (a field that starts at the end of a short line) is a
// cell without a value, which the library writes for an empty text.
// The workbook's columns have the worksheet's widths, and its heading row is
// frozen.

#include "csv/fields.h"
#include "run/code_page.h"
#include "support/run.h"
#include "support/wk1_reader.h"
#include "support/workbook_reader.h"
#include "xlsx/number_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// A text padded with blanks on the right to `width`, or cut to it.
std::string Left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

const std::string kLayout =
    "Name,8,L\n"
    "Qty,5,N2\n"
    "Born,8,Dd.m.y\n"
    "Month,5,Dm/y\n"
    "Day,5,Dd/m\n"
    "At,8,Th:m:s\n"
    "Price,9,N\n"
    "Pickup,8,Th:m am\n";

std::string Line(const std::string& name, const std::string& qty, const std::string& born,
                 const std::string& month, const std::string& day, const std::string& at,
                 const std::string& price, const std::string& pickup) {
  return Left(name, 8) + Right(qty, 5) + born + month + day + at + Right(price, 9) + pickup + "\n";
}

// Labels of every alignment and of code page 850, a comma and a double
// quote; numbers with implied and written decimals, a blank one, an
// invalid one and an infinite one; dates of three kinds, one invalid;
// times of both clocks; a short line and an empty one.
const std::string kInput =
    Line("Smith", "1234", "01.01.49", "12/93", "25/12", "13:30:00", "1234.56", "12:15 pm") +
    Line("O'Brien", "5.5", "01.01.50", "12/93", "25/12", "00:00:00", "-0.5", "12:15 am") +
    Line("M\x81ller,\"", "12x4", "31.02.93", "01/00", "01/01", "23:59:59", "+INF", "01:00 PM") +
    Line("  Ng", "", "29.02.00", "     ", "     ", "24:00:00", "1e300", "07:00 am") +
    "Short\n"
    "\n";

// Enough lines for the conversion in blocks on worker threads (/v-, which
// every run here has).
std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}
const std::string kLongInput = Repeated(kInput, 40);

// The same fields in another order of columns.
const std::string kOrderedLayout =
    "Name,8,L,Y,3\n"
    "Qty,5,N2,Y,1\n"
    "Skipped,8,L,N\n"
    "Month,5,Dm/y,Y,2\n";

const std::string kOrderedInput =
    Left("Smith", 8) + Right("1234", 5) + "ignored!" + "12/93\n" + Left("Jones", 8) + Right("", 5) + "ignored!" +
    "\n";
const std::string kLongOrderedInput = Repeated(kOrderedInput, 60);

struct KindCase {
  const char* name;
  std::vector<std::string> switches;
  const std::string* layout = &kLayout;
  const std::string* input = &kInput;
};

void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

std::string ColumnLetters(int column) {
  std::string letters;
  for (++column; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::string Utf8Of(const std::string& bytes) {
  std::string text;
  AppendCodePage850AsUtf8(text, bytes);
  return text;
}

std::string AlignmentOfPrefix(char prefix) {
  return prefix == '^' ? "center" : prefix == '"' ? "right"
                                                  : "left";
}

bool IsDateOrTime(std::uint8_t format) {
  const int code = format & 0x0F;
  return (format & 0x70) == 0x70 && (code == 2 || code == 3 || code == 4 || code == 7 || code == 8);
}

std::string CsvValue(std::uint8_t format, double value) {
  std::string text(kMostCsvValueBytes, '\0');
  text.resize(static_cast<std::size_t>(PutCsvValue(text.data(), format, value) - text.data()));
  return text;
}

// What the workbook holds for a WK1 cell.
void ExpectWorkbookTwin(const Wk1Cell& cell, const WorkbookCell& twin, const std::string& where) {
  switch (cell.kind) {
    case CellKind::kLabel:
      EXPECT_EQ(twin.type, "s") << where;
      EXPECT_EQ(twin.value, Utf8Of(cell.text)) << where;
      EXPECT_EQ(twin.alignment, AlignmentOfPrefix(cell.prefix)) << where;
      return;
    case CellKind::kNumber:
      if (std::isfinite(cell.value)) {
        EXPECT_EQ(twin.type, IsDateOrTime(cell.format) ? "d" : "n") << where;
        const double value = std::stod(twin.value);
        EXPECT_LE(std::fabs(value - cell.value), std::fabs(cell.value) * 1e-15) << where << ": " << twin.value;
        EXPECT_EQ(twin.numberFormat, NumberFormatOf(cell.format)) << where;
        return;
      }
      [[fallthrough]];
    case CellKind::kError:
      EXPECT_EQ(twin.type, "f") << where;
      EXPECT_EQ(twin.value, "=NA()") << where;
      EXPECT_EQ(twin.numberFormat, NumberFormatOf(cell.format)) << where;
      return;
  }
}

// What the comma-separated text holds for a WK1 cell.
std::string CsvTwin(const Wk1Cell& cell) {
  switch (cell.kind) {
    case CellKind::kLabel: return Utf8Of(cell.text);
    case CellKind::kNumber: return CsvValue(cell.format, cell.value);
    case CellKind::kError: return "";
  }
  return "";
}

class Kinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(Kinds, HoldTheCellsOfTheWorksheet) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  const KindCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "lay.txt", *c.layout);
  WriteFile(folder / "in.txt", *c.input);
  std::map<std::string, RunResult> runs;
  for (const char* kind : {"/ow", "/ox", "/oc"}) {
    std::vector<std::string> arguments = {"in.txt", "lay.txt", "/v-", kind};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    runs[kind] = RunKolverta(arguments, folder.path());
    ASSERT_EQ(runs[kind].exitCode, 0) << kind << ": " << runs[kind].output;
  }
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.WK1", "in.csv", "in.txt", "in.xlsx", "lay.txt"}));

  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value());
  const auto cells = Wk1Cells(*records);
  std::map<int, int> widths;  // COLW1: column word, width byte
  int rows = 0;
  int columns = 0;
  for (const Wk1Record& record : *records) {
    if (record.opcode == 0x0008) widths[record.body[0] | record.body[1] << 8] = record.body[2];
    if (record.opcode == 0x0006) {
      columns = (record.body[4] | record.body[5] << 8) + 1;
      rows = static_cast<std::uint16_t>(record.body[6] | record.body[7] << 8) + 1;
    }
  }

  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why, true)) << why;
  ASSERT_EQ(sheets.size(), 1u);
  const WorkbookSheet& sheet = sheets[0];
  EXPECT_EQ(sheet.name, "in");
  const bool titles = std::find(c.switches.begin(), c.switches.end(), "/t-") == c.switches.end();
  EXPECT_EQ(sheet.frozen, titles ? "A2" : "None");
  ASSERT_EQ(sheet.widths.size(), widths.size());
  for (const auto& [column, width] : widths) {
    // The library adds the padding a width in characters takes on screen.
    EXPECT_NEAR(sheet.widths.at(ColumnLetters(column)), width + 0.7109375, 1e-9) << "column " << column;
  }

  const std::string text = ReadFile(folder / "in.csv");
  EXPECT_EQ(text.back(), '\n');
  const auto lines = CsvRows(text);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows));
  for (const auto& line : lines) ASSERT_EQ(line.size(), static_cast<std::size_t>(columns));

  std::size_t emptyLabels = 0;
  for (const auto& [address, cell] : cells) {
    const auto [column, row] = address;
    const std::string where = ColumnLetters(column) + std::to_string(row + 1);
    auto twin = sheet.cells.find(where);
    if (cell.kind == CellKind::kLabel && cell.text.empty()) {
      ++emptyLabels;
      EXPECT_TRUE(twin == sheet.cells.end()) << where << " holds " << twin->second.value;
    } else if (twin == sheet.cells.end()) {
      ADD_FAILURE() << where << " is not in the workbook";
    } else {
      ExpectWorkbookTwin(cell, twin->second, where);
    }
    EXPECT_EQ(lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], CsvTwin(cell)) << where;
  }
  EXPECT_EQ(sheet.cells.size() + emptyLabels, cells.size());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (cells.count({column, row}) == 0) {
        EXPECT_EQ(lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], "") << column << "," << row;
      }
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Kinds,
    ::testing::Values(
        KindCase{"None", {}},
        KindCase{"CenturyValue", {"/c50"}},
        KindCase{"DefaultDay", {"/dd15"}},
        KindCase{"DefaultYear", {"/dy93"}},
        KindCase{"DateDayMonth", {"/fd2"}},
        KindCase{"DateMonthYear", {"/fd3"}},
        KindCase{"TimeWithoutSeconds", {"/ft2"}},
        KindCase{"LabelsCentred", {"/flc"}},
        KindCase{"LabelsRight", {"/flr"}},
        KindCase{"NumbersScientific", {"/fns"}},
        KindCase{"NumbersCurrency", {"/fnc"}},
        KindCase{"NumbersPercent", {"/fn%"}},
        KindCase{"NumbersPunctuated", {"/fnp"}},
        KindCase{"TitlesOff", {"/t-"}},
        KindCase{"ContinueOnInvalid", {"/en"}},
        KindCase{"InBlocksOfLinesOnWorkerThreads", {}, &kLayout, &kLongInput},
        KindCase{"InBlocksWithColumnsInTheLayoutsOrder", {}, &kOrderedLayout, &kLongOrderedInput},
        KindCase{"ColumnsInTheLayoutsOrder", {}, &kOrderedLayout, &kOrderedInput}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
