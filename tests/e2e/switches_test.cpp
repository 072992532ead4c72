// What every switch does to the worksheet, through the real binary: one
// row a switch, each naming the cells it changes in their format byte,
// prefix or value. A switch that gives the default is tested with another
// choice of the same setting to its right, which the leftmost one overrides.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// Name, a number of two implied decimals, a date of two-digit year, a month
// and year, a day and month, a time.
const std::string kLayout =
    "Name,5,L\n"
    "Qty,5,N2\n"
    "Born,8,Dd.m.y\n"
    "Month,5,Dm/y\n"
    "Day,5,Dd/m\n"
    "At,8,Th:m:s\n";

// The two-digit years 49 and 50 lie either side of the century value 50.
const std::string kInput =
    "Smith 123401.01.4912/9325/1213:30:00\n"
    "Jones  5.501.01.5012/9325/1213:30:00\n";

// The same with an invalid number in the second row.
const std::string kInvalidInput =
    "Smith 123401.01.4912/9325/1213:30:00\n"
    "Jones 12x401.01.5012/9325/1213:30:00\n";

// Date serials: 1 Jan 1949 and 2049, 1 Jan 1950, 1, 15 and 25 Dec 1993.
constexpr int k1949 = 17899, k2049 = 54424, k1950 = 18264;
constexpr int kDec1 = 34304, kDec15 = 34318, kDec25 = 34328;

// 25 December of this year, the day and month field's date without /dy.
int ChristmasThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  const year thisYear{local.tm_year + 1900};
  return static_cast<int>((sys_days{thisYear / December / 25} - sys_days{1899y / December / 30}).count());
}

// A cell as text: a label as its prefix and characters ("'Smith"), a number
// as its format byte and value ("82 12.34"), an error cell as ERR and its
// format byte.
std::string CellText(const Wk1Cell& cell) {
  char text[64];
  if (cell.kind == CellKind::kLabel) return std::string(1, cell.prefix) + cell.text;
  if (cell.kind == CellKind::kError) {
    std::snprintf(text, sizeof text, "ERR %02X", cell.format);
  } else {
    std::snprintf(text, sizeof text, "%02X %.10g", cell.format, cell.value);
  }
  return text;
}

std::string Number(int format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%02X %.10g", format, value);
  return text;
}

using Address = std::pair<int, int>;  // column, row

struct SwitchCase {
  const char* name;
  std::vector<std::string> switches;
  std::map<Address, std::string> cells;  // the cells the switch changes
  int exitCode = 0;
  const std::string* input = &kInput;
};

void PrintTo(const SwitchCase& c, std::ostream* out) {
  *out << c.name;
}

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, ChangeTheirCells) {
  const SwitchCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "lay.txt", kLayout);
  WriteFile(folder / "in.txt", *c.input);
  std::vector<std::string> arguments = {"in.txt", "lay.txt", "/v-"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult result = RunKolverta(arguments, folder.path());
  ASSERT_EQ(result.exitCode, c.exitCode) << result.output;
  if (c.exitCode != 0) {
    EXPECT_FALSE(PathExists(folder / "in.WK1"));
    return;
  }
  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value());
  auto cells = Wk1Cells(*records);
  for (const auto& [address, expected] : c.cells) {
    auto found = cells.find(address);
    EXPECT_EQ(found == cells.end() ? "(no cell)" : CellText(found->second), expected)
        << "cell " << address.first << "," << address.second;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(
        SwitchCase{"None",
                   {},
                   {{{0, 0}, "'Name"},
                    {{0, 1}, "'Smith"},
                    {{1, 1}, Number(0x82, 12.34)},
                    {{1, 2}, Number(0x82, 5.5)},
                    {{2, 1}, Number(0xF2, k1949)},
                    {{2, 2}, Number(0xF2, k1950)},
                    {{3, 1}, Number(0xF2, kDec1)},
                    {{4, 1}, Number(0xF2, ChristmasThisYear())},
                    {{5, 1}, Number(0xF7, 0.5625)}}},
        SwitchCase{"CenturyValue", {"/c50"}, {{{2, 1}, Number(0xF2, k2049)}, {{2, 2}, Number(0xF2, k1950)}}},
        SwitchCase{"DefaultDay", {"/dd15"}, {{{3, 1}, Number(0xF2, kDec15)}}},
        SwitchCase{"DefaultYear", {"/dy93"}, {{{4, 1}, Number(0xF2, kDec25)}}},
        SwitchCase{"DateDayMonthYear", {"/fd1", "/fd3"}, {{{2, 1}, Number(0xF2, k1949)}}},
        SwitchCase{"DateDayMonth", {"/fd2"}, {{{2, 1}, Number(0xF3, k1949)}, {{3, 1}, Number(0xF3, kDec1)}}},
        SwitchCase{"DateMonthYear", {"/fd3"}, {{{2, 1}, Number(0xF4, k1949)}, {{4, 1}, Number(0xF4, ChristmasThisYear())}}},
        SwitchCase{"TimeWithSeconds", {"/ft1", "/ft2"}, {{{5, 1}, Number(0xF7, 0.5625)}}},
        SwitchCase{"TimeWithoutSeconds", {"/ft2"}, {{{5, 1}, Number(0xF8, 0.5625)}}},
        SwitchCase{"LabelsLeft", {"/fll", "/flr"}, {{{0, 0}, "'Name"}, {{0, 1}, "'Smith"}}},
        SwitchCase{"LabelsCentred", {"/flc"}, {{{0, 0}, "^Name"}, {{0, 1}, "^Smith"}}},
        SwitchCase{"LabelsRight", {"/flr"}, {{{0, 0}, "\"Name"}, {{0, 1}, "\"Smith"}}},
        SwitchCase{"NumbersFixed", {"/fnf", "/fns"}, {{{1, 1}, Number(0x82, 12.34)}}},
        SwitchCase{"NumbersScientific", {"/fns"}, {{{1, 1}, Number(0x92, 12.34)}}},
        SwitchCase{"NumbersCurrency", {"/fnc"}, {{{1, 1}, Number(0xA2, 12.34)}, {{1, 2}, Number(0xA2, 5.5)}}},
        SwitchCase{"NumbersPercent", {"/fn%"}, {{{1, 1}, Number(0xB2, 12.34)}}},
        SwitchCase{"NumbersPunctuated", {"/fnp"}, {{{1, 1}, Number(0xC2, 12.34)}}},
        SwitchCase{"TitlesOff", {"/t-"}, {{{0, 0}, "'Smith"}, {{1, 0}, Number(0x82, 12.34)}, {{0, 2}, "(no cell)"}}},
        SwitchCase{"TitlesOn", {"/t+", "/t-"}, {{{0, 0}, "'Name"}, {{0, 2}, "'Jones"}}},
        SwitchCase{"StopOnInvalid", {"/et"}, {}, 250, &kInvalidInput},
        SwitchCase{"ContinueOnInvalid", {"/en", "/et"}, {{{1, 2}, "ERR 82"}, {{0, 2}, "'Jones"}}, 0, &kInvalidInput}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

}  // namespace
