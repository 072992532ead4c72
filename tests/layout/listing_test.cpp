// The layout listing, written in-process into a folder of its own.

#include "layout/listing.h"

#include "run/options.h"
#include "support/call.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Makes the folder the working directory for the life of the object.
class WorkingDirectory {
 public:
  // saved_ is filled in the initializer list, so it holds the old folder before the body changes
  // it. If the change throws, no object exists and no destructor runs, but then the working
  // directory has not moved either.
  explicit WorkingDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }
  // A copy would put the saved folder back a second time, at a moment nobody chose.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// The label is copied without a length check, so it must fit field.label with its terminating
// zero. The two casts narrow the int arguments to 16 and 8 bits.
FieldSpec Field(const char* label, int length, int include) {
  FieldSpec field;
  std::strcpy(field.label, label);
  field.length = static_cast<std::int16_t>(length);
  field.include = static_cast<std::uint8_t>(include);
  return field;
}

// WriteLayoutListing gets the fields as a bare pointer, so totals.fieldCount has to agree with the
// size of the vector.
struct Listed {
  std::vector<FieldSpec> fields;
  FileTotals totals;
};

// Three fields of 10, 5 and 8 characters, the second one excluded, the last
// one with a label of the full 29 characters.
Listed SmallLayout() {
  Listed layout;
  layout.fields = {Field("Name", 10, 1), Field("Qty", 5, 0), Field("abcdefghijklmnopqrstuvwxyz012", 8, 1)};
  layout.totals.fieldCount = 3;
  // 10 + 5 + 8 = 23: the excluded field still takes up its columns, and only includedCount leaves
  // it out.
  layout.totals.recordLength = 23;
  layout.totals.includedCount = 2;
  return layout;
}

// Each start is the end before it plus one: 1-10, 11-15, 16-23. Lines end in CR LF.
const std::string kSmallListing =
    "Start_Col   End_Col   Description\r\n"
    "        1        10   Name\r\n"
    "       11        15   Qty\r\n"
    "       16        23   abcdefghijklmnopqrstuvwxyz012\r\n";

TEST(LayoutListing, ListsStartAndEndOfEveryField) {
  TempFolder folder;
  Listed layout = SmallLayout();
  {
    WorkingDirectory inFolder(folder.path());
    WriteLayoutListing(layout.fields.data(), layout.totals);
  }
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"TMP1.$$$"}));
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), kSmallListing);
}

TEST(LayoutListing, LaterListingTakesTheNextFreeName) {
  TempFolder folder;
  // With TMP2 taken beforehand, the first listing gets TMP1 and the second has to pass over 2 to
  // reach TMP3.
  WriteFile(folder / "TMP2.$$$", "someone else's");
  Listed first = SmallLayout();
  Listed second;
  second.fields = {Field("Only", 240, 1)};
  second.totals.fieldCount = 1;
  {
    WorkingDirectory inFolder(folder.path());
    WriteLayoutListing(first.fields.data(), first.totals);
    WriteLayoutListing(second.fields.data(), second.totals);
  }
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"TMP1.$$$", "TMP2.$$$", "TMP3.$$$"}));
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), kSmallListing);
  EXPECT_EQ(ReadFile(folder / "TMP2.$$$"), "someone else's");
  EXPECT_EQ(ReadFile(folder / "TMP3.$$$"),
            "Start_Col   End_Col   Description\r\n"
            "        1       240   Only\r\n");
}

TEST(LayoutListing, ReportsListingThatCannotBeCreated) {
  TempFolder folder;
  std::string gone = folder / "gone";
  std::filesystem::create_directory(gone);
  Listed layout = SmallLayout();
  // This has to be read while the current folder still exists, as asking for the path of a removed
  // one fails.
  const std::filesystem::path before = std::filesystem::current_path();
  // A working directory that no longer exists takes no new file.
  options.verbose = 1;
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  CallOutcome outcome = CallCapturingOutput([&] { WriteLayoutListing(layout.fields.data(), layout.totals); });
  std::filesystem::current_path(before);
  EXPECT_EQ(outcome.errorlevel, 254);
  EXPECT_EQ(outcome.output, "\nCannot create layout file  (No such file or directory)\n");
}

}  // namespace
