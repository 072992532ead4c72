#include "platform/terminal.h"

#include <csignal>
#include <cstdio>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios originalMode;
volatile bool keyboardModeSet = false;

// What the drawing changed on the terminal, for putting it back; read by the
// signal handler, hence sig_atomic_t.
volatile std::sig_atomic_t coloursChanged = 0;
volatile std::sig_atomic_t cursorHidden = 0;
volatile std::sig_atomic_t onAlternateScreen = 0;

// The colours selected last on the terminal, and whether the cursor was last
// shown. The flags above stay set once set: a sequence that undoes a change may
// still wait in the output buffer when a signal arrives.
int currentColours = kTerminalDefaultColours;
bool cursorVisible = true;

constexpr char kResetColours[] = "\x1b[0m";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";

// ANSI colour number of each PC colour number 0 to 7: the PC order is black,
// blue, green, cyan, red, magenta, brown, light grey; the ANSI order black,
// red, green, yellow, blue, magenta, cyan, white.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void WriteAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, size);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

template <std::size_t N>
void WriteAll(const char (&text)[N]) {
  WriteAll(text, N - 1);
}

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
  std::fflush(stdout);
  RestoreTerminalFromSignal();
  currentColours = kTerminalDefaultColours;
  cursorVisible = true;
}

void RestoreTerminalFromSignal() {
  // Whatever half-written sequence a buffer held is cut short by the escape
  // character that starts each of these.
  if (onAlternateScreen) {
    WriteAll(kResetColours);
    WriteAll(kLeaveAlternate);
    onAlternateScreen = 0;
  }
  if (coloursChanged) {
    WriteAll(kResetColours);
    coloursChanged = 0;
  }
  if (cursorHidden) {
    WriteAll(kShowCursor);
    cursorHidden = 0;
  }
  if (keyboardModeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
    keyboardModeSet = false;
  }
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
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void TerminalMoveCursor(int column, int line) {
  std::fprintf(stdout, "\x1b[%d;%dH", line, column);
}

void TerminalSetColours(int attribute) {
  if (attribute == currentColours) return;
  if (attribute != kTerminalDefaultColours) coloursChanged = 1;
  TerminalWrite(ColourSequence(attribute));
  currentColours = attribute;
}

void TerminalShowCursor(bool visible) {
  if (visible == cursorVisible) return;
  if (!visible) cursorHidden = 1;
  TerminalWrite(visible ? kShowCursor : kHideCursor);
  cursorVisible = visible;
}

void TerminalClearScreen() {
  TerminalWrite("\x1b[H\x1b[2J");
}

void TerminalEnterAlternateScreen() {
  if (onAlternateScreen) return;
  onAlternateScreen = 1;
  TerminalWrite(kEnterAlternate);
}

void TerminalLeaveAlternateScreen() {
  if (!onAlternateScreen) return;
  TerminalSetColours(kTerminalDefaultColours);
  TerminalWrite(kLeaveAlternate);
  TerminalFlush();
  onAlternateScreen = 0;
}

void TerminalFlush() {
  std::fflush(stdout);
}
