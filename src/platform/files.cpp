#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreateOutputFile(OutputFile& file, const std::string& name) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open (without a
  // reader it fails at once); one that opens is refused right after, since a
  // worksheet cannot be written into a pipe and removed from it on failure.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode)) {
    close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = fd;
  return true;
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(file.descriptor, from, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    from += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CloseOutputFile(OutputFile& file) {
  if (file.descriptor < 0) return true;
  int result = close(file.descriptor);
  file.descriptor = -1;
  return result == 0;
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
    if (errno != EEXIST) return false;
  }
  return false;
}

void DeleteFileNamed(const std::string& name) {
  unlink(name.c_str());
}

bool FileExists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
