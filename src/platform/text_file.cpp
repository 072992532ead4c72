#include "platform/text_file.h"

#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCtrlZ = 26;

long readsUntilFailure = 0;
std::size_t readSize = sizeof TextFile::buffer;

ssize_t ReadFile(int descriptor, void* into, std::size_t size) {
  if (readsUntilFailure > 0 && --readsUntilFailure == 0) {
    errno = EIO;
    return -1;
  }
  return read(descriptor, into, size < readSize ? size : readSize);
}

// Copies the bytes of the buffer taken since the last copy, up to `upTo`.
bool CopyTaken(TextFile& file, std::size_t upTo) {
  while (file.copied < upTo) {
    const ssize_t put = write(file.copy, file.buffer + file.copied, upTo - file.copied);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.error = put < 0 ? errno : 0;
      file.copyFailed = true;
      return false;
    }
    file.copied += static_cast<std::size_t>(put);
  }
  return true;
}

// Fills the buffer with the next bytes of the file. False at the end of the
// file or when the read fails; either way nothing more is read.
bool Refill(TextFile& file) {
  if (file.atEnd) return false;
  if (file.text) {
    std::size_t size = file.textSize - file.textRead;
    if (size > sizeof file.buffer) size = sizeof file.buffer;
    if (size == 0) {
      file.atEnd = true;
      return false;
    }
    std::memcpy(file.buffer, file.text + file.textRead, size);
    file.textRead += size;
    file.start = 0;
    file.end = size;
    return true;
  }
  // What the buffer held has been taken whole, and copied: nothing of it is
  // left for the copy, also when the file ends here.
  if (file.copy >= 0 && !CopyTaken(file, file.end)) {
    file.atEnd = true;
    return false;
  }
  file.copied = 0;
  file.start = file.end = 0;
  for (;;) {
    ssize_t got = ReadFile(file.descriptor, file.buffer, sizeof file.buffer);
    if (got > 0) {
      file.start = 0;
      file.end = static_cast<std::size_t>(got);
      return true;
    }
    // A stream may keep the read waiting for long: a signal that breaks into
    // it is acted on before the read goes on.
    if (got < 0 && errno == EINTR) {
      PollBreak();
      continue;
    }
    if (got < 0) {
      file.failed = true;
      file.error = errno;
    }
    file.atEnd = true;
    return false;
  }
}

}  // namespace

bool OpenTextFile(TextFile& file, const std::string& name) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; such a
  // file is refused right after, since it cannot be read twice.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    // A folder cannot be read as text (its read fails so); a FIFO or a
    // device is the program's own refusal.
    file.error = !known ? errno : (S_ISDIR(info.st_mode) ? EISDIR : 0);
    close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = fd;
  file.text = nullptr;
  file.atEnd = false;
  file.failed = false;
  file.error = 0;
  file.copy = -1;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
  return true;
}

void OpenTextInMemory(TextFile& file, std::string_view text) {
  file.descriptor = -1;
  file.text = reinterpret_cast<const unsigned char*>(text.data());
  file.textSize = text.size();
  file.textRead = 0;
  file.atEnd = false;
  file.failed = false;
  file.error = 0;
  file.copy = -1;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
}

void ReadTextFrom(TextFile& file, int descriptor, int copy) {
  file.descriptor = descriptor;
  file.text = nullptr;
  file.atEnd = false;
  file.failed = false;
  file.error = 0;
  file.copy = copy;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
}

bool FinishTextCopy(TextFile& file) {
  if (file.copy < 0 || file.copyFailed) return !file.copyFailed;
  return CopyTaken(file, file.start);
}

std::size_t ReadTextLine(TextFile& file, char* into, std::size_t limit) {
  std::size_t count = 0;
  while (count < limit) {
    if (file.start == file.end && !Refill(file)) break;
    const unsigned char* from = file.buffer + file.start;
    std::size_t span = file.end - file.start;
    if (span > limit - count) span = limit - count;
    // Copy the run of ordinary characters in one go, then deal with the
    // character that stopped it.
    const unsigned char* lineFeed =
        static_cast<const unsigned char*>(std::memchr(from, kLineFeed, span));
    std::size_t run = lineFeed ? static_cast<std::size_t>(lineFeed - from) + 1 : span;
    const void* carriageReturn = std::memchr(from, kCarriageReturn, run);
    const void* ctrlZ = std::memchr(from, kCtrlZ, run);
    std::size_t plain = run;
    if (carriageReturn) plain = static_cast<std::size_t>(static_cast<const unsigned char*>(carriageReturn) - from);
    if (ctrlZ) {
      std::size_t atZ = static_cast<std::size_t>(static_cast<const unsigned char*>(ctrlZ) - from);
      if (atZ < plain) plain = atZ;
    }
    std::memcpy(into + count, from, plain);
    count += plain;
    file.start += plain;
    if (plain == run) {
      if (lineFeed) break;
      continue;
    }
    unsigned char stop = file.buffer[file.start];
    if (stop == kCtrlZ) {
      file.atEnd = true;
      file.start = file.end;
      break;
    }
    ++file.start;  // a carriage return: dropped
  }
  into[count] = '\0';
  return count;
}

bool RewindTextFile(TextFile& file) {
  if (file.text) {
    file.textRead = 0;
  } else if (lseek(file.descriptor, 0, SEEK_SET) != 0) {
    file.error = errno;
    return false;
  }
  file.atEnd = false;
  file.failed = false;
  file.start = file.end = 0;
  return true;
}

bool SeekTextFile(TextFile& file, std::int64_t offset) {
  if (offset < 0) return false;
  if (file.text) {
    file.textRead = std::min(static_cast<std::size_t>(offset), file.textSize);
  } else if (lseek(file.descriptor, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
    return false;
  }
  file.atEnd = false;
  file.failed = false;
  file.start = file.end = 0;
  return true;
}

std::int64_t TextFilePosition(TextFile& file) {
  const off_t read = file.text ? static_cast<off_t>(file.textRead) : lseek(file.descriptor, 0, SEEK_CUR);
  if (read < 0) return -1;
  return static_cast<std::int64_t>(read) - static_cast<std::int64_t>(file.end - file.start);
}

bool TextFileLength(TextFile& file, std::int64_t& length) {
  if (file.text) {
    length = static_cast<std::int64_t>(file.textSize);
    return true;
  }
  struct stat info;
  if (fstat(file.descriptor, &info) != 0) {
    file.error = errno;
    return false;
  }
  length = static_cast<std::int64_t>(info.st_size);
  return true;
}

void CloseTextFile(TextFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  file.text = nullptr;
}

void FailTextReadNumber(long failingRead, std::size_t size) {
  readsUntilFailure = failingRead;
  readSize = size < 1 ? 1 : size > sizeof TextFile::buffer ? sizeof TextFile::buffer
                                                           : size;
}
