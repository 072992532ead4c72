// Workbooks (/ox) and comma-separated text (/oc) through the real binary:
// the shipped example as the readers show it, the names the kinds give
// their files, each kind's limits of columns and rows, the further
// worksheets of /s in one workbook, and the input read as UTF-8 (/u).

#include "support/run.h"
#include "support/spreadsheet_reader.h"
#include "support/wk1_reader.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The example in a folder of its own, by relative names.
void CopyExample(const TempFolder& folder) {
  WriteFile(folder / "sales.txt", ReadFile(SourcePath("examples/sales.txt")));
  WriteFile(folder / "sales.lay", ReadFile(SourcePath("examples/sales.lay")));
}

TEST(ExampleWorkbook, IsShownByTheReadersWithTheFormatsOf123) {
  const bool gnumeric = SpreadsheetReaderAvailable();
  const bool libreOffice = LibreOfficeAvailable();
  if (!gnumeric && !libreOffice) GTEST_SKIP() << "neither ssconvert nor LibreOffice is installed";
  TempFolder folder;
  CopyExample(folder);
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/v-", "/ox"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Fixed numbers with their decimals, dates dd-Mon-yy, times with AM/PM,
  // the invalid quantity as #N/A, the blank fields empty.
  const Rows expected = {
      {"OrderNo", "Customer", "Qty", "Price", "Discount", "Ordered", "Shipped", "Time", "Pickup"},
      {"100001", "Acme Hardware", "12", "19.99", "0.10", "03-Jan-25", "01-Jan-25", "08:15:00 AM", "09:30:00 AM"},
      {"100002", "Baker & Sons", "3", "450.50", "", "14-Feb-25", "01-Feb-25", "01:05:59 PM", "01:45:00 PM"},
      {"100003", "Chen Imports", "120", "2.50", "0.05", "28-Feb-25", "01-Mar-25", "05:30:00 PM", "12:00:00 PM"},
      {"100004", "Dupont SARL", "#N/A", "100.00", "0.00", "31-Dec-24", "01-Jan-25", "11:59:59 PM", "12:15:00 AM"},
      {"100005", "Eriksen AB", "7", "1234.56", "0.20", "29-Feb-24", "01-Mar-24", "12:00:00 AM", "07:00:00 PM"},
      {"100006", "Fuentes y Cia", "42", "9.99", "0.15", "01-Mar-25", "", "06:45:10 AM", "11:59:00 AM"},
  };
  if (gnumeric) {
    EXPECT_EQ(ReadBackCells(folder / "sales.xlsx", CellText::kFormatted), expected);
  }
  if (libreOffice) {
    EXPECT_EQ(ShownByLibreOffice({folder / "sales.xlsx"})[0], expected);
  }
}

TEST(ExampleCommaSeparated, IsTheseBytes) {
  TempFolder folder;
  CopyExample(folder);
  RunResult result = RunKolverta({"sales.txt", "sales.lay", "/oc"}, folder.path());
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Preprocessing input file\n\nInvalid number in field 3 (line 4, Qty)\n"
            "1 field could not be read, on line 4\nsales.csv successfully created.\n");
  // The price 19.99 read with implied decimals is 1999 / 10 / 10, which is
  // not the double nearest 19.99; the text is the one that reads back as
  // the double the worksheet holds.
  EXPECT_EQ(ReadFile(folder / "sales.csv"),
            "OrderNo,Customer,Qty,Price,Discount,Ordered,Shipped,Time,Pickup\n"
            "100001,Acme Hardware,12,19.990000000000002,0.1,2025-01-03,2025-01-01,08:15:00,09:30:00\n"
            "100002,Baker & Sons,3,450.5,,2025-02-14,2025-02-01,13:05:59,13:45:00\n"
            "100003,Chen Imports,120,2.5,0.05,2025-02-28,2025-03-01,17:30:00,12:00:00\n"
            "100004,Dupont SARL,,100,0,2024-12-31,2025-01-01,23:59:59,00:15:00\n"
            "100005,Eriksen AB,7,1234.56,0.2,2024-02-29,2024-03-01,00:00:00,19:00:00\n"
            "100006,Fuentes y Cia,42,9.99,0.15,2025-03-01,,06:45:10,11:59:00\n");
}

// The names: the input's with the kind's extension, /w given it too, and
// the question before an earlier file of that name is replaced.
TEST(KindNames, TakeTheKindsExtensionAndAreAskedAbout) {
  TempFolder folder;
  WriteFile(folder / "lay.txt", "Name,5,L\n");
  WriteFile(folder / "in.txt", "Apple\n");
  EXPECT_EQ(RunKolverta({"in.txt", "lay.txt", "/v-", "/ox"}, folder.path()).exitCode, 0);
  EXPECT_EQ(RunKolverta({"in.txt", "lay.txt", "/v-", "/wout.WK1", "/oc"}, folder.path()).exitCode, 0);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "in.xlsx", "lay.txt", "out.csv"}));
  RunSettings no;
  no.standardInput = "n";
  RunResult declined = RunKolverta({"in.txt", "lay.txt", "/v-", "/ox"}, folder.path(), no);
  EXPECT_EQ(declined.exitCode, 255);
  EXPECT_EQ(declined.output, "in.xlsx already exists.  Overwrite? (Y/N) n\n");
}

// A layout of `count` number fields of one character.
std::string NarrowLayout(int count) {
  std::string layout;
  for (int i = 0; i < count; ++i) layout += "F" + std::to_string(i) + ",1,N\n";
  return layout;
}

struct ColumnLimit {
  const char* name;
  const char* kind;
  int fields;
  std::string output;  // what the run prints before the panels; the whole output when refused
  int exitCode;
};

void PrintTo(const ColumnLimit& c, std::ostream* out) {
  *out << c.name;
}

class ColumnLimits : public ::testing::TestWithParam<ColumnLimit> {};

TEST_P(ColumnLimits, AreTheKinds) {
  const ColumnLimit& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "lay.txt", NarrowLayout(c.fields));
  WriteFile(folder / "in.txt", std::string(static_cast<std::size_t>(c.fields), '7') + "\n");
  RunResult result = RunKolverta({"in.txt", "lay.txt", c.kind}, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  if (c.exitCode != 0) {
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
  } else {
    EXPECT_EQ(result.output.substr(0, c.output.size()), c.output);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnLimits,
    ::testing::Values(
        ColumnLimit{"Wk1Most", "/ow", 256, "Preprocessing input file\n", 0},
        ColumnLimit{"Wk1OneMore", "/ow", 257, "\nNumber of included columns exceeds 1-2-3 maximum of 256 \n", 252},
        ColumnLimit{"XlsxMost", "/ox", 16384, "Preprocessing input file\n", 0},
        ColumnLimit{"XlsxOneMore", "/ox", 16385, "\nNumber of included columns exceeds the XLSX maximum of 16384 \n", 252},
        ColumnLimit{"CsvMost", "/oc", 16384, "Preprocessing input file\n", 0},
        ColumnLimit{"CsvOneMore", "/oc", 16385, "\nNumber of included columns exceeds the CSV maximum of 16384 \n", 252}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ColumnLimits, TheWidestWorkbookHoldsItsLastColumn) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  TempFolder folder;
  WriteFile(folder / "lay.txt", NarrowLayout(16384));
  WriteFile(folder / "in.txt", std::string(16383, ' ') + "9\n");
  ASSERT_EQ(RunKolverta({"in.txt", "lay.txt", "/v-", "/ox", "/t-"}, folder.path()).exitCode, 0);
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why)) << why;
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].cells.size(), 1u);
  EXPECT_EQ(sheets[0].cells.begin()->first, "XFD1");
  EXPECT_EQ(sheets[0].cells.begin()->second.value, "9.0");
}

// An input longer than a workbook's worksheet: 1048576 rows, the heading
// row among them. Every line is a blank number field, but the last nine
// hold the digits 1 to 9, so that the rows of the first and the further
// worksheet can be told.
class RowLimits : public ::testing::Test {
 protected:
  static constexpr long kLines = 1048576 + 3;
  void SetUp() override {
    WriteFile(folder / "lay.txt", "Digit,1,N\n");
    std::string input;
    input.reserve(static_cast<std::size_t>(kLines) * 2);
    for (long line = 1; line <= kLines; ++line) {
      const long digit = line - (kLines - 9);
      input += digit >= 1 ? static_cast<char>('0' + digit) : ' ';
      input += '\n';
    }
    WriteFile(folder / "in.txt", input);
  }
  TempFolder folder;
};

TEST_F(RowLimits, AWorkbookKeepsTheLinesItsWorksheetHolds) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/ox"}, folder.path());
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Preprocessing input file\n"
            "\nFile has more rows than the XLSX maximum of 1048576 rows "
            "\nOutput file will contain the first 1048575 rows\n"
            // said again on the last screen, with the way round it
            "\nFile has more rows than the XLSX maximum of 1048576 rows"
            "\nOutput file will contain the first 1048575 rows"
            "\nUse /s to convert every line into several worksheets"
            "\nin.xlsx successfully created.\n");
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why)) << why;
  ASSERT_EQ(sheets.size(), 1u);
  // Line 1048575 holds 5: the last row of the worksheet.
  EXPECT_EQ(sheets[0].cells.size(), 6u);
  EXPECT_EQ(sheets[0].cells.at("A1048576").value, "5.0");
}

TEST_F(RowLimits, WithSplitTheRestGoesToAFurtherWorksheetOfTheWorkbook) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  RunResult result = RunKolverta({"in.txt", "lay.txt", "/ox", "/s"}, folder.path());
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nin.xlsx successfully created.\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "in.xlsx", "lay.txt"}));
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why)) << why;
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "in");
  EXPECT_EQ(sheets[1].name, "in-2");
  EXPECT_EQ(sheets[1].frozen, "A2");
  EXPECT_EQ(sheets[1].cells.at("A1").value, "Digit");
  EXPECT_EQ(sheets[1].cells.at("A2").value, "6.0");
  EXPECT_EQ(sheets[1].cells.at("A5").value, "9.0");
  EXPECT_EQ(sheets[1].cells.size(), 5u);
}

TEST_F(RowLimits, CommaSeparatedTextHasNoneAndIgnoresSplit) {
  for (const char* split : {"/t", "/s"}) {
    RunResult result = RunKolverta({"in.txt", "lay.txt", "/v-", "/oc", split}, folder.path());
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    const std::string text = ReadFile(folder / "in.csv");
    EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '\n')), kLines + 1);
    EXPECT_EQ(text.substr(text.size() - 10), "5\n6\n7\n8\n9\n");
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.csv", "in.txt", "lay.txt"}));
    std::remove((folder / "in.csv").c_str());
  }
}

// With /u the input is UTF-8: the widths count characters, a label that is
// not well-formed UTF-8 is invalid, and WK1 gets code page 850.
class Utf8Input : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "lay.txt", "Name,6,L\nQty,3,N\nWhen,8,Dd.m.y\n");
    WriteFile(folder / "in.txt",
              "M\xC3\xBCller 1201.02.93\n"  // ü: two bytes
              "Zo\xC3\xAB\xE2\x98\x85x   701\xC2\xB7"
              "02\xC2\xB7"
              "93\n"  // ë, a star that code page 850 lacks, middle dots
              "ab\xFF"
              "cd   301.02.93\n"           // a byte that is no UTF-8
              "\xF0\x9F\x98\x80     \n");  // a character of four bytes, the line short
  }
  RunResult Run(const char* kind, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"in.txt", "lay.txt", "/u", kind};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunKolverta(arguments, folder.path());
  }
  TempFolder folder;
  const std::string kMessages = "Preprocessing input file\n\nInvalid text in field 1 (line 3, Name)";
  const std::string kSummary = "\n1 field could not be read, on line 3";
};

TEST_F(Utf8Input, CountsCharactersAndWritesUtf8AsCommaSeparatedText) {
  RunResult result = Run("/oc");
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kMessages + kSummary + "\nin.csv successfully created.\n");
  EXPECT_EQ(ReadFile(folder / "in.csv"),
            "Name,Qty,When\n"
            "M\xC3\xBCller,12,1993-02-01\n"
            "Zo\xC3\xAB\xE2\x98\x85x,7,1993-02-01\n"
            ",3,1993-02-01\n"
            "\xF0\x9F\x98\x80,,\n");
}

TEST_F(Utf8Input, WritesUtf8IntoTheWorkbook) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  RunResult result = Run("/ox");
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kMessages + kSummary + "\nin.xlsx successfully created.\n");
  std::vector<WorkbookSheet> sheets;
  std::string why;
  ASSERT_TRUE(ReadWorkbook(folder / "in.xlsx", sheets, why)) << why;
  const auto& cells = sheets.at(0).cells;
  EXPECT_EQ(cells.at("A2").value, "M\xC3\xBCller");
  EXPECT_EQ(cells.at("A3").value, "Zo\xC3\xAB\xE2\x98\x85x");
  EXPECT_EQ(cells.at("C3").value, "1993-02-01 00:00:00");
  EXPECT_EQ(cells.at("A4").value, "=NA()");
  EXPECT_EQ(cells.at("A5").value, "\xF0\x9F\x98\x80");
}

TEST_F(Utf8Input, WritesCodePage850IntoTheWorksheetAndCountsWhatItLacks) {
  RunResult result = Run("/ow");
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            kMessages + "\n2 characters had no WK1 form and were written as ?" + kSummary +
                "\nin.WK1 successfully created.\n");
  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value());
  auto cells = Wk1Cells(*records);
  EXPECT_EQ(cells.at({0, 1}).text, "M\x81ller");
  EXPECT_EQ(cells.at({0, 2}).text, "Zo\x89?x");
  EXPECT_EQ(cells.at({2, 2}).value, 34001);
  EXPECT_EQ(cells.at({0, 3}).kind, CellKind::kError);
  EXPECT_EQ(cells.at({0, 3}).format, 0xFF);
  EXPECT_EQ(cells.at({0, 4}).text, "?");
}

TEST_F(Utf8Input, StopsAtInvalidTextWithEt) {
  RunResult result = Run("/oc", {"/et"});
  EXPECT_EQ(result.exitCode, 250);
  EXPECT_EQ(result.output, kMessages + "\n");
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"in.txt", "lay.txt"}));
}

TEST_F(Utf8Input, RefusesALineOfMoreCharactersThanTheRecord) {
  WriteFile(folder / "in.txt", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC 1201.02.93x\n");
  RunResult result = Run("/oc");
  EXPECT_EQ(result.exitCode, 252);
  EXPECT_EQ(result.output, "Preprocessing input file\n\nInvalid record length in file in.txt (line 1)\n");
  // Seventeen characters of up to four bytes pass, in 34 bytes.
  WriteFile(folder / "in.txt",
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "\xF0\x9F\x98\x80 1201.02.93\n");
  EXPECT_EQ(Run("/oc").exitCode, 0);
}

}  // namespace
