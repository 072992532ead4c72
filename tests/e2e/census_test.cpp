// Real data: the first 1000 records of a public fixed-width census file, 400
// characters a record with CR LF line ends, converted with a layout built
// from its published field positions.

#include "support/run.h"
#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the schema table. The start counts from 1, as the running position it is checked
// against does.
struct SchemaField {
  std::string name;
  int start;
  int length;
};

// Splits each line at its commas and keeps the first three cells, so a name may hold no comma.
// std::stoi throws when a start or length is no number, which ends the test instead of giving a
// field of width 0.
std::vector<SchemaField> ReadSchema() {
  std::istringstream file(ReadFile(SourcePath("tests/fixtures/census2000/census2000_geo_schema.csv")));
  std::vector<SchemaField> fields;
  std::string line;
  std::getline(file, line);  // the heading line
  while (std::getline(file, line)) {
    std::istringstream cells(line);
    SchemaField field;
    std::string start, length;
    std::getline(cells, field.name, ',');
    std::getline(cells, start, ',');
    std::getline(cells, length, ',');
    field.start = std::stoi(start);
    field.length = std::stoi(length);
    fields.push_back(field);
  }
  return fields;
}

TEST(Census, ConvertsAllRecordsWithTheirFields) {
  std::vector<SchemaField> schema = ReadSchema();
  std::string layout;
  int position = 1;
  for (const auto& field : schema) {
    // A layout line carries a width but no start, so a gap or an overlap in the schema would shift
    // every later column unnoticed.
    ASSERT_EQ(field.start, position) << "the fields follow one another";
    layout += field.name + "," + std::to_string(field.length) + ",L\n";
    position += field.length;
  }
  ASSERT_EQ(position, 401) << "the fields fill the 400 characters of a record";
  auto columnOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < schema.size(); ++i) {
      if (schema[i].name == name) return static_cast<int>(i);
    }
    // A fatal assertion cannot be used in a lambda that returns a value, so the failure is
    // recorded and -1 returned.
    ADD_FAILURE() << "no field " << name;
    return -1;
  };
  std::string data = ReadFile(SourcePath("tests/fixtures/census2000/usgeo_excerpt.upl"));

  TempFolder folder;
  WriteFile(folder / "usgeo.upl", data);
  WriteFile(folder / "usgeo.lay", layout);
  RunResult result = RunKolverta({"usgeo.upl", "usgeo.lay", "/v-"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;

  auto records = ParseWk1(ReadFile(folder / "usgeo.WK1"));
  ASSERT_TRUE(records.has_value());
  auto cells = Wk1Cells(*records);
  // No field is skipped in the layout, so an index in the schema is also the worksheet column.
  const int name = columnOf("NAME"), population = columnOf("POP100");
  const int stateAbbreviation = columnOf("STUSAB");
  EXPECT_EQ(cells.at({name, 0}).text, "NAME");
  EXPECT_EQ(cells.at({name, 1}).text, "United States");
  // Every field is laid out as L, so the number too is expected as text.
  EXPECT_EQ(cells.at({population, 1}).text, "281421906");
  EXPECT_EQ(cells.at({name, 2}).text, "Northeast");
  EXPECT_EQ(cells.at({stateAbbreviation, 1}).text, "US");

  // Every record gives a row: check each row's first field against the data.
  std::istringstream lines(data);
  std::string line;
  int row = 1;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line.size(), 400u);
    std::string fileId = line.substr(0, 6);
    ASSERT_EQ(cells.at({0, row}).text, fileId) << "row " << row;
    ++row;
  }
  // Row 0 holds the headings and the count starts at 1, so 1000 records leave it at 1001, a row
  // that must have no cell.
  EXPECT_EQ(row, 1001);
  EXPECT_EQ(cells.count({0, 1001}), 0u);
}

}  // namespace
