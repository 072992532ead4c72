/*
 * Drives a tmux server through its command line, with the server named by its socket path in each
 * request. The constructor starts it, Tmux() carries the later requests, and the reading methods
 * parse a fresh capture at each call, so nothing read is cached. The free functions work through
 * files in the test's folder: the script from ProgramScript writes them, WaitForExitCode and
 * ExpectTerminalRestored read them. WaitForExitCode has to come first of these two, since rc.txt
 * appears only once stty.txt is written.
 */
#include "support/terminal.h"

#include "support/wk1_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// Applies the parameters of one SGR sequence to the colours in effect.
void ApplySgr(const std::string& parameters, PaneCell& state) {
  std::size_t start = 0;
  // The <= lets an empty text go round once, so ESC[m counts as 0 and resets the state. "1;31"
  // gives 1, which is ignored, then 31 as the foreground.
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    int value = end > start ? std::atoi(parameters.substr(start, end - start).c_str()) : 0;
    start = end + 1;
    if (value == 0) {
      state = PaneCell{};
    } else if (value == 5) {
      state.blink = true;
    } else if (value == 25) {
      state.blink = false;
    } else if ((value >= 30 && value <= 39) || (value >= 90 && value <= 97)) {
      // 39 falls in this range, so a return to the default colour leaves the number a fresh
      // PaneCell holds, and the two compare equal.
      state.foreground = value;
    } else if ((value >= 40 && value <= 49) || (value >= 100 && value <= 107)) {
      state.background = value;
    }
  }
}

}  // namespace

bool TmuxAvailable() {
  static const bool available = CommandSucceeds({"tmux", "-V"});
  return available;
}

TerminalPane::TerminalPane(const std::string& folder, const std::string& commandLine, int width,
                           int height)
    : socket_(socketFolder_ / "tmux"), width_(width), height_(height) {
  // -f /dev/null keeps the user's tmux configuration out. The ";" argument is tmux's own command
  // separator: it puts set-option into the same call, so the status line is off before the
  // constructor returns.
  RunResult result = RunProgram({"tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d",
                                 "-x", std::to_string(width), "-y", std::to_string(height), "-c",
                                 folder, "/bin/sh", "-c", commandLine, ";", "set-option", "status", "off"},
                                folder);
  started_ = result.exitCode == 0;
}

TerminalPane::~TerminalPane() {
  Kill();
}

std::string TerminalPane::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"tmux", "-S", socket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // The exit code is dropped, so a caller can tell a failed request only from the text it gets.
  return RunProgram(command, socketFolder_.path()).output;
}

void TerminalPane::SendKeys(const std::string& keys) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  std::size_t start = 0;
  while (start < keys.size()) {
    std::size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    // Blanks only separate key names, and a run of them adds no empty argument; the blank key
    // itself has to be typed as "Space".
    if (end > start) arguments.push_back(keys.substr(start, end - start));
    start = end + 1;
  }
  Tmux(arguments);
}

std::vector<std::string> TerminalPane::Lines() const {
  std::string text = Tmux({"capture-pane", "-p", "-t", "0"});
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Pads with empty lines when tmux printed fewer, so that TextAt can index any line from 1 to the
  // pane's height, even after a failed capture.
  lines.resize(height_);
  return lines;
}

std::string TerminalPane::TextAt(int line, int column, std::size_t length) const {
  std::string text = Lines()[line - 1];
  // Captured lines lack their trailing blanks, so the line is first brought to the length needed:
  // column 6 and length 3 make it 8 characters, of which the last 3 are returned. Without this
  // substr could throw on a short line.
  text.resize(column - 1 + length, ' ');
  return text.substr(column - 1, length);
}

PaneCells TerminalPane::Cells() const {
  // -e keeps the colour sequences and -N the trailing blanks, which may carry a background colour.
  std::string text = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "0"});
  PaneCells cells(1);
  // Kept across line ends: colours stay in effect until a later sequence changes them.
  PaneCell state;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      cells.emplace_back();
    } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string::npos) break;
      // Only m sets colours; sequences with another final letter are skipped. Setting i to the
      // final letter makes the loop go on behind it.
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), state);
      i = end;
    } else {
      PaneCell cell = state;
      cell.character = c;
      cells.back().push_back(cell);
    }
  }
  // A newline at the end of the text has opened one line too many, which this drops. Together with
  // the padding below the result is exactly height by width cells, as CellAt needs for its
  // indexing.
  cells.resize(height_);
  for (auto& line : cells) line.resize(width_, PaneCell{});
  return cells;
}

// Takes the column first, where TextAt takes the line first; both count from 1. Each call captures
// the whole pane, so cells that must come from the same moment should be read from one Cells()
// result.
PaneCell TerminalPane::CellAt(int column, int line) const {
  return Cells()[line - 1][column - 1];
}

std::string TerminalPane::Display(const std::string& format) const {
  std::string text = Tmux({"display-message", "-p", "-t", "0", format});
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool TerminalPane::WaitFor(const std::function<bool()>& condition, double seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last check, so that a condition that came true during the final sleep still counts; with 0
  // seconds it is the only check.
  return condition();
}

bool TerminalPane::WaitForText(int line, int column, const std::string& text,
                               double seconds) const {
  return WaitFor([&] { return TextAt(line, column, text.size()) == text; }, seconds);
}

void TerminalPane::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
  // Later reads are cut or padded to this size at once, while the program in the pane may still
  // have to redraw, so wait for the expected text after a resize.
  width_ = width;
  height_ = height;
}

void TerminalPane::RecordOutput(const std::string& path) const {
  // The path stands between single quotes in a shell command, so it must not hold one itself.
  Tmux({"pipe-pane", "-O", "-t", "0", "cat > '" + path + "'"});
  // The pipe takes the output from now on; the file appears once the shell
  // tmux starts for the command has made it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!PathExists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TerminalPane::Kill() {
  // The socket stands for a running server: after an explicit Kill the destructor finds none and
  // does nothing.
  if (PathExists(socket_)) {
    Tmux({"kill-server"});
    unlink(socket_.c_str());
  }
}

std::string ProgramScript(const std::string& arguments, const std::string& beforeRun) {
  // The trap runs ":" instead of ignoring the signal, because an ignored signal would stay ignored
  // in the program while a trapped one is reset to its default there. `beforeRun` stands right
  // before the quoted program on the same line, so it must end in a separator or blank. The exit
  // code is written to rc.tmp and renamed last: once rc.txt exists, it is complete and stty.txt is
  // there too.
  return "trap : INT\nstty -a > stty-before.txt\n" + beforeRun + "'" KOLVERTA_BINARY "' " +
         arguments + "\necho \"EXIT=$?\" > rc.tmp\nstty -a > stty.txt\nmv rc.tmp rc.txt\nexec sleep 600\n";
}

const std::string kAfterTypeAhead = "while [ ! -e go ]; do sleep 0.02; done; ";

void TypeAhead(const TerminalPane& pane, const std::string& folder, const std::string& keys) {
  // The keys go first; with the file made first the program could start before they were typed.
  pane.SendKeys(keys);
  WriteFile(folder + "/go", "");
}

int WaitForExitCode(const std::string& folder, double seconds) {
  const std::string path = folder + "/rc.txt";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!PathExists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!PathExists(path)) return -1;
  std::string recorded = ReadFile(path);
  // "EXIT=251" gives 251; a file without that prefix counts as no result.
  return recorded.rfind("EXIT=", 0) == 0 ? std::atoi(recorded.c_str() + 5) : -1;
}

std::string WithoutWindowSize(std::string settings) {
  // Cuts each field with its separator: "rows 25; columns 80; line = 0;" becomes "line = 0;". A
  // field with no separator behind it is cut to the end of the text.
  for (const char* field : {"rows ", "columns "}) {
    std::size_t at = settings.find(field);
    if (at == std::string::npos) continue;
    std::size_t end = settings.find("; ", at);
    settings.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
  }
  return settings;
}

void ExpectTerminalRestored(const TerminalPane& pane, const std::string& folder) {
  std::string settings = ReadFile(folder + "/stty.txt");
  EXPECT_EQ(WithoutWindowSize(settings), WithoutWindowSize(ReadFile(folder + "/stty-before.txt")))
      << "the settings after the run";
  // Equal settings could still be equally unusable, so these are checked by themselves. The blanks
  // matter: " icanon" does not match "-icanon", and " echo " does not match "echoe" or "echok".
  EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
  EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
  EXPECT_EQ(pane.Display("#{cursor_flag}"), "1");
}

void WriteSmallRun(const TempFolder& folder, int rows) {
  WriteFile(folder / "lay.txt", "Name,5,L\nQty,4,N0\n");
  std::string input;
  for (int row = 1; row <= rows; ++row) {
    char line[16];
    // The remainder keeps the fields at 5 and 4 characters: row 12 gives "r0012  12", row 10000
    // gives "r0000   0".
    std::snprintf(line, sizeof line, "r%04d%4d\n", row % 10000, row % 10000);
    input += line;
  }
  WriteFile(folder / "in.txt", input);
}

void ExpectWholeWorksheet(const TempFolder& folder, int rows) {
  ASSERT_TRUE(PathExists(folder / "in.WK1"));
  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(records->back().opcode, 0x0001);  // EOF
  // Two cells a row with the heading counted in: 3 input rows make 8 cells.
  EXPECT_EQ(Wk1Cells(*records).size(), static_cast<std::size_t>(2 * (rows + 1)));
}

void ExpectSmallRunWorksheet(const TempFolder& folder, int rows) {
  ExpectWholeWorksheet(folder, rows);
  // A failed ASSERT returns only from the function it stands in, so without this check the code
  // below would go on with a missing or broken worksheet.
  if (::testing::Test::HasFatalFailure()) return;
  auto records = ParseWk1(ReadFile(folder / "in.WK1"));
  ASSERT_TRUE(records.has_value());
  auto cells = Wk1Cells(*records);
  // Addresses count from 0 and row 0 is the heading, so column 1 of row `rows` is the Qty of the
  // last input line.
  auto last = cells.find({1, rows});
  ASSERT_NE(last, cells.end());
  EXPECT_EQ(last->second.value, rows % 10000);
}

// exec keeps the process id, so the id the shell writes as $$ becomes the program's own. The
// quoted program that follows in the script arrives as $0 and its arguments as $@.
const std::string kRecordingPid = "sh -c 'echo $$ > pid.txt; exec \"$0\" \"$@\"' ";

int RecordedPid(const std::string& folder) {
  const std::string path = folder + "/pid.txt";
  return PathExists(path) ? std::atoi(ReadFile(path).c_str()) : -1;
}
