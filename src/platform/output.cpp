#include "platform/output.h"

#include "platform/descriptors.h"
#include "platform/terminal.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool outputWritten = false;
bool outputLineEnded = true;
bool toErrorStream = false;

// Where questions go: standard output, or a descriptor of the user's
// terminal. Settled at the first question.
bool questionPlaceSettled = false;
int questionDescriptor = -1;

bool SameTerminal(int fd, int other) {
  struct stat first {};
  struct stat second {};
  return isatty(fd) == 1 && fstat(fd, &first) == 0 && fstat(other, &second) == 0 &&
         S_ISCHR(first.st_mode) && first.st_rdev == second.st_rdev;
}

void SettleQuestionPlace() {
  if (questionPlaceSettled) return;
  questionPlaceSettled = true;
  const bool outputIsTerminal = toErrorStream ? isatty(STDERR_FILENO) == 1 : StdoutIsTerminal();
  if (!KeyboardIsTerminal() || outputIsTerminal) return;
  if (SameTerminal(STDERR_FILENO, KeyboardDescriptor())) {
    questionDescriptor = STDERR_FILENO;
    return;
  }
  // The keyboard that is the terminal itself takes the question too; else
  // the terminal is opened once and kept for the rest of the run.
  questionDescriptor = KeyboardDescriptor() != STDIN_FILENO ? KeyboardDescriptor()
                                                            : open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

void WriteOutput(std::string_view text) {
  if (text.empty()) return;
  // Drawing not yet sent goes first.
  TerminalFlush();
  if (toErrorStream) {
    WriteWhole(STDERR_FILENO, text.data(), text.size());
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  outputWritten = true;
  outputLineEnded = text.back() == '\n';
}

void SendOutputToErrorStream(bool toError) {
  toErrorStream = toError;
}

bool OutputToErrorStream() {
  return toErrorStream;
}

bool OutputLineEnded() {
  return !outputWritten || outputLineEnded;
}

void EndOutputLine() {
  if (!OutputLineEnded()) WriteOutput("\n");
}

bool QuestionsOnOutput() {
  SettleQuestionPlace();
  return questionDescriptor < 0;
}

void WriteQuestion(std::string_view text) {
  if (QuestionsOnOutput()) {
    WriteOutput(text);
  } else {
    WriteWhole(questionDescriptor, text.data(), text.size());
  }
}

void EchoAnswer(int key) {
  if (key < 0x20 || key >= 0x7F) return;
  const char shown[] = {static_cast<char>(key)};
  WriteQuestion(std::string_view(shown, 1));
}

void EndQuestionLine() {
  WriteQuestion("\n");
}
