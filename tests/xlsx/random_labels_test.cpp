// Labels of random bytes, every byte value among them, make workbooks that
// open in openpyxl and in LibreOffice, each label read back as its
// characters: openpyxl gives the text as stored (the escapes _xHHHH_ as
// they are), LibreOffice the characters they stand for.

#include "run/code_page.h"
#include "support/run.h"
#include "support/workbook_reader.h"
#include "xlsx/cell_text.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWorkbooks = 12;
constexpr int kRows = 40;
constexpr int kColumns = 4;

// Random bytes, often of the kinds that need care: control characters,
// bytes from 128 up, zeros, quotes, and texts that read as escapes.
std::string RandomLabel(std::mt19937& random) {
  constexpr const char* kPieces[] = {"_x0041_", "_x005F_", "_xD800_", "&", "<", ">", "\"", "'", "\r\n", "]]>", " "};
  std::string label;
  const std::size_t length = random() % 50;
  while (label.size() < length) {
    switch (random() % 4) {
      case 0: label += kPieces[random() % std::size(kPieces)]; break;
      case 1: label += static_cast<char>(random() % 32); break;
      default: label += static_cast<char>(random() % 256); break;
    }
  }
  return label;
}

// The label's text as the library stores it.
std::string StoredText(const std::string& bytes) {
  std::string handed;
  MakeWorkbookText(bytes, handed);
  return LibraryStoredText(handed);
}

// The label's characters as LibreOffice shows them: every one, except that
// a text of several lines (one that holds a line feed) has its line ends
// made line feeds: a carriage return and a line feed, in either order, are
// one line end, and so is each lone one.
std::string AsLibreOfficeShows(const std::string& bytes) {
  std::string text;
  AppendCodePage850AsUtf8(text, bytes);
  if (text.find('\n') == std::string::npos) return text;
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      shown += c;
      continue;
    }
    shown += '\n';
    if (i + 1 < text.size() && text[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
  }
  return shown;
}

std::string Coordinate(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

class RandomLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(2023);
    for (int book = 0; book < kWorkbooks; ++book) {
      SampleSheet sheet{"Labels", {}, false, {}};
      std::vector<std::vector<std::string>> rows;
      for (int row = 0; row < kRows; ++row) {
        rows.emplace_back();
        for (int column = 0; column < kColumns; ++column) {
          // Every byte value once in the first workbook's first rows.
          std::string label = book == 0 && row < 8 ? std::string(1, static_cast<char>(row * 32 + column * 8)) + std::string(1, static_cast<char>(row * 32 + column * 8 + 1)) : RandomLabel(random);
          if (label.empty()) label = "-";
          rows.back().push_back(label);
          constexpr char kPrefixes[] = {'\'', '"', '^'};
          sheet.cells.push_back(Text(column, row, label, kPrefixes[random() % 3]));
        }
      }
      const std::string path = folder / ("book" + std::to_string(book) + ".xlsx");
      Workbook workbook;
      ASSERT_TRUE(WriteSampleWorkbook(workbook, path, {sheet})) << workbook.fault.reason;
      paths.push_back(path);
      labels.push_back(rows);
    }
  }
  TempFolder folder;
  std::vector<std::string> paths;
  std::vector<std::vector<std::vector<std::string>>> labels;  // by workbook, row, column
};

TEST_F(RandomLabels, EveryWorkbookOpensInOpenpyxlWithEveryLabelAsStored) {
  if (!OpenpyxlAvailable()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (Debian: python3-openpyxl)";
  for (std::size_t book = 0; book < paths.size(); ++book) {
    std::vector<WorkbookSheet> sheets;
    std::string why;
    ASSERT_TRUE(ReadWorkbook(paths[book], sheets, why)) << "workbook " << book << ": " << why;
    ASSERT_EQ(sheets.size(), 1u);
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const std::string& label = labels[book][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        const std::string coordinate = Coordinate(column, row);
        ASSERT_TRUE(sheets[0].cells.count(coordinate)) << "workbook " << book << " " << coordinate;
        EXPECT_EQ(sheets[0].cells[coordinate].value, StoredText(label)) << "workbook " << book << " " << coordinate;
      }
    }
  }
}

TEST_F(RandomLabels, EveryWorkbookOpensInLibreOfficeWithEveryLabelAsItsCharacters) {
  if (!LibreOfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed (Debian: libreoffice-calc-nogui)";
  auto shown = ShownByLibreOffice(paths);
  ASSERT_EQ(shown.size(), paths.size());
  for (std::size_t book = 0; book < paths.size(); ++book) {
    ASSERT_EQ(shown[book].size(), static_cast<std::size_t>(kRows)) << "workbook " << book << " did not open";
    for (int row = 0; row < kRows; ++row) {
      ASSERT_EQ(shown[book][static_cast<std::size_t>(row)].size(), static_cast<std::size_t>(kColumns));
      for (int column = 0; column < kColumns; ++column) {
        const std::string& label = labels[book][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        EXPECT_EQ(shown[book][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], AsLibreOfficeShows(label))
            << "workbook " << book << " " << Coordinate(column, row);
      }
    }
  }
}

}  // namespace
