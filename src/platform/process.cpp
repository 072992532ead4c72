#include "platform/process.h"

#include "platform/terminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

ExitHandler exitHandler = nullptr;
ExitHook exitHook = nullptr;
BreakHandler breakHandler = nullptr;
int breakCancelErrorlevel = 0;
bool inBreakHandler = false;

volatile std::sig_atomic_t breakArrived = 0;
int wakePipe[2] = {-1, -1};

// The names a termination signal removes. They are kept in strings that are
// only changed outside signal handling and never move once added (a list,
// which, unlike a deque, takes no memory while empty, so none at start-up);
// the handler reads them through an array of plain pointers, which is
// withdrawn while it changes and published again with its length.
std::list<std::string> filesToRemove;
std::vector<const char*> fileToRemoveNames;
const char* const* volatile fileToRemoveList = nullptr;
volatile std::sig_atomic_t fileToRemoveCount = 0;
volatile std::sig_atomic_t fileToRemoveFirst = 0;

// The action that closes and removes the same files on a confirmed cancel.
RemoveAction removeAction = nullptr;

void PublishFilesToRemove() {
  fileToRemoveCount = static_cast<std::sig_atomic_t>(fileToRemoveNames.size());
  fileToRemoveList = fileToRemoveNames.data();
}

void RunExitHandler() {
  if (exitHandler) exitHandler();
  std::fflush(stdout);
  RestoreTerminal();
}

void OnInterruptSignal(int) {
  breakArrived = 1;
  if (wakePipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void OnTerminationSignal(int signalNumber) {
  const char* const* names = fileToRemoveList;
  if (names) {
    for (std::sig_atomic_t i = fileToRemoveFirst; i < fileToRemoveCount; ++i) {
      if (*names[i]) unlink(names[i]);
    }
  }
  RestoreTerminalFromSignal();
  std::signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// A signal the program was started with ignored stays ignored: a run under
// nohup must survive the hangup, a background job of a script the Ctrl-C of
// the foreground.
void CatchUnlessIgnored(int signalNumber, const struct sigaction& action) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  sigaction(signalNumber, &action, nullptr);
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void SetExitHandler(ExitHandler handler) {
  static bool registered = false;
  exitHandler = handler;
  if (!registered) {
    std::atexit(RunExitHandler);
    registered = true;
  }
}

void ExitProcess(int errorlevel) {
  std::fflush(stdout);
  if (exitHook) exitHook(errorlevel);
  std::exit(errorlevel);
}

void SetExitHook(ExitHook hook) {
  exitHook = hook;
}

void InstallBreakHandler(BreakHandler handler, int cancelErrorlevel) {
  breakHandler = handler;
  breakCancelErrorlevel = cancelErrorlevel;
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterruptSignal;
  action.sa_flags = 0;  // no restart: a wait for a key is woken by the break
  CatchUnlessIgnored(SIGINT, action);
  action.sa_handler = OnTerminationSignal;
  sigaction(SIGTERM, &action, nullptr);
  CatchUnlessIgnored(SIGHUP, action);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

void PollBreak() {
  if (!breakArrived) return;
  DrainWakePipe();
  // A break during the handler's own dialog waits until that dialog is over.
  if (inBreakHandler || !breakHandler) return;
  breakArrived = 0;
  inBreakHandler = true;
  int result = breakHandler();
  inBreakHandler = false;
  if (result == 0) ExitProcess(breakCancelErrorlevel);
}

bool BreakPending() {
  return breakArrived != 0;
}

void SetRemoveOnAbort(const std::string& name, RemoveAction remove) {
  fileToRemoveList = nullptr;
  filesToRemove.clear();
  fileToRemoveNames.clear();
  fileToRemoveFirst = 0;
  removeAction = remove;
  if (!name.empty()) AddRemoveOnAbort(name, remove);
  PublishFilesToRemove();
}

void AddRemoveOnAbort(const std::string& name, RemoveAction remove) {
  fileToRemoveList = nullptr;
  filesToRemove.push_back(name);
  fileToRemoveNames.push_back(filesToRemove.back().c_str());
  removeAction = remove;
  PublishFilesToRemove();
}

void KeepFirstFilesOnAbort(std::size_t count) {
  fileToRemoveFirst = static_cast<std::sig_atomic_t>(count);
}

void RemoveOnAbort() {
  if (removeAction) removeAction();
}

int BreakWakeDescriptor() {
  return wakePipe[0];
}
