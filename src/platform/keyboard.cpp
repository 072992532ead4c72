#include "platform/keyboard.h"

#include "platform/process.h"
#include "platform/terminal.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

bool KeyWaiting() {
  PollBreak();
  if (!StdinIsTerminal()) return false;
  struct pollfd wait = {STDIN_FILENO, POLLIN, 0};
  return poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN);
}

int ReadKey() {
  std::fflush(stdout);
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

int ReadKeyWithEcho() {
  int key = ReadKey();
  if (key != kNoKey) {
    std::putchar(key);
    std::fflush(stdout);
  }
  return key;
}
