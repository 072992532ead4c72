/*
 * Tries temporary files, the checks for existing and identical files, and staged files on real
 * folders. Most tests build a TempFolder, act in it and look at what lies there afterwards. For
 * staged files the state is taken as a FileState, compared as a whole in several tests, so that a
 * leftover name or a changed mode shows as well as wrong bytes. A staged file is opened and
 * written, then either committed, which puts it in place, or discarded.
 */
#include "platform/files.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the body with the folder as the current directory.
template <typename Body>
void InFolder(const TempFolder& folder, Body body) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  // A failed ASSERT in the body returns from the body alone, so the change back below is still
  // reached. The current directory belongs to the whole process, and later tests would otherwise
  // run in a folder that is gone.
  body();
  ASSERT_EQ(chdir(previous), 0);
}

TEST(TempFile, TakesTheFirstFreeNameAndNeverOverwrites) {
  TempFolder folder;
  WriteFile(folder / "TMP1.$$$", "keep me");
  WriteFile(folder / "TMP3.$$$", "keep me too");
  // The names come back without a folder, so the files land in the current directory; hence the
  // move into the test's own folder.
  InFolder(folder, [] {
    OutputFile file;
    std::string name;
    ASSERT_TRUE(CreateTempFile(file, name));
    EXPECT_EQ(name, "TMP2.$$$");
    ASSERT_TRUE(WriteOutputFile(file, "x", 1));
    ASSERT_TRUE(CloseOutputFile(file));
    // TMP1 and TMP3 were there from the start and TMP2 is taken by the first call, so the search
    // now has to pass three names and stop at TMP4.
    ASSERT_TRUE(CreateTempFile(file, name));
    EXPECT_EQ(name, "TMP4.$$$");
    ASSERT_TRUE(CloseOutputFile(file));
  });
  EXPECT_EQ(ReadFile(folder / "TMP1.$$$"), "keep me");
  EXPECT_EQ(ReadFile(folder / "TMP2.$$$"), "x");
  EXPECT_EQ(ReadFile(folder / "TMP3.$$$"), "keep me too");
}

// Root writes everywhere: as root the attempt is made by another user, in a
// child process.
TEST(TempFileDeathTest, FailsInAFolderWithoutWritePermission) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  const bool asOtherUser = CanRunAsAnotherUser();
  const std::string whyNot = WhyNotAsAnotherUser(folder);
  if (asOtherUser && !whyNot.empty()) GTEST_SKIP() << whyNot;
  // The exit status tells the outcomes apart: 3 when the change of user fails, 4 when the folder
  // cannot be entered, 1 when a file was created after all, and 0 for the refusal that is
  // expected.
  EXPECT_EXIT(
      {
        if (asOtherUser && !SwitchToUser(kUnprivilegedUser)) std::_Exit(3);
        if (chdir(folder.path().c_str()) != 0) std::_Exit(4);
        OutputFile file;
        std::string name;
        std::_Exit(CreateTempFile(file, name) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  // Looked at from the parent, so that a file created before the failure was reported would show
  // too.
  EXPECT_TRUE(ListFolder(folder.path()).empty());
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
  // A hard link is a second name of the same inode, while a symbolic link is a file of its own
  // that must be followed. Comparing the paths as text would find neither, nor the spelling with
  // /./ in it.
  ASSERT_EQ(link((folder / "a.txt").c_str(), (folder / "hard.txt").c_str()), 0);
  ASSERT_EQ(symlink((folder / "a.txt").c_str(), (folder / "soft.txt").c_str()), 0);
  EXPECT_TRUE(SameFile(folder / "a.txt", folder.path() + "/./a.txt"));
  EXPECT_TRUE(SameFile(folder / "a.txt", folder / "hard.txt"));
  EXPECT_TRUE(SameFile(folder / "a.txt", folder / "soft.txt"));
  EXPECT_FALSE(SameFile(folder / "a.txt", folder / "b.txt"));
  EXPECT_FALSE(SameFile(folder / "a.txt", folder / "missing.txt"));
}

// What a staged file leaves: the folder's names and the file's bytes, mode
// and owner.
struct FileState {
  std::vector<std::string> names;
  std::string bytes;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  // Compares the members in turn, the names in their order too, so one check covers leftovers,
  // bytes, mode and owner.
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const TempFolder& folder, const std::string& name) {
  FileState state;
  state.names = ListFolder(folder.path());
  struct stat info;
  // Without such a file the names are still filled in and the rest keeps its defaults; the link
  // test relies on this for a target that does not exist yet. stat follows links, so the state is
  // that of the file led to.
  if (stat((folder / name).c_str(), &info) != 0) return state;
  state.bytes = ReadFile(folder / name);
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100640 becomes
  // 0640.
  state.mode = info.st_mode & 07777;
  state.owner = info.st_uid;
  state.group = info.st_gid;
  return state;
}

// A failed write is recorded as a failure of the test, but the ASSERT returns from this helper
// only and the test goes on.
void Write(StagedFile& staged, const std::string& bytes) {
  ASSERT_TRUE(WriteOutputFile(staged.file, bytes.data(), bytes.size()));
}

// An earlier file with a mode of its own and, where the tests may set it,
// another owner.
void WriteEarlier(const std::string& path) {
  WriteFile(path, "earlier");
  // 0640 differs from the 0644 that the common umask of 022 leaves of 0666, so a replacement that
  // took the default mode would be noticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  if (CanRunAsAnotherUser()) {
    ASSERT_EQ(chown(path.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  }
}

TEST(StagedFile, ReplacesAnEarlierFileInOneStepWithItsModeAndOwner) {
  TempFolder folder;
  WriteEarlier(folder / "out.wk1");
  const FileState before = StateOf(folder, "out.wk1");
  StagedFile staged;
  ASSERT_TRUE(OpenStagedFile(staged, folder / "out.wk1"));
  Write(staged, "the new worksheet");
  // Until the commit the earlier file is untouched and the new one lies
  // beside it, named after it.
  FileState during = StateOf(folder, "out.wk1");
  EXPECT_EQ(during.bytes, "earlier");
  ASSERT_EQ(during.names.size(), 2u);
  // The staged name is expected first in the list: its leading dot sorts before the o of out.wk1.
  EXPECT_EQ(during.names[0].rfind(".out.wk1.", 0), 0u) << during.names[0];
  // Six characters follow the last dot; they vary, so just their number is checked.
  EXPECT_EQ(during.names[0].size(), std::string(".out.wk1.XXXXXX").size());
  EXPECT_EQ(staged.stagedName, folder / during.names[0]);
  ASSERT_TRUE(CommitStagedFile(staged));
  // The expected state is the earlier one with nothing but the bytes exchanged, so the staged name
  // must be gone and the mode and owner kept.
  FileState after = before;
  after.bytes = "the new worksheet";
  EXPECT_EQ(StateOf(folder, "out.wk1"), after);
}

TEST(StagedFile, ANewFileGetsTheModeThatTheUmaskLeaves) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempFolder folder;
    mode_t previous = umask(mask);
    StagedFile staged;
    bool opened = OpenStagedFile(staged, folder / "out.wk1");
    // The umask holds for the whole process, so it is put back before an ASSERT can leave the
    // test. The commit thus runs under the old umask, and the mode has to follow the one in force
    // at the open.
    umask(previous);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(CommitStagedFile(staged));
    // 022 leaves 0644, 077 leaves 0600 and 0 leaves 0666.
    EXPECT_EQ(StateOf(folder, "out.wk1").mode, 0666 & ~mask);
  }
}

TEST(StagedFile, DiscardLeavesTheEarlierFileAsItWasAlsoAfterAFailedRename) {
  for (bool failRename : {false, true}) {
    SCOPED_TRACE(failRename ? "after a failed rename" : "discarded while open");
    TempFolder folder;
    WriteEarlier(folder / "out.wk1");
    const FileState before = StateOf(folder, "out.wk1");
    StagedFile staged;
    ASSERT_TRUE(OpenStagedFile(staged, folder / "out.wk1"));
    Write(staged, "half a worksheet");
    if (failRename) {
      FailNextStagedRename();
      ASSERT_FALSE(CommitStagedFile(staged));
    }
    // A failed commit must leave the staged file in a state that can still be discarded, with the
    // same result as a discard without a commit.
    DiscardStagedFile(staged);
    EXPECT_EQ(StateOf(folder, "out.wk1"), before);
    // A second discard must find nothing left to do.
    DiscardStagedFile(staged);
    EXPECT_EQ(StateOf(folder, "out.wk1"), before);
  }
}

TEST(StagedFile, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  // The link leads through a second one into another folder; once to an
  // earlier file, once to none yet.
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "to an earlier file" : "to no file yet");
    TempFolder links;
    TempFolder files;
    if (earlier) WriteEarlier(files / "real.wk1");
    const FileState before = StateOf(files, "real.wk1");
    ASSERT_EQ(symlink((files / "real.wk1").c_str(), (links / "middle").c_str()), 0);
    // This target is relative, so it counts from the folder the link lies in, not from the current
    // directory.
    ASSERT_EQ(symlink("middle", (links / "out.wk1").c_str()), 0);
    StagedFile staged;
    ASSERT_TRUE(OpenStagedFile(staged, links / "out.wk1"));
    Write(staged, "the new worksheet");
    EXPECT_EQ(ListFolder(links.path()), (std::vector<std::string>{"middle", "out.wk1"}));
    // The staged file lies beside the real file and not beside the link. A rename cannot cross
    // file systems, and the two folders could be on different ones.
    EXPECT_EQ(ListFolder(files.path()).size(), before.names.size() + 1);
    ASSERT_TRUE(CommitStagedFile(staged));
    EXPECT_EQ(std::filesystem::read_symlink(links / "out.wk1"), "middle");
    EXPECT_EQ(std::filesystem::read_symlink(links / "middle"), files / "real.wk1");
    FileState after = StateOf(files, "real.wk1");
    EXPECT_EQ(after.names, std::vector<std::string>{"real.wk1"});
    EXPECT_EQ(after.bytes, "the new worksheet");
    // With no earlier file the mode in before is just the default 0, which is nothing to compare
    // with.
    if (earlier) {
      EXPECT_EQ(after.mode, before.mode);
    }
  }
}

TEST(StagedFile, ADeviceIsWrittenInPlaceAndNeverRemoved) {
  TempFolder folder;
  ASSERT_EQ(symlink("/dev/null", (folder / "out.wk1").c_str()), 0);
  StagedFile staged;
  ASSERT_TRUE(OpenStagedFile(staged, folder / "out.wk1"));
  EXPECT_EQ(staged.stagedName, "");
  EXPECT_EQ(StagedFileToRemove(staged), "");
  Write(staged, "into the device");
  DiscardStagedFile(staged);
  EXPECT_EQ(std::filesystem::read_symlink(folder / "out.wk1"), "/dev/null");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(StagedFile, RefusesAFifoAFolderALinkInACircleAndAFileItMayNotWrite) {
  TempFolder folder;
  // Opening a fifo for writing normally waits for a reader, so without the refusal the test could
  // hang instead of failing.
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((folder / "dir").c_str(), 0755), 0);
  WriteFile(folder / "readonly", "keep");
  ASSERT_EQ(chmod((folder / "readonly").c_str(), 0444), 0);
  // The link names itself, so following it never arrives at a file.
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  const std::vector<std::string> before = ListFolder(folder.path());
  std::vector<std::string> refused = {"fifo", "dir", "missing/out.wk1", "loop"};
  // Root may write any file, and a rename could replace it; the program
  // refuses what the user may not write all the same.
  if (geteuid() != 0) refused.push_back("readonly");
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    StagedFile staged;
    EXPECT_FALSE(OpenStagedFile(staged, folder / name));
  }
  // A refusal must not leave a staged file behind either.
  EXPECT_EQ(ListFolder(folder.path()), before);
  EXPECT_EQ(ReadFile(folder / "readonly"), "keep");
}

}  // namespace
