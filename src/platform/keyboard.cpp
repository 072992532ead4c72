#include "platform/keyboard.h"

#include "platform/process.h"
#include "platform/terminal.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// Which line end the next key is dropped for.
enum class LineEndDrop { kNone, kAny, kLineFeed };
LineEndDrop lineEndDrop = LineEndDrop::kNone;

// A key taken while looking for a line end to drop, kept for the next read.
int heldKey = kNoKey;

// Waits for the next byte of standard input; kNoKey at its end.
int ReadInputKey() {
  for (;;) {
    PollBreak();
    struct pollfd wait[2] = {{STDIN_FILENO, POLLIN, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
    int ready = poll(wait, wait[1].fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (wait[1].revents & POLLIN) && !(wait[0].revents & (POLLIN | POLLHUP))) continue;
    unsigned char key;
    ssize_t got = read(STDIN_FILENO, &key, 1);
    if (got == 1) return key;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kNoKey;
  }
}

// Whether `key`, the next key after an answer, is its line end; the drop
// then waits for the line feed of a carriage return and line feed.
bool IsLineEndToDrop(int key) {
  LineEndDrop drop = lineEndDrop;
  lineEndDrop = LineEndDrop::kNone;
  if (drop == LineEndDrop::kNone) return false;
  if (key == kLineFeed) return true;
  if (key == kCarriageReturn && drop == LineEndDrop::kAny) {
    lineEndDrop = LineEndDrop::kLineFeed;
    return true;
  }
  return false;
}

bool InputWaiting() {
  struct pollfd wait = {STDIN_FILENO, POLLIN, 0};
  return poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN);
}

}  // namespace

bool KeyWaiting() {
  PollBreak();
  if (heldKey != kNoKey) return true;
  if (!StdinIsTerminal()) return false;
  // One look at the input decides: a line end that arrives after it is
  // left for the next look, never passed on as a key that ReadKey would
  // then drop and wait behind.
  while (InputWaiting()) {
    if (lineEndDrop == LineEndDrop::kNone) return true;
    int key = ReadInputKey();
    if (!IsLineEndToDrop(key)) {
      heldKey = key;
      return key != kNoKey;
    }
  }
  return false;
}

int ReadKey() {
  std::fflush(stdout);
  if (heldKey != kNoKey) {
    int key = heldKey;
    heldKey = kNoKey;
    return key;
  }
  for (;;) {
    int key = ReadInputKey();
    if (!IsLineEndToDrop(key)) return key;
  }
}

void DropLineEndOfAnswer() {
  lineEndDrop = LineEndDrop::kAny;
}

int ReadKeyWithEcho() {
  int key = ReadKey();
  if (key != kNoKey) {
    std::putchar(key);
    std::fflush(stdout);
  }
  return key;
}
