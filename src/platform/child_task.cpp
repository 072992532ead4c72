#include "platform/child_task.h"

#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool failNextStart = false;

// The signals the program acts on, as the child takes them: Ctrl-C is the
// program's to answer, the others act on the child as on any process.
constexpr int kDefaultInChild[] = {SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};

[[noreturn]] void RunChild(ChildWork work, void* argument, int report, pid_t parent) {
  // Ends with the program, however the program ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  std::signal(SIGINT, SIG_IGN);  // NOLINT(cert-err33-c): the signal exists and may be ignored
  for (int signalNumber : kDefaultInChild) {
    std::signal(signalNumber, SIG_DFL);  // NOLINT(cert-err33-c): each signal exists and may take its default
  }
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  int result = 127;
  try {
    result = work(argument, report);
  } catch (...) {
    // Nothing of the program may run on in the child: its end is all the
    // program learns.
  }
  close(report);
  _exit(result & 0xFF);
}

// Reads what the report holds now; true at its end.
bool ReadReport(ChildTask& task) {
  char bytes[4096];
  for (;;) {
    ssize_t got = read(task.report, bytes, sizeof bytes);
    if (got > 0) {
      task.reportText.append(bytes, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got == 0 || (got < 0 && errno != EAGAIN);
  }
}

void Reap(ChildTask& task) {
  int status = 0;
  while (waitpid(task.pid, &status, 0) < 0 && errno == EINTR) {
  }
  task.ended = true;
  task.exited = WIFEXITED(status);
  task.exitCode = task.exited ? WEXITSTATUS(status) : -1;
  task.pid = -1;
  if (task.report >= 0) close(task.report);
  task.report = -1;
}

}  // namespace

bool StartChildTask(ChildTask& task, ChildWork work, void* argument) {
  task = ChildTask{};
  if (failNextStart) {
    failNextStart = false;
    return false;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (child == 0) {
    close(ends[0]);
    RunChild(work, argument, ends[1], parent);
  }
  close(ends[1]);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  task.pid = child;
  task.report = ends[0];
  return true;
}

bool WaitChildTask(ChildTask& task, int milliseconds) {
  if (task.ended) return true;
  if (task.pid < 0) return false;
  struct pollfd wait[2] = {{task.report, POLLIN, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
  int ready = poll(wait, wait[1].fd >= 0 ? 2 : 1, milliseconds);
  if (ready <= 0 || !(wait[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
  // The report ends when the child has ended: its end of the pipe is closed
  // then, by its work or by the system.
  if (!ReadReport(task)) return false;
  Reap(task);
  return true;
}

void AwaitChildTask(ChildTask& task) {
  while (!task.ended && task.pid > 0) {
    struct pollfd wait = {task.report, POLLIN, 0};
    int ready = poll(&wait, 1, -1);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && ReadReport(task)) Reap(task);
  }
  if (task.pid > 0) Reap(task);
}

void StopChildTask(const ChildTask& task) {
  if (task.pid > 0) kill(task.pid, SIGSTOP);
}

void ContinueChildTask(const ChildTask& task) {
  if (task.pid > 0) kill(task.pid, SIGCONT);
}

void EndChildTask(ChildTask& task) {
  if (task.pid > 0) {
    kill(task.pid, SIGKILL);
    Reap(task);
  }
  if (task.report >= 0) close(task.report);
  task.report = -1;
}

void FailNextChildTaskStart() {
  failNextStart = true;
}
