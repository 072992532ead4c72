#include "platform/terminal.h"

#include "platform/descriptors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios originalMode;
struct termios keyboardMode;
bool keyboardModeSet = false;
bool released = false;

// The keyboard's descriptor: standard input, or the controlling terminal
// opened for it, or none.
int keyboard = STDIN_FILENO;

// What the drawing changed on the terminal, for putting it back. The flags
// stay set once set: a sequence that undoes a change may still wait in the
// output buffer.
bool coloursChanged = false;
bool cursorHidden = false;
bool onAlternateScreen = false;

// The colours selected last on the terminal, and whether the cursor was last
// shown; unknown after the terminal was taken back, so that the next request
// is sent whatever it is.
constexpr int kUnknownColours = -2;
int currentColours = kTerminalDefaultColours;
enum class CursorState {
  kVisible,
  kHidden,
  kUnknown
};
CursorState cursorState = CursorState::kVisible;

constexpr char kResetColours[] = "\x1b[0m";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";

// ANSI colour number of each PC colour number 0 to 7: the PC order is black,
// blue, green, cyan, red, magenta, brown, light grey; the ANSI order black,
// red, green, yellow, blue, magenta, cyan, white.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <std::size_t N>
void WriteAll(const char (&text)[N]) {
  WriteWhole(STDOUT_FILENO, text, N - 1);
}

// What the drawing has written and not yet sent: sent whole at
// TerminalFlush, or when it is full. A buffer of its own, so that drawing
// takes no memory and every byte goes out through the one write loop.
char pending[1 << 12];
std::size_t pendingSize = 0;

void SendPending() {
  // Plain output written before the drawing goes first.
  std::fflush(stdout);
  // Taken before the write: should the write end the process on a
  // termination signal, the end's own drawing starts afresh.
  const std::size_t size = pendingSize;
  pendingSize = 0;
  WriteWhole(STDOUT_FILENO, pending, size);
}

// The descriptor through which the process meets its terminal: the keyboard
// first, then the screen; -1 when neither is one.
int TerminalDescriptor() {
  for (int fd : {keyboard, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fd >= 0 && isatty(fd) == 1) return fd;
  }
  return -1;
}

}  // namespace

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void SettleKeyboard(bool standardInputHoldsData) {
  if (keyboard > STDERR_FILENO) close(keyboard);
  keyboard = STDIN_FILENO;
  if (!standardInputHoldsData) return;
  keyboard = -1;
  // Data typed at a terminal is that terminal's (the controlling one, as a
  // rule): its lines are never keys, and its mode is left as the typing
  // needs it.
  if (isatty(STDIN_FILENO) == 1) return;
  keyboard = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int KeyboardDescriptor() {
  return keyboard;
}

bool KeyboardIsTerminal() {
  return keyboard >= 0 && isatty(keyboard) == 1;
}

bool TerminalTypeDraws() {
  const char* type = std::getenv("TERM");
  if (!type) return false;
  std::string_view name = type;
  return !name.empty() && name != "dumb" && name != "unknown";
}

bool InTerminalForeground() {
  int fd = TerminalDescriptor();
  if (fd < 0) return true;
  pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void EnterKeyboardMode() {
  if (keyboardModeSet || !KeyboardIsTerminal()) return;
  if (tcgetattr(keyboard, &originalMode) != 0) return;
  keyboardMode = originalMode;
  keyboardMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyboardMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  // A read returns at once, with nothing when the queue is empty: a Ctrl-C
  // empties the queue, also between a poll that saw a key and the read of
  // it, and a read that waited then would wait for a key nobody types while
  // the break waits to be answered. A poll still waits for one key.
  keyboardMode.c_cc[VMIN] = 0;
  keyboardMode.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay in the queue.
  if (tcsetattr(keyboard, TCSANOW, &keyboardMode) == 0) keyboardModeSet = true;
}

bool KeyboardReadsReturnAtOnce() {
  return keyboardModeSet && !released;
}

void RestoreTerminal() {
  // Also from the background, where the terminal would stop the process for
  // touching it: a held SIGTTOU lets the requests through.
  sigset_t terminalStop;
  sigset_t previous;
  sigemptyset(&terminalStop);
  sigaddset(&terminalStop, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &terminalStop, &previous);
  SendPending();
  // Whatever half-written sequence a write left is cut short by the escape
  // character that starts each of these.
  if (onAlternateScreen) {
    WriteAll(kResetColours);
    WriteAll(kLeaveAlternate);
    onAlternateScreen = false;
  }
  if (coloursChanged) {
    WriteAll(kResetColours);
    coloursChanged = false;
  }
  if (cursorHidden) {
    WriteAll(kShowCursor);
    cursorHidden = false;
  }
  if (keyboardModeSet) {
    tcsetattr(keyboard, TCSANOW, &originalMode);
    keyboardModeSet = false;
  }
  currentColours = kTerminalDefaultColours;
  cursorState = CursorState::kVisible;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ReleaseTerminal() {
  if (released) return;
  RestoreTerminal();
  released = true;
}

void LeaveTerminalAlone() {
  released = true;
}

bool TerminalReleased() {
  return released;
}

void RetakeTerminal() {
  released = false;
  // A mode still set was taken away by whoever stopped the process without
  // a release; it is set again, and the one found at the start is kept for
  // the end.
  if (keyboardModeSet) {
    tcsetattr(keyboard, TCSANOW, &keyboardMode);
  } else {
    EnterKeyboardMode();
  }
  currentColours = kUnknownColours;
  cursorState = CursorState::kUnknown;
}

bool TerminalSize(int& columns, int& lines) {
  if (!StdoutIsTerminal()) return false;
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  if (size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  lines = size.ws_row;
  return true;
}

std::string ColourSequence(int attribute) {
  if (attribute == kTerminalDefaultColours) return kResetColours;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  std::string sequence = "\x1b[0;";
  if (attribute & 0x80) sequence += "5;";
  sequence += std::to_string((foreground & 0x08 ? 90 : 30) + kAnsiColour[foreground & 0x07]);
  sequence += ';';
  sequence += std::to_string(40 + kAnsiColour[background]);
  sequence += 'm';
  return sequence;
}

void TerminalWrite(std::string_view text) {
  while (!text.empty()) {
    if (pendingSize == sizeof pending) SendPending();
    const std::size_t room = sizeof pending - pendingSize;
    const std::size_t piece = text.size() < room ? text.size() : room;
    std::memcpy(pending + pendingSize, text.data(), piece);
    pendingSize += piece;
    text.remove_prefix(piece);
  }
}

void TerminalMoveCursor(int column, int line) {
  char sequence[32];
  const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", line, column);
  if (length > 0) TerminalWrite(std::string_view(sequence, static_cast<std::size_t>(length)));
}

void TerminalSetColours(int attribute) {
  if (attribute == currentColours) return;
  if (attribute != kTerminalDefaultColours) coloursChanged = true;
  TerminalWrite(ColourSequence(attribute));
  currentColours = attribute;
}

void TerminalShowCursor(bool visible) {
  CursorState wanted = visible ? CursorState::kVisible : CursorState::kHidden;
  if (wanted == cursorState) return;
  if (!visible) cursorHidden = true;
  TerminalWrite(visible ? kShowCursor : kHideCursor);
  cursorState = wanted;
}

void TerminalClearScreen() {
  TerminalWrite("\x1b[H\x1b[2J");
}

void TerminalEnterAlternateScreen() {
  if (onAlternateScreen) return;
  onAlternateScreen = true;
  TerminalWrite(kEnterAlternate);
}

void TerminalLeaveAlternateScreen() {
  if (!onAlternateScreen) return;
  TerminalSetColours(kTerminalDefaultColours);
  TerminalWrite(kLeaveAlternate);
  TerminalFlush();
  onAlternateScreen = false;
}

void TerminalFlush() {
  SendPending();
}
