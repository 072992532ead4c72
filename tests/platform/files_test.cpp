#include "platform/files.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs the body with the folder as the current directory.
template <typename Body>
void InFolder(const TempFolder& folder, Body body) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  body();
  ASSERT_EQ(chdir(previous), 0);
}

TEST(TempFile, TakesTheFirstFreeNameAndNeverOverwrites) {
  TempFolder folder;
  WriteFile(folder / "TMP1.$$$", "keep me");
  WriteFile(folder / "TMP3.$$$", "keep me too");
  InFolder(folder, [] {
    OutputFile file;
    std::string name;
    ASSERT_TRUE(CreateTempFile(file, name));
    EXPECT_EQ(name, "TMP2.$$$");
    ASSERT_TRUE(WriteOutputFile(file, "x", 1));
    ASSERT_TRUE(CloseOutputFile(file));
    ASSERT_TRUE(CreateTempFile(file, name));
    EXPECT_EQ(name, "TMP4.$$$");
    ASSERT_TRUE(CloseOutputFile(file));
  });
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), "keep me");
  EXPECT_EQ(ReadFile(folder / "TMP2.$$$"), "x");
  EXPECT_EQ(ReadFile(folder / "TMP3.$$$"), "keep me too");
}

TEST(TempFile, FailsInAFolderWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
  InFolder(folder, [] {
    OutputFile file;
    std::string name;
    EXPECT_FALSE(CreateTempFile(file, name));
  });
}

TEST(FileExists, FindsOnlyOrdinaryFiles) {
  TempFolder folder;
  WriteFile(folder / "plain.wk1", "");
  ASSERT_EQ(mkdir((folder / "dir.wk1").c_str(), 0700), 0);
  EXPECT_TRUE(FileExists(folder / "plain.wk1"));
  EXPECT_FALSE(FileExists(folder / "dir.wk1"));
  EXPECT_FALSE(FileExists(folder / "missing.wk1"));
}

TEST(SameFile, SeesThroughSpellingsAndLinks) {
  TempFolder folder;
  WriteFile(folder / "a.txt", "a");
  WriteFile(folder / "b.txt", "b");
  ASSERT_EQ(link((folder / "a.txt").c_str(), (folder / "hard.txt").c_str()), 0);
  ASSERT_EQ(symlink((folder / "a.txt").c_str(), (folder / "soft.txt").c_str()), 0);
  EXPECT_TRUE(SameFile(folder / "a.txt", folder.path() + "/./a.txt"));
  EXPECT_TRUE(SameFile(folder / "a.txt", folder / "hard.txt"));
  EXPECT_TRUE(SameFile(folder / "a.txt", folder / "soft.txt"));
  EXPECT_FALSE(SameFile(folder / "a.txt", folder / "b.txt"));
  EXPECT_FALSE(SameFile(folder / "a.txt", folder / "missing.txt"));
}

}  // namespace
