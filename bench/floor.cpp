// The floor of a conversion: only the work no converter can avoid. Counts the
// input's lines, reads the input a second time, and writes as many bytes as
// the worksheet has, in writes of the worksheet writer's buffer size, into a
// file it creates (or truncates) and closes. What it writes is zeros.
//
//     floor INPUT OUTPUT BYTES

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBuffer = 1 << 16;
unsigned char inputBuffer[kBuffer];
unsigned char outputBuffer[kBuffer];

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "floor: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

// Reads the whole input once; counts its line feeds when `lines` is given.
void ReadInput(const char* name, long* lines) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name);
  for (;;) {
    ssize_t got = read(fd, inputBuffer, kBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(name);
    if (got == 0) break;
    if (!lines) continue;
    const unsigned char* at = inputBuffer;
    const unsigned char* end = inputBuffer + got;
    while (const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      ++*lines;
      at = static_cast<const unsigned char*>(lineFeed) + 1;
    }
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: floor INPUT OUTPUT BYTES\n", stderr);
    return 2;
  }
  long lines = 0;
  ReadInput(argv[1], &lines);
  ReadInput(argv[1], nullptr);
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(argv[2]);
  for (long long left = std::atoll(argv[3]); left > 0;) {
    std::size_t size = left < static_cast<long long>(kBuffer) ? static_cast<std::size_t>(left) : kBuffer;
    ssize_t put = write(fd, outputBuffer, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail(argv[2]);
    left -= put;
  }
  if (close(fd) != 0) Fail(argv[2]);
  return lines >= 0 ? 0 : 1;
}
