#include "platform/library_support.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> fileSizeSignals{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counted in a signal handler");

void CountFileSizeSignal(int) {
  fileSizeSignals.fetch_add(1, std::memory_order_relaxed);
}

// The caught stream writes into this buffer, unbuffered, so that whatever
// was printed is there at once; what does not fit is dropped.
char caughtText[4096];
std::FILE* caughtStream = nullptr;
std::FILE* releasedStream = nullptr;

}  // namespace

void CountFileSizeSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = CountFileSizeSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}

std::uint64_t FileSizeSignalCount() {
  return fileSizeSignals.load(std::memory_order_relaxed);
}

bool CatchErrorStream() {
  if (caughtStream) {
    std::rewind(caughtStream);
    return true;
  }
  std::FILE* stream = fmemopen(caughtText, sizeof caughtText, "w");
  if (!stream) return false;
  if (setvbuf(stream, nullptr, _IONBF, 0) != 0) {
    std::fclose(stream);  // NOLINT(cert-err33-c): a stream of the program's own memory, never used
    return false;
  }
  releasedStream = stderr;
  caughtStream = stream;
  stderr = stream;  // glibc keeps the standard streams in variables the program may set
  return true;
}

std::string CaughtErrorText() {
  if (!caughtStream) return {};
  long size = std::ftell(caughtStream);
  if (size <= 0) return {};
  std::string text(caughtText, static_cast<std::size_t>(size));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void ReleaseErrorStream() {
  if (!caughtStream) return;
  stderr = releasedStream;
  std::fclose(caughtStream);  // NOLINT(cert-err33-c): a stream of the program's own memory, nothing to lose
  caughtStream = nullptr;
  releasedStream = nullptr;
}

std::int64_t FileSizeOf(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

bool ReadFileRange(const std::string& name, std::int64_t offset, std::size_t size, std::string& bytes) {
  if (offset < 0) return false;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  return done == size;
}
