#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool failNextClose = false;
int renamesBeforeFailure = -1;  // renames that succeed before one fails; -1 none fails

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from `name` to the path that is no link (it may not
// exist: a link may point to a file still to be made). Gives up after as
// many links as the system itself follows.
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::vector<char> target(PATH_MAX + 1);
    ssize_t size = readlink(path.c_str(), target.data(), target.size() - 1);
    if (size <= 0) break;
    std::string text(target.data(), static_cast<std::size_t>(size));
    path = text[0] == '/' ? text : FolderOf(path) + "/" + text;  // NOLINT(performance-inefficient-string-concatenation): once a link, at most 40 links a run
  }
  return path;
}

// The permission bits of a new file: 0666 less the umask, which can only be
// read by setting it.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The kind of file `name` leads to; 0 when there is none.
mode_t ModeOf(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The number at the end of `path` after `prefix`, as in /dev/fd/3; -1 when
// the path is not the prefix and digits.
int NumberAfter(const std::string& path, const std::string& prefix) {
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return -1;
  long number = 0;
  for (std::size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9' || number > 1000000) return -1;
    number = number * 10 + (path[i] - '0');
  }
  return static_cast<int>(number);
}

// The terminals of the system by their device numbers: the consoles and
// serial lines (4), the controlling terminal and the system console (5),
// and pseudo-terminals (136 to 143).
bool IsTerminalDevice(dev_t device) {
  const unsigned kind = major(device);
  return kind == 4 || kind == 5 || (kind >= 136 && kind <= 143);
}

// The descriptor a path of the system's names itself, without following it.
int DescriptorOfPath(const std::string& path) {
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    const int descriptor = NumberAfter(path, prefix);
    if (descriptor >= 0) return descriptor;
  }
  return -1;
}

// Writes `name` as it is: a device, or a FIFO that has a reader. Nothing is
// created or cut; what was written is never removed.
bool OpenAsItIs(StagedFile& staged) {
  OutputFile& file = staged.file;
  int fd = open(staged.finalName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A FIFO without a reader: the program does not wait for one.
    const int error = errno;
    file.error = S_ISFIFO(ModeOf(staged.finalName)) ? 0 : error;
    return false;
  }
  // A terminal that its number did not tell gets no worksheet either.
  if (isatty(fd) == 1) {
    close(fd);
    file.error = 0;
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = fd;
  staged.stagedName.clear();
  staged.removable = false;
  staged.asItIs = true;
  return true;
}

// Writes descriptor `descriptor` of the process from where it stands, as it
// was given (a pipe, a terminal refused before, or the file standard output
// was sent to).
bool OpenDescriptorAsItIs(StagedFile& staged, int descriptor) {
  int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    staged.file.error = errno;
    return false;
  }
  staged.file.descriptor = fd;
  staged.stagedName.clear();
  staged.removable = false;
  staged.asItIs = true;
  return true;
}

// Writes `name` in place: the earlier file is cut to length 0 at once.
bool OpenInPlace(StagedFile& staged) {
  if (!CreateOutputFile(staged.file, staged.name)) return false;
  struct stat info;
  staged.removable = fstat(staged.file.descriptor, &info) == 0 && S_ISREG(info.st_mode);
  staged.stagedName.clear();
  return true;
}

}  // namespace

bool CreateOutputFile(OutputFile& file, const std::string& name) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open (without a
  // reader it fails at once); one that opens is refused right after, since a
  // worksheet cannot be written into a pipe and removed from it on failure.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // A FIFO without a reader is the program's own refusal, not a fault.
    const int error = errno;
    file.error = S_ISFIFO(ModeOf(name)) ? 0 : error;
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode)) {
    file.error = 0;
    close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = fd;
  return true;
}

bool WriteOutputFileParts(OutputFile& file, const void* first, std::size_t firstSize, const void* second,
                          std::size_t secondSize) {
  iovec parts[2] = {{const_cast<void*>(first), firstSize}, {const_cast<void*>(second), secondSize}};
  iovec* part = parts;
  int count = 2;
  while (count > 0) {
    if (part->iov_len == 0) {
      ++part;
      --count;
      continue;
    }
    ssize_t put = writev(file.descriptor, part, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.error = put < 0 ? errno : 0;
      return false;
    }
    // A short transfer goes on where it stopped.
    auto done = static_cast<std::size_t>(put);
    while (count > 0 && done >= part->iov_len) {
      done -= part->iov_len;
      ++part;
      --count;
    }
    if (count > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + done;
      part->iov_len -= done;
    }
  }
  return true;
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
  return WriteOutputFileParts(file, data, size, nullptr, 0);
}

bool EmptyStagedFile(StagedFile& staged) {
  const int fd = staged.file.descriptor;
  if (fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) return true;
  staged.file.error = fd < 0 ? EBADF : errno;
  return false;
}

OutputFile StandardOutputFile() {
  return OutputFile{STDOUT_FILENO};
}

bool CloseOutputFile(OutputFile& file) {
  if (file.descriptor < 0) return true;
  int result = close(file.descriptor);
  if (result != 0) file.error = errno;
  file.descriptor = -1;
  if (failNextClose) {
    failNextClose = false;
    file.error = EIO;
    return false;
  }
  return result == 0;
}

int DescriptorNamed(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    const int descriptor = DescriptorOfPath(path);
    if (descriptor >= 0) {
      // One the process opened itself is closed on exec: not one it was given.
      const int flags = fcntl(descriptor, F_GETFD);
      return flags >= 0 && !(flags & FD_CLOEXEC) ? descriptor : -1;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    std::vector<char> target(PATH_MAX + 1);
    ssize_t size = readlink(path.c_str(), target.data(), target.size() - 1);
    if (size <= 0) return -1;
    std::string text(target.data(), static_cast<std::size_t>(size));
    path = text[0] == '/' ? text : FolderOf(path) + "/" + text;  // NOLINT(performance-inefficient-string-concatenation): once a link, at most 40 links
  }
  return -1;
}

WriteTarget LookAtWriteTarget(const std::string& name) {
  WriteTarget target;
  const int descriptor = DescriptorNamed(name);
  struct stat info;
  if (descriptor >= 0 ? fstat(descriptor, &info) != 0 : stat(name.c_str(), &info) != 0) return target;
  target.asItIs = descriptor >= 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
  if (descriptor >= 0) {
    target.terminal = isatty(descriptor) == 1;
  } else if (S_ISCHR(info.st_mode)) {
    // Known by its number, since opening a device to ask may set it going.
    target.terminal = IsTerminalDevice(info.st_rdev);
  }
  struct stat output;
  target.standardOutput = fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == info.st_dev &&
                          output.st_ino == info.st_ino;
  return target;
}

bool OpenStagedFile(StagedFile& staged, const std::string& name) {
  staged.name = name;
  staged.stagedName.clear();
  staged.removable = false;
  staged.asItIs = false;
  const int descriptor = DescriptorNamed(name);
  if (descriptor >= 0) {
    staged.finalName = name;
    return OpenDescriptorAsItIs(staged, descriptor);
  }
  staged.finalName = FollowLinks(name);
  struct stat earlier;
  // Links that lead round in a circle lead to no file to replace.
  if (lstat(staged.finalName.c_str(), &earlier) == 0 && S_ISLNK(earlier.st_mode)) {
    staged.file.error = ELOOP;
    return false;
  }
  bool exists = stat(staged.finalName.c_str(), &earlier) == 0;
  if (exists && S_ISDIR(earlier.st_mode)) {
    staged.file.error = EISDIR;
    return false;
  }
  // A device, or a FIFO that has a reader.
  if (exists && !S_ISREG(earlier.st_mode)) return OpenAsItIs(staged);
  // A worksheet the user may not write stays refused, although a rename could
  // replace it.
  if (exists && faccessat(AT_FDCWD, staged.finalName.c_str(), W_OK, AT_EACCESS) != 0) {
    staged.file.error = errno;
    return false;
  }

  std::string folder = FolderOf(staged.finalName);
  std::string pattern = folder + "/." + BaseNameOf(staged.finalName) + ".XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return OpenInPlace(staged);
  if (exists) {
    // The owner first: a change of owner may clear the set-id bits.
    if (earlier.st_uid != geteuid() || earlier.st_gid != getegid()) {
      int ignored = fchown(fd, earlier.st_uid, earlier.st_gid);
      (void)ignored;
    }
    fchmod(fd, earlier.st_mode & 07777);
  } else {
    fchmod(fd, NewFileMode());
  }
  staged.file.descriptor = fd;
  // Moved, not copied: from the moment the file exists nothing may ask for
  // memory, since running out before the caller holds the file would leave
  // it behind.
  staged.stagedName = std::move(pattern);
  staged.removable = true;
  return true;
}

bool CommitStagedFile(StagedFile& staged) {
  if (!CloseOutputFile(staged.file)) return false;
  if (!staged.stagedName.empty()) {
    if (renamesBeforeFailure >= 0 && renamesBeforeFailure-- == 0) {
      staged.file.error = EIO;
      return false;
    }
    if (std::rename(staged.stagedName.c_str(), staged.finalName.c_str()) != 0) {
      staged.file.error = errno;
      return false;
    }
  }
  // The file is in place now and no longer the program's to remove.
  staged.stagedName.clear();
  staged.removable = false;
  return true;
}

void DiscardStagedFile(StagedFile& staged) {
  bool inPlace = staged.stagedName.empty();
  // Where the folder does not allow removing a file written in place, it is
  // left empty rather than half written.
  if (inPlace && staged.removable && staged.file.descriptor >= 0) {
    int ignored = ftruncate(staged.file.descriptor, 0);
    (void)ignored;
  }
  CloseOutputFile(staged.file);
  if (staged.removable) DeleteFileNamed(inPlace ? staged.finalName : staged.stagedName);
  staged.stagedName.clear();
  staged.removable = false;
}

const std::string& StagedFileToRemove(const StagedFile& staged) {
  static const std::string kNothing;
  if (!staged.removable) return kNothing;
  return staged.stagedName.empty() ? staged.finalName : staged.stagedName;
}

std::string ReopenablePath(const OutputFile& file) {
  return "/proc/self/fd/" + std::to_string(file.descriptor);
}

void FailNextOutputClose() {
  failNextClose = true;
}

void FailNextStagedRename() {
  FailStagedRenameAfter(0);
}

void FailStagedRenameAfter(int passing) {
  renamesBeforeFailure = passing;
}

bool CreateTempFile(OutputFile& file, std::string& name) {
  for (long number = 1; number > 0; ++number) {
    std::string candidate = "TMP" + std::to_string(number) + ".$$$";
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.descriptor = fd;
      name = candidate;
      return true;
    }
    if (errno != EEXIST) {
      file.error = errno;
      return false;
    }
  }
  file.error = EEXIST;
  return false;
}

void DeleteFileNamed(const std::string& name) {
  unlink(name.c_str());
}

bool FileExists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool AnythingExists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0;
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
