#include "platform/descriptors.h"

#include "platform/process.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// While the process ends on a termination signal: how long a descriptor may
// take no output before it is given up, and the most bytes written at a
// time, few enough to fit the room a terminal reports when it is ready.
constexpr int kEndingWaitMilliseconds = 100;
constexpr std::size_t kEndingPiece = 128;

bool TakesOutputSoon(int fd) {
  struct pollfd wait = {fd, POLLOUT, 0};
  for (;;) {
    const int ready = poll(&wait, 1, kEndingWaitMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (wait.revents & POLLOUT) != 0;
  }
}

}  // namespace

void WriteWhole(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    std::size_t piece = size;
    if (TerminationUnderway()) {
      if (!TakesOutputSoon(fd)) return;
      if (piece > kEndingPiece) piece = kEndingPiece;
    }
    ssize_t written = write(fd, bytes, piece);
    if (written < 0 && errno == EINTR) {
      EndOnTerminationSignal();
      continue;
    }
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}
