/*
 * Checks which folder is used for temporary files: the one TMPDIR names if it exists, otherwise
 * /tmp. The fixture restores the variable after each test.
 */
#include "platform/temporary_folder.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// TMPDIR set for the test and put back after it.
class TemporaryFolderSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because a later setenv may invalidate the pointer from getenv.
    if (const char* value = std::getenv("TMPDIR")) saved = value;
  }
  void TearDown() override {
    if (saved) {
      setenv("TMPDIR", saved->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // No value means that TMPDIR was not set, so TearDown removes it.
  std::optional<std::string> saved;
};

TEST_F(TemporaryFolderSetting, IsTmpdirWhenItNamesAFolder) {
  TempFolder folder;
  setenv("TMPDIR", folder.path().c_str(), 1);
  EXPECT_EQ(TemporaryFolder(), folder.path());
}

TEST_F(TemporaryFolderSetting, IsTmpOtherwise) {
  TempFolder folder;
  WriteFile(folder / "file", "");
  for (const std::string& value : {std::string(""), folder / "missing", folder / "file"}) {
    SCOPED_TRACE("TMPDIR=" + value);
    setenv("TMPDIR", value.c_str(), 1);
    EXPECT_EQ(TemporaryFolder(), "/tmp");
  }
  unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryFolder(), "/tmp");
}

}  // namespace
