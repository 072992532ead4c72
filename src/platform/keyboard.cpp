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

// The bytes of one key's sequence arrive together; a byte later than this
// after Esc is a key of its own.
constexpr int kSequenceWaitMilliseconds = 50;

// Bytes of a sequence beyond this many are read and dropped with it.
constexpr int kLongestSequence = 64;

// Which line end the next key is dropped for.
enum class LineEndDrop {
  kNone,
  kAny,
  kLineFeed
};
LineEndDrop lineEndDrop = LineEndDrop::kNone;

// A byte taken while looking for a line end to drop, or after an Esc that
// began no sequence, kept for the next read.
int heldKey = kNoKey;

// Waits for the next byte of the keyboard; kNoKey at its end, or at once
// when there is no keyboard.
int ReadInputKey() {
  const int keys = KeyboardDescriptor();
  if (keys < 0) return kNoKey;
  for (;;) {
    PollBreak();
    struct pollfd wait[2] = {{keys, POLLIN, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
    int ready = poll(wait, wait[1].fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (wait[1].revents & POLLIN) && !(wait[0].revents & (POLLIN | POLLHUP))) continue;
    unsigned char key;
    ssize_t got = read(keys, &key, 1);
    if (got == 1) return key;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Nothing from the terminal in the keyboard mode, which is still there:
    // the key the poll saw was taken back (a Ctrl-C empties the queue), so
    // the break is polled and the wait goes on.
    if (got == 0 && KeyboardReadsReturnAtOnce() && !(wait[0].revents & (POLLHUP | POLLERR))) continue;
    return kNoKey;
  }
}

// The next byte of the keyboard if one arrives within the wait of a
// sequence; kNoKey if none does.
int ReadSequenceByte() {
  struct pollfd wait = {KeyboardDescriptor(), POLLIN, 0};
  if (wait.fd < 0) return kNoKey;
  for (;;) {
    int ready = poll(&wait, 1, kSequenceWaitMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(wait.revents & POLLIN)) return kNoKey;
    unsigned char byte;
    ssize_t got = read(wait.fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return kNoKey;
  }
}

// Reads the rest of a control sequence after its "Esc [": parameter and
// intermediate bytes (0x20 to 0x3F) up to a final byte (0x40 to 0x7E). Any
// other byte is no part of it and stays for the next key.
void SkipControlSequence() {
  for (int length = 0; length < kLongestSequence; ++length) {
    int byte = ReadSequenceByte();
    if (byte == kNoKey || (byte >= 0x40 && byte <= 0x7E)) return;
    if (byte < 0x20 || byte > 0x3F) {
      heldKey = byte;
      return;
    }
  }
}

// The whole key that begins with `first`: after an Esc the rest of a
// sequence is read with it.
int CompleteKey(int first) {
  if (first != kEscapeKey) return first;
  int next = ReadSequenceByte();
  if (next == '[') {
    SkipControlSequence();
  } else if (next == 'O') {
    ReadSequenceByte();
  } else if (next != kNoKey) {
    heldKey = next;
  }
  return kEscapeKey;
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
  struct pollfd wait = {KeyboardDescriptor(), POLLIN, 0};
  return wait.fd >= 0 && poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN);
}

// The byte the look at the input found, read without waiting: kNoKey when
// it was taken back meanwhile (a Ctrl-C empties the queue) or the input
// ended. Outside the keyboard mode a read would wait, so there it is the
// next key, as ReadInputKey gives it.
int TakeWaitingByte() {
  if (!KeyboardReadsReturnAtOnce()) return ReadInputKey();
  for (;;) {
    unsigned char byte;
    const ssize_t got = read(KeyboardDescriptor(), &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return kNoKey;
  }
}

}  // namespace

bool KeyWaiting() {
  PollBreak();
  if (heldKey != kNoKey) return true;
  if (!KeyboardIsTerminal() || TerminalReleased()) return false;
  // One look at the input decides: a line end that arrives after it is
  // left for the next look, never passed on as a key that ReadKey would
  // then drop and wait behind.
  while (InputWaiting()) {
    if (lineEndDrop == LineEndDrop::kNone) return true;
    int key = TakeWaitingByte();
    if (key == kNoKey) return false;
    if (!IsLineEndToDrop(key)) {
      heldKey = key;
      return true;
    }
  }
  return false;
}

int ReadKey() {
  std::fflush(stdout);
  for (;;) {
    int key = heldKey;
    heldKey = kNoKey;
    if (key == kNoKey) key = ReadInputKey();
    if (!IsLineEndToDrop(key)) return CompleteKey(key);
  }
}

void DropLineEndOfAnswer() {
  lineEndDrop = LineEndDrop::kAny;
}
