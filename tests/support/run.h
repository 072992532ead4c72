#pragma once
// Running the real kolverta and kolverta-layout binaries in a folder of
// their own, and small file helpers for the tests.

#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;       // the errorlevel; -1 when the process did not exit normally
  int signal = 0;          // the signal that ended the process, if any
  std::string output;      // everything written to standard output
  std::string errors;      // everything written to standard error
  long peakMemoryKiB = 0;  // the child's largest resident set size in KiB; it starts from
                           // the test process's own largest, whose memory the child
                           // borrows until it starts the program
};

struct RunSettings {
  std::string standardInput;    // fed to standard input, which is then closed
  long fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes for the child; -1 none
  long addressSpaceLimit = -1;  // RLIMIT_AS in bytes for the child; -1 none
  double timeoutSeconds = 120;  // the child is killed after this
  long runAsUser = -1;          // user and group id the child runs as, which only root
                                // can choose (see CanRunAsAnotherUser and
                                // ReachableByOthers); -1 the test's own
  int standardOutput = -1;      // a descriptor of the test's given to the child as its
                                // standard output (a file, a pipe whose reader is gone);
                                // -1 a pipe whose bytes become RunResult.output
};

// The unprivileged user (nobody) for runs that must meet permissions, which
// root would pass by.
inline constexpr long kUnprivilegedUser = 65534;

// True when RunSettings.runAsUser can be used: the tests run as root.
bool CanRunAsAnotherUser();

// Makes the calling process the user (and its group) for good: for a child
// process only, as it changes every id of the process. False when refused.
bool SwitchToUser(long user);

// True when another user may enter the folder: it and every folder above it
// let others search them. A run as another user works in such a folder only;
// the binary itself is copied to a place of that kind for the run, since the
// build tree may lie in a private folder.
bool ReachableByOthers(const std::string& folder);

// Runs build/kolverta with the arguments (argument 0 is supplied) in
// `folder`, standard input and output being pipes.
RunResult RunKolverta(const std::vector<std::string>& arguments, const std::string& folder,
                      const RunSettings& settings = RunSettings());

// Runs build/kolverta-layout the same way.
RunResult RunKolvertaLayout(const std::vector<std::string>& arguments, const std::string& folder,
                            const RunSettings& settings = RunSettings());

// Runs any program the same way: `command` is its path (or a name looked up
// in PATH) and its arguments.
RunResult RunProgram(const std::vector<std::string>& command, const std::string& folder,
                     const RunSettings& settings = RunSettings());

// True when the program can be run and the command ends with 0: whether a
// tool some tests need is installed.
bool CommandSucceeds(const std::vector<std::string>& command);

// A fresh empty folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Why a run as another user cannot be made in a temporary folder (the
// tests do not run as root, or the place of the folder is out of others'
// reach; the folder's own mode is the test's to set); empty when it can.
std::string WhyNotAsAnotherUser(const TempFolder& folder);

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& path);
// The names in a folder of files being written beside `name`, to replace it
// once complete (.NAME.XXXXXX).
std::vector<std::string> StagedFilesOf(const std::string& folder, const std::string& name);

// The path of a file in the project's source tree.
std::string SourcePath(const std::string& relative);
