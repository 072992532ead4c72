#pragma once
// A real terminal for the screen tests: a tmux server of its own with one
// pane of a given size running a shell command line in a folder. Keys are
// typed into the pane and it is read back as text or with its colours. The
// server's socket lives in a temporary folder of its own; when the pane
// object goes (also when the test fails) the server is killed and the
// socket removed.
//
//   TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt"), 80, 25);
//   ASSERT_TRUE(pane.started());
//   ASSERT_TRUE(pane.WaitForText(21, 6, "Cancel processing? (Y/N) "));
//   pane.SendKeys("C-c");
//   EXPECT_EQ(WaitForExitCode(folder.path()), 251);
//
// Below the pane: the script convention the screen tests share (the program
// run in the pane, its errorlevel and the terminal's settings recorded into
// the folder).

#include "support/run.h"

#include <functional>
#include <string>
#include <vector>

// True when tmux can be run; the screen tests skip without it.
bool TmuxAvailable();

// One cell of the pane as tmux reports it: the character and the SGR colour
// numbers in effect (39 and 49 the terminal's default colours).
struct PaneCell {
  char character = ' ';
  int foreground = 39;
  int background = 49;
  bool blink = false;
  bool operator==(const PaneCell&) const = default;
};

// The pane's cells, line by line.
using PaneCells = std::vector<std::vector<PaneCell>>;

class TerminalPane {
 public:
  // Starts the server and the pane running `commandLine` (given to sh -c)
  // in `folder`; the pane has no status line.
  TerminalPane(const std::string& folder, const std::string& commandLine, int width = 80,
               int height = 25);
  ~TerminalPane();
  TerminalPane(const TerminalPane&) = delete;
  TerminalPane& operator=(const TerminalPane&) = delete;

  bool started() const { return started_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Types keys, named as tmux send-keys names them: "x", "Enter", "C-c",
  // "Escape", several separated by blanks ("n Enter").
  void SendKeys(const std::string& keys) const;

  // The text of the pane, one string a line without trailing blanks, as many
  // lines as the pane has.
  std::vector<std::string> Lines() const;

  // The characters of a line (1-based) from a column (1-based).
  std::string TextAt(int line, int column, std::size_t length) const;

  // Every cell of the pane with its colours, height lines of width cells.
  PaneCells Cells() const;
  PaneCell CellAt(int column, int line) const;

  // A tmux format of the pane, e.g. "#{cursor_flag} #{cursor_x},#{cursor_y}"
  // (the cursor's position 0-based).
  std::string Display(const std::string& format) const;

  // Waits until the condition holds, checking it every 50 ms.
  bool WaitFor(const std::function<bool()>& condition, double seconds = 30) const;
  bool WaitForText(int line, int column, const std::string& text, double seconds = 30) const;

  // Copies every byte the pane's programs write to the terminal from now on
  // into the file at `path`; returns once the file is there.
  void RecordOutput(const std::string& path) const;

  // Gives the pane a new size; the program in it gets SIGWINCH.
  void Resize(int width, int height);

  // Ends the server and with it the pane's processes (done by the
  // destructor as well).
  void Kill();

 private:
  std::string Tmux(const std::vector<std::string>& arguments) const;

  TempFolder socketFolder_;
  std::string socket_;
  int width_;
  int height_;
  bool started_ = false;
};

// The script convention of the screen tests.

// A shell command line that records the terminal's settings (stty -a) in
// stty-before.txt, runs the program with `arguments` (a shell text, so
// redirections may follow) after `beforeRun`, then records its errorlevel in
// rc.txt and the terminal's settings in stty.txt, then waits so that the
// pane stays to be read. The shell survives a Ctrl-C meant for the program.
std::string ProgramScript(const std::string& arguments, const std::string& beforeRun = "");

// Put as `beforeRun`: the program starts once the folder holds the file go
// (see TypeAhead), so keys typed before that are waiting when it starts.
extern const std::string kAfterTypeAhead;

// Types keys and then lets a kAfterTypeAhead script start the program.
void TypeAhead(const TerminalPane& pane, const std::string& folder, const std::string& keys);

// Waits for a ProgramScript's end and returns the errorlevel it recorded;
// -1 when none was recorded in time.
int WaitForExitCode(const std::string& folder, double seconds = 30);

// The settings of stty -a without the window's size, which is no setting of
// the program's to restore.
std::string WithoutWindowSize(std::string settings);

// Expects the terminal usable again after a ProgramScript's run: its
// settings the same as before the run, line editing and echo back, the
// cursor visible.
void ExpectTerminalRestored(const TerminalPane& pane, const std::string& folder);

// The small run of the screen tests: a layout of two fields, Name (5
// characters) and Qty (a number of 4), and an input of `rows` lines for it,
// in.txt and lay.txt in the folder.
void WriteSmallRun(const TempFolder& folder, int rows);

// The worksheet in.WK1 is there and whole: it ends with EOF and holds the
// heading row and `rows` rows of two cells.
void ExpectWholeWorksheet(const TempFolder& folder, int rows);

// The worksheet of WriteSmallRun, in.WK1, holds the heading row and every
// input line.
void ExpectSmallRunWorksheet(const TempFolder& folder, int rows);

// Put as `beforeRun`: the program runs as a process that records its id in
// pid.txt (read with RecordedPid), so that a test can send it signals.
extern const std::string kRecordingPid;
int RecordedPid(const std::string& folder);
