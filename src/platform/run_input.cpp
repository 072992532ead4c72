#include "platform/run_input.h"

#include "platform/files.h"
#include "platform/temporary_folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RunInput {
  bool settled = false;
  std::string name;
  int descriptor = -1;   // the process's descriptor it is read from; -1: by name
  bool stream = false;   // read once, and copied as it is read
  off_t origin = 0;      // where an ordinary file given as a descriptor stood
  bool taken = false;    // the stream has been read (its copy made)
  int copy = -1;         // the copy, removed from its folder; -1 none
  std::string copyName;  // where the copy was made
};

RunInput input;

// Reads `descriptor`, an ordinary file, from `origin`, through a file
// description of its own where the system gives one (so that each reading
// has its own place in the file), else through a duplicate.
bool ReadFileFrom(TextFile& file, int descriptor, off_t origin) {
  int fd = open(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0 || lseek(fd, origin, SEEK_SET) != origin) {
    file.error = errno;
    if (fd >= 0) close(fd);
    return false;
  }
  ReadTextFrom(file, fd, -1);
  return true;
}

// The first reading of a stream: the copy made in the temporary folder and
// removed from it at once, the stream read through a duplicate.
bool ReadStreamWithCopy(TextFile& file) {
  input.taken = true;
  input.copyName = TemporaryFolder() + "/kolverta-input-XXXXXX";
  const int copy = mkostemp(input.copyName.data(), O_CLOEXEC);
  if (copy < 0) {
    file.error = errno;
    file.copyFailed = true;
    return false;
  }
  unlink(input.copyName.c_str());
  input.copy = copy;
  const int fd = fcntl(input.descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  ReadTextFrom(file, fd, copy);
  return true;
}

}  // namespace

bool SettleRunInput(const std::string& name, bool standardInput, int& error) {
  ForgetRunInput();
  input.settled = true;
  input.name = name;
  input.descriptor = standardInput ? STDIN_FILENO : DescriptorNamed(name);
  if (input.descriptor < 0) return true;
  struct stat info;
  if (fstat(input.descriptor, &info) != 0) {
    error = errno;
    return false;
  }
  input.stream = !S_ISREG(info.st_mode);
  if (!input.stream) {
    const off_t at = lseek(input.descriptor, 0, SEEK_CUR);
    input.origin = at < 0 ? 0 : at;
  }
  return true;
}

bool RunInputIsStandardInput() {
  return input.settled && input.descriptor == STDIN_FILENO;
}

bool RunInputIsDescriptor() {
  return input.settled && input.descriptor >= 0;
}

bool IsRunInput(const std::string& name) {
  if (!input.settled || input.descriptor < 0) return SameFile(name, input.name);
  struct stat given;
  struct stat read;
  return stat(name.c_str(), &given) == 0 && fstat(input.descriptor, &read) == 0 && given.st_dev == read.st_dev &&
         given.st_ino == read.st_ino;
}

bool OpenRunInput(TextFile& file, const std::string& name) {
  if (!input.settled || name != input.name || input.descriptor < 0) return OpenTextFile(file, name);
  file.copyFailed = false;
  if (!input.stream) return ReadFileFrom(file, input.descriptor, input.origin);
  if (!input.taken) return ReadStreamWithCopy(file);
  if (input.copy < 0) {
    file.error = EBADF;
    return false;
  }
  return ReadFileFrom(file, input.copy, 0);
}

bool FinishRunInputCopy(TextFile& file) {
  return FinishTextCopy(file);
}

const std::string& RunInputCopyName() {
  return input.copyName;
}

void ForgetRunInput() {
  if (input.copy >= 0) close(input.copy);
  input = RunInput{};
}
