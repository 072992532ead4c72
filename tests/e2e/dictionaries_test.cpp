// The dictionaries people are handed, translated by the real kolverta-layout
// and converted by the real kolverta: for every folder of
// tests/fixtures/dictionaries/, the translation matches the layout written
// by hand from the dictionary field by field (start, width, label,
// descriptor, in the reader's own normalisation; excluded spans may be cut
// otherwise), and converting the data with the translation gives the cells
// that the dictionary's documentation promises.

#include "layout/layout.h"
#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = "tests/fixtures/dictionaries";

struct Pair {
  std::string folder;      // KIND/NAME, relative to kFixtures
  std::string dictionary;  // its file name
};

// GoogleTest finds this overload by its argument's namespace and uses it to show the parameter in
// failure messages; without it a Pair is printed as raw bytes.
void PrintTo(const Pair& pair, std::ostream* out) {
  *out << pair.folder;
}

// Every fixture folder, with the file in it that is neither the data nor
// one of the expectations.
std::vector<Pair> Pairs() {
  std::vector<Pair> pairs;
  for (const auto& kind : std::filesystem::directory_iterator(SourcePath(kFixtures))) {
    if (!kind.is_directory()) continue;
    for (const auto& folder : std::filesystem::directory_iterator(kind.path())) {
      if (!folder.is_directory()) continue;
      Pair pair;
      pair.folder = kind.path().filename().string() + "/" + folder.path().filename().string();
      // The dictionary is recognised by exclusion, so a folder may hold only one file beyond the
      // three known names: a second one would also match, and whichever the iteration reaches last
      // would be kept.
      for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = file.path().filename().string();
        if (name != "data.txt" && name != "expected.lay" && name != "expected-values.tsv") pair.dictionary = name;
      }
      pairs.push_back(pair);
    }
  }
  // Directory iteration has no specified order; sorting keeps the order of the test cases the same
  // on every machine.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.folder < b.folder; });
  return pairs;
}

// An included field of a layout, as the layout reader reads it.
struct Included {
  // Counted from 1, with the widths of excluded fields before it included.
  long start;
  int width;
  std::string label;
  std::string descriptor;
};

struct ReadBack {
  std::vector<Included> fields;
  long recordLength = 0;
};

// Keeps only the included fields but advances the start over every field. With widths 5, 3 and 4
// and the second excluded, the result holds starts 1 and 9, so an excluded span may be cut into
// several fields without changing what is compared.
ReadBack ReadIncluded(const std::string& path) {
  FileTotals totals;
  FieldSpec* fields = ReadLayout(path, totals);
  ReadBack read;
  long start = 1;
  for (int i = 0; i < totals.fieldCount; ++i) {
    if (fields[i].include) read.fields.push_back(Included{start, fields[i].length, fields[i].label, fields[i].descriptor});
    start += fields[i].length;
  }
  read.recordLength = totals.recordLength;
  // The labels and descriptors are already copied into strings of their own, so the reader's array
  // can go before the result is returned.
  ReleaseLayout(fields);
  return read;
}

// Joins all four properties into one string, so that a single comparison covers them and a failure
// shows both fields whole: start 6, width 3 gives "Qty 6+3 N".
std::string Describe(const Included& field) {
  return field.label + " " + std::to_string(field.start) + "+" + std::to_string(field.width) + " " + field.descriptor;
}

// One row of expected-values.tsv.
struct ExpectedCell {
  long line;
  std::string field;
  std::string cell;
  std::string value;
};

// The text of a JSON string (with its quotes).
std::string JsonText(const std::string& json) {
  std::string text;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] == '\\' && i + 2 < json.size()) {
      ++i;
      text += json[i] == 'n' ? '\n' : json[i] == 't' ? '\t'
                                                     : json[i];
    } else {
      text += json[i];
    }
  }
  return text;
}

std::vector<ExpectedCell> ExpectedCells(const std::string& path) {
  std::istringstream lines(ReadFile(path));
  std::vector<ExpectedCell> cells;
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> columns;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '\t');) columns.push_back(part);
    // Splitting yields no part for an empty last column, so a short row is padded with empty
    // strings to make the indexes below valid.
    columns.resize(5);
    cells.push_back(ExpectedCell{std::stol(columns[0]), columns[1], columns[2], columns[3]});
  }
  return cells;
}

class DictionaryPair : public ::testing::TestWithParam<Pair> {};

TEST_P(DictionaryPair, TranslatesAsWrittenByHandAndConvertsToTheDocumentedCells) {
  const Pair& pair = GetParam();
  const std::string folder = SourcePath(kFixtures + "/" + pair.folder);
  const std::string dictionary = folder + "/" + pair.dictionary;
  TempFolder work;

  // The whole translation.
  RunResult whole = RunKolvertaLayout({dictionary, "-o", work / "translated.lay"}, work.path());
  ReadBack expected = ReadIncluded(folder + "/expected.lay");
  // A dictionary with more fields than a worksheet has columns ends with exit code 1 and a
  // message, yet its whole layout must still be written, since it is read back and compared below.
  const bool tooMany = expected.fields.size() > kMaxColumns;
  ASSERT_EQ(whole.exitCode, tooMany ? 1 : 0) << whole.errors;
  if (tooMany) {
    EXPECT_NE(whole.errors.find("more than the 256 columns a WK1 worksheet holds"), std::string::npos) << whole.errors;
  } else {
    EXPECT_EQ(whole.errors, "");
  }
  EXPECT_EQ(whole.output, "");
  ReadBack translated = ReadIncluded(work / "translated.lay");
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(translated.fields.size(), expected.fields.size());
  for (std::size_t i = 0; i < expected.fields.size(); ++i) {
    EXPECT_EQ(Describe(translated.fields[i]), Describe(expected.fields[i])) << "included field " << i + 1;
  }
  EXPECT_EQ(translated.recordLength, expected.recordLength);

  // The conversion, in parts of at most a worksheet's columns.
  const std::vector<ExpectedCell> cells = ExpectedCells(folder + "/expected-values.tsv");
  ASSERT_FALSE(cells.empty());
  std::size_t checked = 0;
  // Field numbers in --include count from 1 and both ends belong to the range: at 256 columns, 300
  // fields are converted as 1-256 and 257-300.
  for (std::size_t first = 1; first <= translated.fields.size(); first += kMaxColumns) {
    const std::size_t last = std::min(translated.fields.size(), first + kMaxColumns - 1);
    const std::string range = std::to_string(first) + "-" + std::to_string(last);
    RunResult part = RunKolvertaLayout({dictionary, "--include=" + range, "-o", work / "part.lay"}, work.path());
    ASSERT_EQ(part.exitCode, 0) << range << ": " << part.errors;
    // The run takes its file names relative to the work folder, so the data is copied there; later
    // parts copy it again, hence the overwrite option.
    std::filesystem::copy_file(folder + "/data.txt", work / "data.txt", std::filesystem::copy_options::overwrite_existing);
    // A name for each part, so that no run meets the worksheet of an earlier part.
    const std::string sheetName = "sheet" + std::to_string(first);
    RunResult conversion = RunKolverta({"data.txt", "part.lay", "/v-", "/w" + sheetName}, work.path());
    ASSERT_EQ(conversion.exitCode, 0) << range << ": " << conversion.output;
    auto records = ParseWk1(ReadFile(work / (sheetName + ".WK1")));
    ASSERT_TRUE(records.has_value());
    auto sheet = Wk1Cells(*records);
    for (const ExpectedCell& cell : cells) {
      int column = -1;
      // Columns count from 0 within the part: in the part that begins at field 257, that field has
      // index 256 and lands in column 0.
      for (std::size_t i = first - 1; i < last; ++i) {
        if (translated.fields[i].label == cell.field) column = static_cast<int>(i - (first - 1));
      }
      // The field belongs to another part, whose pass checks this cell.
      if (column < 0) continue;
      ++checked;
      const std::string where = cell.field + " of line " + std::to_string(cell.line);
      auto found = sheet.find({column, static_cast<int>(cell.line)});
      if (cell.cell == "none") {
        EXPECT_EQ(found, sheet.end()) << where;
        continue;
      }
      ASSERT_NE(found, sheet.end()) << where;
      const Wk1Cell& got = found->second;
      if (cell.cell == "label") {
        EXPECT_EQ(got.kind, CellKind::kLabel) << where;
        EXPECT_EQ(got.text, JsonText(cell.value)) << where;
      } else if (cell.cell == "error") {
        EXPECT_EQ(got.kind, CellKind::kError) << where;
      } else {
        ASSERT_TRUE(cell.cell == "number" || cell.cell == "date") << cell.cell;
        EXPECT_EQ(got.kind, CellKind::kNumber) << where;
        const double value = std::strtod(cell.value.c_str(), nullptr);
        // The tolerance is relative to the expected value, about 1.2e-9 for 1234.5; an expected 0
        // leaves none and must match exactly.
        EXPECT_NEAR(got.value, value, std::fabs(value) * 1e-12) << where;
      }
    }
  }
  // A cell whose field name matches no label is passed over in every part without a failure; only
  // this count reveals it.
  EXPECT_EQ(checked, cells.size()) << "every expected cell names a translated field";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DictionaryPair, ::testing::ValuesIn(Pairs()), [](const auto& info) {
  std::string name = info.param.folder;
  // GoogleTest accepts only letters, digits and underscores here, so KIND/NAME becomes KIND_NAME.
  // Folder names that differ only in other characters would collide, and test names must be
  // unique.
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

// The parameterised test runs for whatever folders are found, so a lost fixture would simply mean
// fewer cases; adding or removing a folder means changing this number.
TEST(DictionaryPairs, AllNineAreThere) {
  EXPECT_EQ(Pairs().size(), 9u);
}

}  // namespace
