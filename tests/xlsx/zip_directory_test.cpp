// The zip directory of a written workbook, read back from the file's end:
// every part is found in a whole workbook, with or without ZIP64, and any
// workbook cut short or with a directory that does not fit is refused.

#include "xlsx/zip_directory.h"

#include "support/run.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

SampleSheet SmallSheet(const std::string& name) {
  SampleSheet sheet{name, {10}, true, {Text(0, 0, "Heading")}};
  for (int row = 1; row <= 200; ++row) sheet.cells.push_back(Number(0, row, 0x82, row * 1.25));
  return sheet;
}

std::vector<std::string> Names(const std::vector<ZipMember>& members) {
  std::vector<std::string> names;
  for (const ZipMember& member : members) names.push_back(member.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZipDirectory, NamesEveryPartOfAWholeWorkbook) {
  for (bool zip64 : {false, true}) {
    TempFolder folder;
    Workbook book;
    ASSERT_TRUE(WriteSampleWorkbook(book, folder / "book.xlsx", {SmallSheet("One"), SmallSheet("Two")}, zip64)) << book.fault.reason;
    std::vector<ZipMember> members;
    std::string why;
    ASSERT_TRUE(ReadZipDirectory(folder / "book.xlsx", members, why)) << why << (zip64 ? " with ZIP64" : "");
    EXPECT_EQ(Names(members), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                                                        "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/theme/theme1.xml",
                                                        "xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    for (const ZipMember& member : members) {
      if (member.name.find("sheet") != std::string::npos) {
        EXPECT_GT(member.size, 200u * 20) << member.name;
      }
    }
  }
}

TEST(ZipDirectory, RefusesAWorkbookCutShortAnywhere) {
  TempFolder folder;
  Workbook book;
  ASSERT_TRUE(WriteSampleWorkbook(book, folder / "book.xlsx", {SmallSheet("One")})) << book.fault.reason;
  const std::string whole = ReadFile(folder / "book.xlsx");
  std::vector<ZipMember> members;
  std::string why;
  // Every length within the directory and the end record, and lengths all
  // through the members before them.
  const std::size_t directory = whole.find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  for (std::size_t length = 0; length < whole.size(); length += length + 1 >= directory - 64 ? 1 : 37) {
    WriteFile(folder / "cut.xlsx", whole.substr(0, length));
    EXPECT_FALSE(ReadZipDirectory(folder / "cut.xlsx", members, why)) << "cut to " << length << " of " << whole.size() << " bytes";
  }
}

TEST(ZipDirectory, RefusesADirectoryThatDoesNotFit) {
  TempFolder folder;
  Workbook book;
  ASSERT_TRUE(WriteSampleWorkbook(book, folder / "book.xlsx", {SmallSheet("One")})) << book.fault.reason;
  const std::string whole = ReadFile(folder / "book.xlsx");
  const std::size_t end = whole.size() - 22;
  ASSERT_EQ(whole.substr(end, 4), "PK\x05\x06");
  struct Change {
    std::size_t at;  // in the end record
    const char* what;
  };
  for (Change change : {Change{10, "member count"}, Change{12, "directory size"}, Change{16, "directory offset"}}) {
    std::string changed = whole;
    changed[end + change.at] = static_cast<char>(changed[end + change.at] + 1);
    WriteFile(folder / "changed.xlsx", changed);
    std::vector<ZipMember> members;
    std::string why;
    EXPECT_FALSE(ReadZipDirectory(folder / "changed.xlsx", members, why)) << change.what;
  }
  // Data that is no zip file at all, and a file that is not there.
  WriteFile(folder / "text.xlsx", std::string(4000, 'x') + "PK\x05\x06" + std::string(18, '\0'));
  std::vector<ZipMember> members;
  std::string why;
  EXPECT_FALSE(ReadZipDirectory(folder / "text.xlsx", members, why));
  EXPECT_FALSE(ReadZipDirectory(folder / "missing.xlsx", members, why));
}

}  // namespace
