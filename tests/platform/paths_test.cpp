/*
 * Splits paths with DOS and Unix separators into drive, directory, name and extension, and merges
 * the parts again, which must give back the same text.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

class PathSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitting, SplitsAndMergesBack) {
  const SplitCase& c = GetParam();
  PathParts parts = SplitPath(c.path);
  EXPECT_EQ(parts.drive, c.drive);
  EXPECT_EQ(parts.directory, c.directory);
  EXPECT_EQ(parts.name, c.name);
  EXPECT_EQ(parts.extension, c.extension);
  EXPECT_EQ(MergePath(parts), c.path);
}

// The extension begins at the last dot after the last separator: sales.tar.gz gives sales.tar and
// .gz, while the dot in dir.d/name stays in the directory. The dot belongs to the extension, so
// "path." keeps its dot when merged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplitting,
    ::testing::Values(SplitCase{"SALES.TXT", "", "", "SALES", ".TXT"},
                      SplitCase{"C:\\DATA\\SALES", "C:", "\\DATA\\", "SALES", ""},
                      SplitCase{"c:sales.txt", "c:", "", "sales", ".txt"},
                      SplitCase{"data/2024/sales.tar.gz", "", "data/2024/", "sales.tar", ".gz"},
                      SplitCase{"dir.d/name", "", "dir.d/", "name", ""},
                      SplitCase{"mixed\\dir/x.y", "", "mixed\\dir/", "x", ".y"},
                      SplitCase{"/abs/path.", "", "/abs/", "path", "."},
                      SplitCase{"", "", "", "", ""}));

}  // namespace
