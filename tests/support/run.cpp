/*
 * Starts programs as child processes and gathers what they print, how they end and how much memory
 * they use, with helpers for the folders and files of such runs. The runners for the project's
 * binaries build a command line and hand it to RunProgram, which prepares the child's data, starts
 * it, serves its streams in one poll loop and then reaps it. A TempFolder used as the working
 * folder has to outlive the run.
 */
#include "support/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

RunResult RunKolvertaLayout(const std::vector<std::string>& arguments, const std::string& folder,
                            const RunSettings& settings) {
  std::vector<std::string> command = {KOLVERTA_LAYOUT_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command, folder, settings);
}

RunResult RunKolverta(const std::vector<std::string>& arguments, const std::string& folder,
                      const RunSettings& settings) {
  std::vector<std::string> command = {KOLVERTA_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (settings.runAsUser < 0) return RunProgram(command, folder, settings);
  // The other user runs a copy that it can reach and execute.
  TempFolder copy;
  command[0] = copy / "kolverta";
  std::filesystem::copy_file(KOLVERTA_BINARY, command[0]);
  // mkdtemp makes the folder with mode 0700, so both it and the copy need 0755 before another user
  // can get in and execute.
  if (chmod(copy.path().c_str(), 0755) != 0 || chmod(command[0].c_str(), 0755) != 0) {
    throw std::runtime_error("cannot open " + copy.path() + " to other users");
  }
  return RunProgram(command, folder, settings);
}

namespace {

// The program's path: a name without a slash is looked up in PATH here, as
// the child borrowing this process's memory should not.
std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // Found nowhere: execv then takes the bare name relative to the child's folder, and the child
  // ends with 127 if that fails.
  return name;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& command, const std::string& folder,
                     const RunSettings& settings) {
  int in[2], out[2], err[2];
  // Close-on-exec, so that a child another thread starts meanwhile does not
  // hold these pipes open; dup2 gives the child its three without the flag.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> all = command;
  all.at(0) = ProgramPath(all[0]);
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* directory = folder.c_str();
  const bool limited = settings.fileSizeLimit >= 0;
  const struct rlimit limit = {static_cast<rlim_t>(settings.fileSizeLimit),
                               static_cast<rlim_t>(settings.fileSizeLimit)};
  const bool spaceLimited = settings.addressSpaceLimit >= 0;
  const struct rlimit space = {static_cast<rlim_t>(settings.addressSpaceLimit),
                               static_cast<rlim_t>(settings.addressSpaceLimit)};
  const long user = settings.runAsUser;
  const int given = settings.standardOutput;

  // The child borrows the test process's memory until it execs, so that a
  // large test process (a sanitizer's) is not copied for every run; it only
  // makes system calls on data prepared above.
  pid_t child = vfork();
  if (child < 0) throw std::runtime_error("vfork failed");
  if (child == 0) {
    if (dup2(in[0], 0) < 0 || dup2(given >= 0 ? given : out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(127);
    // The user changes before chdir, so that the folder is entered with that user's rights. A
    // refused switch ends the child with 126, the other failures with 127. _exit is used because
    // exit would run the handlers and flush the buffers of the test process, whose memory is
    // shared.
    if (user >= 0 && !SwitchToUser(user)) _exit(126);
    if (chdir(directory) != 0) _exit(127);
    if (limited) setrlimit(RLIMIT_FSIZE, &limit);
    if (spaceLimited) setrlimit(RLIMIT_AS, &space);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  // While this process held a write end open, its own reads below would never see end of file.
  close(out[1]);
  close(err[1]);
  // A child that stops reading its input early now makes the write below fail with EPIPE instead
  // of ending the test process.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t fed = 0;
  const std::string& input = settings.standardInput;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(settings.timeoutSeconds * 1000));
  bool outOpen = true, errOpen = true;
  // Runs until both outputs reach end of file. With a descriptor given in `standardOutput` the
  // child's program does not hold the out pipe, so that one ends early and result.output stays
  // empty.
  while (outOpen || errOpen) {
    struct pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    // Waits 200 ms at most, so that the deadline is looked at even while the child is silent.
    int ready = poll(fds, n, 200);
    if (std::chrono::steady_clock::now() > deadline) {
      // A child still running here is reported with signal SIGKILL and exitCode -1, along with the
      // output read so far.
      kill(child, SIGKILL);
      break;
    }
    if (ready <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t put = write(in[1], input.data() + fed, input.size() - fed);
        if (put > 0) fed += static_cast<std::size_t>(put);
        if (put < 0 || fed == input.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out[0] ? result.output : result.errors;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
      } else {
        (fds[i].fd == out[0] ? outOpen : errOpen) = false;
      }
    }
  }
  // Input can be left over when the child closes its outputs first; closing the pipe before the
  // wait lets a child still reading see end of file.
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakMemoryKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

bool CommandSucceeds(const std::vector<std::string>& command) {
  TempFolder folder;
  return RunProgram(command, folder.path()).exitCode == 0;
}

// The order matters: once the user id is given up, the process may no longer change its groups.
// Supplementary groups are dropped, and the real, effective and saved ids are all set, so that
// there is no way back to root.
bool SwitchToUser(long user) {
  // The raw calls change this process's user alone; the library's would
  // change it for every thread of a process that a vfork child borrows from.
  return syscall(SYS_setgroups, 0, nullptr) == 0 && syscall(SYS_setresgid, user, user, user) == 0 &&
         syscall(SYS_setresuid, user, user, user) == 0;
}

bool CanRunAsAnotherUser() {
  return geteuid() == 0;
}

// Climbs from the folder to the root and stops at the first one without search permission for
// others: /tmp/a needs it on /tmp/a, /tmp and /. A folder that cannot be examined counts as
// unreachable.
bool ReachableByOthers(const std::string& folder) {
  std::filesystem::path path = std::filesystem::absolute(folder);
  while (true) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
    if (path == path.root_path()) return true;
    path = path.parent_path();
  }
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kolverta-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Folders a test made unreadable or unwritable are opened up again first,
  // this one before its contents can be listed.
  chmod(path_.c_str(), 0700);
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder only when it is incremented, so the mode set here already
    // applies. The error_code overloads keep the destructor from throwing on file system errors.
    if (it->is_directory(ignored)) chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string WhyNotAsAnotherUser(const TempFolder& folder) {
  if (!CanRunAsAnotherUser()) return "only root can run the program as another user";
  const std::string place = std::filesystem::path(folder.path()).parent_path().string();
  if (!ReachableByOthers(place)) {
    return "another user cannot reach the temporary folder " + place +
           "; point TMPDIR at a folder that others may enter";
  }
  return "";
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file sets the failbit of `text`, but str() still returns the empty string that is
  // wanted.
  text << file.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link exists here.
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> StagedFilesOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> staged;
  const std::string prefix = "." + name + ".";
  for (const std::string& entry : ListFolder(folder)) {
    // The prefix plus exactly six characters: for OUT.WK1 the prefix .OUT.WK1. has 9, so only
    // names of 15 match.
    if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0) {
      staged.push_back(entry);
    }
  }
  return staged;
}

std::string SourcePath(const std::string& relative) {
  return std::string(KOLVERTA_SOURCE_DIR) + "/" + relative;
}
