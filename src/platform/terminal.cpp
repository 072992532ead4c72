#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace {

struct termios originalMode;
volatile bool keyboardModeSet = false;

}  // namespace

bool StdinIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void EnterKeyboardMode() {
  if (keyboardModeSet || !StdinIsTerminal()) return;
  if (tcgetattr(STDIN_FILENO, &originalMode) != 0) return;
  struct termios mode = originalMode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay in the queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) keyboardModeSet = true;
}

void RestoreTerminal() {
  RestoreTerminalFromSignal();
}

void RestoreTerminalFromSignal() {
  if (keyboardModeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
    keyboardModeSet = false;
  }
}
