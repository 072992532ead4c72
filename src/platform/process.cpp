#include "platform/process.h"

#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <list>
#include <pthread.h>
#include <unistd.h>

namespace {

ExitHandler exitHandler = nullptr;
BreakHandler breakHandler = nullptr;
ScreenHandler suspendHandler = nullptr;
ScreenHandler refreshHandler = nullptr;
bool inBreakHandler = false;
bool terminating = false;

// What the signal handlers noted for the next poll; `signalsNoted` tells the
// poll that there is anything at all.
volatile std::sig_atomic_t signalsNoted = 0;
volatile std::sig_atomic_t breakArrived = 0;
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};

// The names a termination signal removes, from the first that is not yet in
// place (a list, which takes no memory while empty, so none at start-up).
std::list<std::string> filesToRemove;
std::size_t fileToRemoveFirst = 0;

void NoteSignal(int signalNumber) {
  int savedErrno = errno;
  switch (signalNumber) {
    case SIGINT: breakArrived = 1; break;
    case SIGTERM:
    case SIGHUP: terminationSignal = signalNumber; break;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU: stopSignal = signalNumber; break;
    case SIGCONT: continued = 1; break;
    case SIGWINCH: resized = 1; break;
    default: break;
  }
  signalsNoted = 1;
  if (wakePipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

// The signals the program catches, and how a call they interrupt goes on.
// No restart for the break and the ends: a blocked call returns, so that the
// poll comes soon. SIGTTIN and SIGTTOU must not restart either: the
// restarted read or write of a background job would raise them again and
// again. The others restart, so that no output is cut short by them.
struct CaughtSignal {
  int number;
  int flags;
};
constexpr CaughtSignal kCaughtSignals[] = {
    {SIGINT, 0},
    {SIGHUP, 0},
    {SIGTERM, 0},
    {SIGTSTP, SA_RESTART},
    {SIGTTIN, 0},
    {SIGTTOU, 0},
    {SIGCONT, SA_RESTART},
    {SIGWINCH, SA_RESTART},
};

// The mask of the thread that blocked the caught signals, to put back.
sigset_t maskBeforeBlock;

// A signal the program was started with ignored stays ignored: a run under
// nohup must survive the hangup, a background job of a script the Ctrl-C of
// the foreground, a job of a shell without job control the stop keys.
void CatchUnlessIgnored(int signalNumber, int flags) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = NoteSignal;
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Takes the signal's default action, which ends or stops the process, and
// puts the note-taking back when that returns.
void TakeDefaultAction(int signalNumber) {
  struct sigaction fallback {};
  struct sigaction previous {};
  sigemptyset(&fallback.sa_mask);
  fallback.sa_handler = SIG_DFL;
  sigaction(signalNumber, &fallback, &previous);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);  // NOLINT(cert-err33-c): cannot fail for a signal the process is handling
  sigaction(signalNumber, &previous, nullptr);
}

// The end on SIGTERM or SIGHUP: the partial file removed, the screen and the
// terminal left as at any other end, then the signal's own end, so that the
// parent sees which signal it was.
[[noreturn]] void Terminate(int signalNumber) {
  terminating = true;
  std::size_t index = 0;
  for (const std::string& name : filesToRemove) {
    if (index++ >= fileToRemoveFirst && !name.empty()) unlink(name.c_str());
  }
  LeaveTerminal();
  TakeDefaultAction(signalNumber);
  _exit(128 + signalNumber);
}

// A stop asked for by the keyboard or by the terminal (a background job that
// read or wrote it): the screen left readable and the terminal as it was
// found, then the process stops. That is done also when the shell has taken
// the terminal back already (another process of the job stopped first); a
// held SIGTTOU lets the requests through.
void Suspend(int signalNumber) {
  if (!TerminalReleased()) {
    sigset_t terminalStop;
    sigset_t previous;
    sigemptyset(&terminalStop);
    sigaddset(&terminalStop, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &terminalStop, &previous);
    if (suspendHandler) suspendHandler();
    ReleaseTerminal();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  TakeDefaultAction(signalNumber);
}

// After a continue, or while the terminal is given up: once the process is
// in the foreground, the terminal is taken again and the screen painted.
void Resume() {
  if (!InTerminalForeground()) {
    // Not ours to touch until the shell gives it back.
    LeaveTerminalAlone();
    return;
  }
  RetakeTerminal();
  if (refreshHandler) refreshHandler();
}

}  // namespace

void SetExitHandler(ExitHandler handler) {
  exitHandler = handler;
}

void LeaveTerminal() {
  if (exitHandler) exitHandler();
  std::fflush(stdout);
  RestoreTerminal();
}

void InstallBreakHandler(BreakHandler handler) {
  breakHandler = handler;
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (const CaughtSignal& caught : kCaughtSignals) CatchUnlessIgnored(caught.number, caught.flags);
  std::signal(SIGXFSZ, SIG_IGN);  // NOLINT(cert-err33-c): both signals exist and may be ignored, so neither call fails
  std::signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c): both signals exist and may be ignored, so neither call fails
}

void SetScreenHandlers(ScreenHandler suspend, ScreenHandler refresh) {
  suspendHandler = suspend;
  refreshHandler = refresh;
}

void PollBreak() {
  if (!signalsNoted && !TerminalReleased()) return;
  if (terminating) return;
  signalsNoted = 0;
  DrainWakePipe();
  if (terminationSignal) Terminate(terminationSignal);
  if (int signalNumber = stopSignal) {
    stopSignal = 0;
    Suspend(signalNumber);
    // Going on: continued, or never stopped (the kernel does not stop an
    // orphaned process group), the terminal is taken again below.
    continued = 1;
  }
  if (continued || TerminalReleased()) {
    continued = 0;
    resized = 0;
    Resume();
  }
  if (resized && !TerminalReleased()) {
    resized = 0;
    if (refreshHandler) refreshHandler();
  }
  if (!breakArrived) return;
  // A break during the handler's own dialog waits until that dialog is over.
  if (inBreakHandler || !breakHandler) {
    signalsNoted = 1;
    return;
  }
  breakArrived = 0;
  // Over however the handler ends: by returning, or by the exception that
  // ends the run.
  struct HandlerScope {
    HandlerScope() { inBreakHandler = true; }
    ~HandlerScope() { inBreakHandler = false; }
  } scope;
  breakHandler();
}

bool BreakPending() {
  return breakArrived != 0;
}

void EndOnTerminationSignal() {
  if (terminationSignal && !terminating) Terminate(terminationSignal);
}

bool TerminationUnderway() {
  return terminating;
}

void SetRemoveOnAbort(const std::string& name) {
  filesToRemove.clear();
  fileToRemoveFirst = 0;
  if (!name.empty()) AddRemoveOnAbort(name);
}

void AddRemoveOnAbort(const std::string& name) {
  filesToRemove.push_back(name);
}

void KeepFirstFilesOnAbort(std::size_t count) {
  fileToRemoveFirst = count;
}

int BreakWakeDescriptor() {
  return wakePipe[0];
}

void BlockCaughtSignals() {
  sigset_t caught;
  sigemptyset(&caught);
  for (const CaughtSignal& signal : kCaughtSignals) sigaddset(&caught, signal.number);
  pthread_sigmask(SIG_BLOCK, &caught, &maskBeforeBlock);
}

void UnblockCaughtSignals() {
  pthread_sigmask(SIG_SETMASK, &maskBeforeBlock, nullptr);
}
