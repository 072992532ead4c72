// The terminal as people use it, in a real terminal (a tmux pane): questions
// asked on the screen when standard output is redirected, keys that send
// sequences, the shell's prompt after a fault, a signal or a stop, a job
// stopped and brought back, and terminals that cannot draw. Every run
// leaves the terminal's settings as it found them.

#include "support/run.h"
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kOverwriteQuestion = "in.WK1 already exists.  Overwrite? (Y/N) ";
const std::string kPauseQuestion = "Cancel processing? (Y/N) ";

// Whether any line of the pane holds `text`.
bool PaneHolds(const TerminalPane& pane, const std::string& text) {
  for (const std::string& line : pane.Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The line number (1-based) of the first line of the pane that is exactly
// `text`; 0 when there is none.
int LineOf(const TerminalPane& pane, const std::string& text) {
  std::vector<std::string> lines = pane.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The pane's lines, numbered from 0, for the report of a test that did not
// see what it waited for.
std::string PaneLines(const TerminalPane& pane) {
  std::string shown;
  std::vector<std::string> lines = pane.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) shown += std::to_string(i) + ": " + lines[i] + "\n";
  return shown;
}

// The 0-based position of the pane's cursor and whether it is shown.
struct PaneCursor {
  bool visible = false;
  int x = -1;
  int y = -1;
};

PaneCursor CursorOf(const TerminalPane& pane) {
  PaneCursor cursor;
  std::string shown = pane.Display("#{cursor_flag} #{cursor_x} #{cursor_y}");
  int flag = 0;
  if (std::sscanf(shown.c_str(), "%d %d %d", &flag, &cursor.x, &cursor.y) == 3) cursor.visible = flag == 1;
  return cursor;
}

// Waits until the process has open a file whose name ends with each of
// `names` (a tight watch of its descriptors, for a phase of the run that
// lasts a fraction of a second).
bool WaitForOpenFiles(int pid, const std::vector<std::string>& names, double seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<bool> found(names.size(), false);
    if (DIR* descriptors = opendir(folder.c_str())) {
      while (dirent* entry = readdir(descriptors)) {
        char target[4096];
        ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        std::string path(target, static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (path.find(names[i]) != std::string::npos) found[i] = true;
        }
      }
      closedir(descriptors);
    }
    bool all = true;
    for (bool one : found) all = all && one;
    if (all) return true;
  }
  return false;
}

// A layout of many label fields and an input as long and as wide as a
// worksheet may be: 8192 lines of 32000 characters, 262 MB, a conversion of
// a tenth of a second or more, in which a signal sent at once lands.
void WriteLongRun(const TempFolder& folder) {
  std::string layout;
  for (int field = 1; field <= 250; ++field) layout += "F" + std::to_string(field) + ",128,L\n";
  WriteFile(folder / "lay.txt", layout);
  const std::string line = std::string(250 * 128, '7') + "\n";
  std::string input;
  input.reserve(line.size() * 8192);
  for (int row = 0; row < 8192; ++row) input += line;
  WriteFile(folder / "in.txt", input);
}

class TerminalUse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // A run of 3000 lines in a pane of the size, with a key typed ahead so
  // that it pauses after its first line.
  std::unique_ptr<TerminalPane> StartPausedRun(int width = 80, int height = 25) {
    WriteSmallRun(folder, 3000);
    auto pane = std::make_unique<TerminalPane>(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead),
                                               width, height);
    if (pane->started()) TypeAhead(*pane, folder.path(), "x");
    return pane;
  }

  TempFolder folder;
};

// Standard output redirected, standard input the terminal: the overwrite
// question, the pause question and the Ctrl-C question are asked and
// answered on the screen, through standard error when it is the terminal,
// else through the controlling terminal; the log holds the messages only.
class RedirectedRun : public TerminalUse, public ::testing::WithParamInterface<const char*> {};

TEST_P(RedirectedRun, AsksItsQuestionsOnTheScreen) {
  WriteSmallRun(folder, 3000);
  WriteFile(folder / "in.WK1", "old worksheet");
  TerminalPane pane(folder.path(), ProgramScript(std::string("in.txt lay.txt ") + GetParam(), kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  // y answers the overwrite question; x, typed ahead, pauses the run.
  TypeAhead(pane, folder.path(), "y x");
  ASSERT_TRUE(pane.WaitForText(2, 1, kPauseQuestion));
  // The keys typed ahead are echoed by the terminal before the program starts.
  EXPECT_EQ(pane.Lines()[0], "yx" + kOverwriteQuestion + "y");

  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(4, 1, "Cancel processing? (Y/N): "));
  EXPECT_EQ(pane.Lines()[2], "User ctrl-break interrupt");
  pane.SendKeys("y");
  ASSERT_EQ(WaitForExitCode(folder.path()), 251);
  EXPECT_EQ(pane.Lines()[3], "Cancel processing? (Y/N): y");
  EXPECT_EQ(pane.Lines()[4], "");

  std::string log = ReadFile(folder / "out.txt");
  EXPECT_EQ(log.find("Overwrite"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cancel"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("Preprocessing input file\n", 0), 0u) << log;
  if (PathExists(folder / "err.txt")) {
    EXPECT_EQ(ReadFile(folder / "err.txt"), "");
  }
  ExpectTerminalRestored(pane, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Redirections, RedirectedRun,
                         ::testing::Values("> out.txt", "> out.txt 2> err.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? std::string("ErrorOutputIsTheTerminal")
                                                  : std::string("ErrorOutputRedirectedToo");
                         });

// TERM unset, empty, dumb or unknown: the messages as plain lines, and not
// one escape sequence sent.
class TerminalThatCannotDraw : public TerminalUse, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalThatCannotDraw, GetsPlainTextOnly) {
  WriteSmallRun(folder, 3);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt", kAfterTypeAhead + GetParam()));
  ASSERT_TRUE(pane.started());
  const std::string raw = folder / "raw.txt";
  pane.RecordOutput(raw);
  WriteFile(folder / "go", "");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  ASSERT_TRUE(pane.WaitFor([&] { return ReadFile(raw).find("successfully created.\r\n") != std::string::npos; }, 10));
  EXPECT_EQ(ReadFile(raw).find('\x1b'), std::string::npos) << ReadFile(raw);
  std::vector<std::string> lines = pane.Lines();
  EXPECT_EQ(lines[0], "Preprocessing input file");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "in.WK1 successfully created.");
  ExpectSmallRunWorksheet(folder, 3);
  ExpectTerminalRestored(pane, folder.path());
}

std::string TerminalTypeName(const ::testing::TestParamInfo<const char*>& info) {
  static const char* const kNames[] = {"Unset", "Empty", "Dumb", "Unknown"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalThatCannotDraw,
                         ::testing::Values("unset TERM; ", "TERM= ", "TERM=dumb ", "TERM=unknown "),
                         TerminalTypeName);

// An interactive shell with job control in the pane, as a user has it.
// Typing "sh runit ARGUMENTS" records the terminal's settings and the
// process's id, then makes that process the program, so that the shell's job
// is the program alone; "sh finish $?" records its errorlevel and the
// settings after it.
class ShellInTerminal : public TerminalUse {
 protected:
  void SetUp() override {
    TerminalUse::SetUp();
    if (IsSkipped()) return;
    WriteFile(folder / "runit",
              "stty -a > stty-before.txt\necho $$ > pid.txt\nexec '" KOLVERTA_BINARY "' \"$@\"\n");
    WriteFile(folder / "finish", "echo \"EXIT=$1\" > rc.tmp\nstty -a > stty.txt\nmv rc.tmp rc.txt\n");
    pane = std::make_unique<TerminalPane>(folder.path(), "ENV= PS1='$ ' exec sh -i", 80, paneHeight);
    ASSERT_TRUE(pane->started());
    ASSERT_TRUE(pane->WaitForText(1, 1, "$ "));
  }

  // The keys that type a line; blanks are typed as Space.
  static std::string Typed(const std::string& line) {
    std::string keys;
    for (char c : line) keys += c == ' ' ? std::string(" Space ") : std::string(1, c);
    return keys + " Enter";
  }

  // Where the cursor is: its line on the pane (0-based) and counted from the
  // top of the pane's history, which grows as the pane scrolls, and its
  // column.
  struct PanePlace {
    int paneLine = -1;
    int line = -1;
    int column = -1;
  };

  PanePlace Place() {
    PanePlace place;
    int history = 0;
    std::string shown = pane->Display("#{history_size} #{cursor_y} #{cursor_x}");
    if (std::sscanf(shown.c_str(), "%d %d %d", &history, &place.paneLine, &place.column) == 3) {
      place.line = history + place.paneLine;
    }
    return place;
  }

  // Types a line, and `keysAhead` after it, once the shell waits at its
  // prompt, and returns once the terminal has echoed the line: typed before
  // the prompt, the line would be echoed above it, and the pane would read
  // otherwise than a user sees it.
  void TypeLine(const std::string& line, const std::string& keysAhead = "") {
    PanePlace prompt;
    EXPECT_TRUE(pane->WaitFor(
        [&] {
          prompt = Place();
          return prompt.column == 2 && prompt.paneLine >= 0 && prompt.paneLine < paneHeight &&
                 pane->Lines()[prompt.paneLine] == "$";
        },
        10))
        << "the shell's prompt before " << line;
    pane->SendKeys(Typed(line) + " " + keysAhead);
    pane->WaitFor(
        [&] {
          PanePlace now = Place();
          return now.line != prompt.line || now.column != prompt.column;
        },
        10);
  }

  // Starts the program with `arguments`; `keysAhead` are typed right after
  // the command line, so that they wait for the program when it starts.
  void StartProgram(const std::string& arguments, const std::string& keysAhead = "") {
    std::remove((folder / "rc.txt").c_str());
    std::remove((folder / "pid.txt").c_str());
    TypeLine("sh runit " + arguments, keysAhead);
  }

  // Starts the long run and, once it has the input and the worksheet open
  // (the conversion begun), sends `signalNumber` to its job at once, as the
  // terminal does for a key such as Ctrl-Z. Nothing slower comes between:
  // a key sent through tmux, or a look at the pane, can take longer than a
  // fast machine needs for the whole conversion. Returns the process id; 0
  // when the run did not get there or was already gone.
  int SignalLongRunInItsConversion(int signalNumber) {
    WriteLongRun(folder);
    StartProgram("in.txt lay.txt");
    int pid = ProgramPid();
    if (pid <= 0 || !WaitForOpenFiles(pid, {"/in.txt", "in.WK1"})) return 0;
    // The job's process group is the program's own: runit execs it.
    if (kill(-pid, signalNumber) != 0) return 0;
    return PathExists(folder / "rc.txt") ? 0 : pid;
  }

  // Waits for the program's end.
  bool WaitForProgramEnd() {
    int pid = ProgramPid();
    return pid > 0 && pane->WaitFor([&] { return kill(pid, 0) != 0; });
  }

  int ProgramPid() {
    pane->WaitFor([&] { return RecordedPid(folder.path()) > 0; }, 10);
    return RecordedPid(folder.path());
  }

  // Waits for the program's end and has the shell record its errorlevel;
  // -1 when it did not end in time.
  int ProgramExitCode() {
    if (!WaitForProgramEnd()) return -1;
    TypeLine("sh finish $?");
    return WaitForExitCode(folder.path());
  }

  // The shell reads the next line typed as it was typed, nothing of the
  // program's keys left before it: "echo next" prints next. Returns the line
  // of the pane that shows next, 0 when it did not appear.
  int ShellRunsTheNextLine() {
    TypeLine("echo next");
    if (!pane->WaitFor([&] { return LineOf(*pane, "next") > 0; }, 10)) return 0;
    EXPECT_FALSE(PaneHolds(*pane, "not found"));
    return LineOf(*pane, "next");
  }

  // The terminal's settings now, recorded by a command typed to the shell,
  // are those found before the run.
  void ExpectSettingsAsBefore() {
    WriteFile(folder / "settings", "stty -a > stty-now.tmp\nmv stty-now.tmp stty-now.txt\n");
    std::remove((folder / "stty-now.txt").c_str());
    TypeLine("sh settings");
    ASSERT_TRUE(pane->WaitFor([&] { return PathExists(folder / "stty-now.txt"); }, 10));
    EXPECT_EQ(WithoutWindowSize(ReadFile(folder / "stty-now.txt")),
              WithoutWindowSize(ReadFile(folder / "stty-before.txt")));
  }

  int paneHeight = 25;
  std::unique_ptr<TerminalPane> pane;
};

// The answer to the overwrite question is echoed and ends its line: what
// comes next starts on a line of its own.
TEST_F(ShellInTerminal, NAtTheQuestionLeavesTheNextOutputOnALineOfItsOwn) {
  WriteSmallRun(folder, 20);
  WriteFile(folder / "in.WK1", "old worksheet");
  StartProgram("in.txt lay.txt");
  ASSERT_TRUE(pane->WaitForText(2, 1, kOverwriteQuestion));
  pane->SendKeys("n");
  ASSERT_EQ(ProgramExitCode(), 255);
  EXPECT_EQ(pane->Lines()[1], kOverwriteQuestion + "n");
  EXPECT_EQ(pane->Lines()[2], "$ sh finish $?");
  TypeLine("");
  EXPECT_EQ(ShellRunsTheNextLine(), 6);
  EXPECT_EQ(ReadFile(folder / "in.WK1"), "old worksheet");
  ExpectTerminalRestored(*pane, folder.path());
}

// A cursor or function key sends Esc and more bytes; each is one key, not
// Y, and nothing of it is echoed or left for the shell: as the answer to the
// overwrite question, and as the key that pauses a run. Also a sequence
// with parameters (Ctrl-Up sends Esc [ 1 ; 5 A, Shift-F5 Esc [ 1 5 ; 2 ~).
struct KeySequenceCase {
  const char* name;
  const char* keys;  // as tmux names them
};

class KeySequence : public ShellInTerminal, public ::testing::WithParamInterface<KeySequenceCase> {};

TEST_P(KeySequence, IsOneKeyAtTheQuestionAndAsThePauseKey) {
  WriteSmallRun(folder, 3000);
  WriteFile(folder / "in.WK1", "old worksheet");
  StartProgram("in.txt lay.txt");
  ASSERT_TRUE(pane->WaitForText(2, 1, kOverwriteQuestion));
  pane->SendKeys(GetParam().keys);
  ASSERT_EQ(ProgramExitCode(), 255);
  EXPECT_EQ(pane->Lines()[1], kOverwriteQuestion.substr(0, kOverwriteQuestion.size() - 1));
  EXPECT_EQ(pane->Lines()[2], "$ sh finish $?");
  EXPECT_EQ(ShellRunsTheNextLine(), 5);
  ExpectTerminalRestored(*pane, folder.path());

  std::remove((folder / "in.WK1").c_str());
  StartProgram("in.txt lay.txt", GetParam().keys);
  ASSERT_TRUE(pane->WaitForText(21, 6, kPauseQuestion));
  EXPECT_EQ(pane->TextAt(15, 43, 5), "1    ");
  pane->SendKeys("n");
  ASSERT_EQ(ProgramExitCode(), 0);
  EXPECT_EQ(pane->TextAt(21, 6, 27), kPauseQuestion + "n ");
  EXPECT_EQ(pane->Lines()[22], "$ sh finish $?");
  EXPECT_EQ(ShellRunsTheNextLine(), 24);  // the pane scrolled for the prompt after it
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(*pane, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySequence,
                         ::testing::Values(KeySequenceCase{"Up", "Up"}, KeySequenceCase{"F1", "F1"},
                                           KeySequenceCase{"F5", "F5"}, KeySequenceCase{"Escape", "Escape"},
                                           KeySequenceCase{"CtrlUp", "C-Up"}, KeySequenceCase{"ShiftF5", "S-F5"}),
                         [](const ::testing::TestParamInfo<KeySequenceCase>& info) {
                           return std::string(info.param.name);
                         });

// A fault while the panels are shown: the shell's next output comes below
// the last line the program wrote, in the terminal's own colours.
TEST_F(ShellInTerminal, AFaultUnderThePanelsLeavesTheShellBelowThem) {
  WriteSmallRun(folder, 3000);
  WriteFile(folder / "in.txt", ReadFile(folder / "in.txt") + "r3001   1 and more\n");
  StartProgram("in.txt lay.txt");
  ASSERT_EQ(ProgramExitCode(), 252);
  EXPECT_EQ(pane->Lines()[20], "    Invalid record length in file in.txt (line 3001)");
  EXPECT_EQ(pane->Lines()[21], "$ sh finish $?");
  PaneCell prompt = pane->CellAt(1, 22);
  EXPECT_EQ(prompt.foreground, 39);
  EXPECT_EQ(prompt.background, 49);
  EXPECT_EQ(ShellRunsTheNextLine(), 24);
  ExpectTerminalRestored(*pane, folder.path());
}

// SIGTERM in the middle of the conversion, while the cursor is hidden: the
// worksheet removed, the cursor visible below the panels.
TEST_F(ShellInTerminal, ATerminationSignalDuringTheConversionLeavesTheShellBelowThePanels) {
  ASSERT_GT(SignalLongRunInItsConversion(SIGTERM), 0);
  ASSERT_EQ(ProgramExitCode(), 128 + SIGTERM);
  EXPECT_FALSE(PathExists(folder / "in.WK1"));
  std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[12], "                            Status:       Running");
  // The signal may come before the first row is shown: a number or none.
  EXPECT_EQ(lines[14].rfind("                            Current Row:", 0), 0u) << lines[14];
  EXPECT_EQ(lines[14].find_first_not_of("0123456789", 42), std::string::npos) << lines[14];
  // The status panel's last line is the lowest the program wrote; the shell
  // goes on below it.
  EXPECT_EQ(lines[17], "");
  EXPECT_NE(lines[18], "");
  EXPECT_TRUE(CursorOf(*pane).visible);
  ExpectTerminalRestored(*pane, folder.path());
}

// Ctrl-Z at the pause question: the shell's prompt below the panels with a
// visible cursor and the terminal as it was; fg paints the whole screen
// again and the question still waits.
TEST_F(ShellInTerminal, CtrlZAndFgAtThePauseQuestion) {
  WriteSmallRun(folder, 3000);
  StartProgram("in.txt lay.txt", "x");
  ASSERT_TRUE(pane->WaitForText(21, 6, kPauseQuestion));
  std::vector<std::string> paused = pane->Lines();

  pane->SendKeys("C-z");
  ASSERT_TRUE(pane->WaitFor([&] { return pane->Lines()[22] == "$"; }, 10)) << PaneLines(*pane);
  EXPECT_NE(pane->Lines()[21].find("Stopped"), std::string::npos) << pane->Lines()[21];
  EXPECT_EQ(pane->Lines()[20], paused[20]);
  EXPECT_TRUE(CursorOf(*pane).visible);
  ExpectSettingsAsBefore();

  TypeLine("fg");
  ASSERT_TRUE(pane->WaitFor([&] { return pane->Lines() == paused; }, 10));
  PaneCursor cursor = CursorOf(*pane);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 30);
  EXPECT_EQ(cursor.y, 20);
  EXPECT_EQ(pane->CellAt(5, 3).background, 47);  // the panel's colours are back

  pane->SendKeys("n");
  ASSERT_EQ(ProgramExitCode(), 0);
  EXPECT_EQ(pane->TextAt(22, 5, 28), "in.WK1 successfully created.");
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(*pane, folder.path());
}

// Ctrl-Z in the middle of the conversion, while the cursor is hidden: the
// cursor visible at the shell's prompt below the panels; after fg the whole
// screen is painted again and the run completes.
TEST_F(ShellInTerminal, CtrlZAndFgDuringTheConversion) {
  ASSERT_GT(SignalLongRunInItsConversion(SIGTSTP), 0);
  ASSERT_TRUE(pane->WaitFor([&] { return pane->Lines()[19] == "$"; }, 10)) << PaneLines(*pane);
  EXPECT_NE(pane->Lines()[18].find("Stopped"), std::string::npos) << pane->Lines()[18];
  EXPECT_TRUE(CursorOf(*pane).visible);
  EXPECT_EQ(pane->Lines()[12], "                            Status:       Running");
  ExpectSettingsAsBefore();

  TypeLine("fg");
  ASSERT_EQ(ProgramExitCode(), 0);
  std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[12], "                            Status:       Done");
  EXPECT_EQ(lines[14], "                            Current Row:  8192");
  EXPECT_EQ(lines[18], "") << "painted again over the shell's lines";
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], "    in.WK1 successfully created.");
  ExpectTerminalRestored(*pane, folder.path());
}

// The panels on a terminal of 80 x 24, the default size of most terminals:
// the same rectangles and texts as on 25 lines.
class ShellInTerminalOf24Lines : public ShellInTerminal {
 protected:
  ShellInTerminalOf24Lines() { paneHeight = 24; }
};

TEST_F(ShellInTerminalOf24Lines, PausesAndAsksInTheMessageWindow) {
  WriteSmallRun(folder, 3000);
  StartProgram("in.txt lay.txt", "x");
  ASSERT_TRUE(pane->WaitForText(21, 6, kPauseQuestion));
  EXPECT_EQ(pane->TextAt(2, 6, 13), "Kolverta v1.1");
  EXPECT_EQ(pane->TextAt(13, 29, 20), "Status:       Paused");
  PaneCursor cursor = CursorOf(*pane);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 30);
  EXPECT_EQ(cursor.y, 20);
  pane->SendKeys("n");
  ASSERT_EQ(ProgramExitCode(), 0);
  EXPECT_EQ(pane->TextAt(21, 6, 26), kPauseQuestion + "n");
  EXPECT_EQ(pane->Lines()[21], "    in.WK1 successfully created.");
  EXPECT_EQ(pane->Lines()[22], "$ sh finish $?");
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(*pane, folder.path());
}

// Messages down to the last line: the line feed after the last one scrolls
// the terminal by one line, and the shell's prompt comes below.
TEST_F(ShellInTerminalOf24Lines, AFullMessageWindowScrollsForTheShell) {
  WriteSmallRun(folder, 6);
  WriteFile(folder / "in.txt", std::string("r0001  x1\n") + "r0002  x2\n" + "r0003  x3\n" +
                                   "r0004  x4\n" + "r0005  x5\n");
  StartProgram("in.txt lay.txt");
  ASSERT_TRUE(WaitForProgramEnd());
  ASSERT_TRUE(pane->WaitFor([&] { return pane->Lines()[23] == "$"; }, 10));
  std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], "     Kolverta v1.1");
  EXPECT_EQ(lines[18], "    Invalid number in field 2 (line 3, Qty)");
  EXPECT_EQ(lines[20], "    Invalid number in field 2 (line 5, Qty)");
  EXPECT_EQ(lines[21], "    5 fields could not be read, the first on line 1");
  EXPECT_EQ(lines[22], "    in.WK1 successfully created.");
  ASSERT_EQ(ProgramExitCode(), 0);
  ExpectTerminalRestored(*pane, folder.path());
}

// The Ctrl-C dialog on 24 lines, and its cancel blanking the 24 lines.
TEST_F(TerminalUse, TheBreakDialogOn24Lines) {
  std::unique_ptr<TerminalPane> run = StartPausedRun(80, 24);
  ASSERT_TRUE(run->started());
  TerminalPane& pane = *run;
  ASSERT_TRUE(pane.WaitForText(21, 6, kPauseQuestion));
  PaneCells before = pane.Cells();
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  EXPECT_EQ(pane.TextAt(10, 26, 25), "User ctrl-break interrupt");
  EXPECT_EQ(pane.CellAt(20, 7).background, 41);
  EXPECT_EQ(pane.CellAt(60, 17).background, 41);
  pane.SendKeys("n");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Cells() == before; }, 10));
  pane.SendKeys("C-c");
  ASSERT_TRUE(pane.WaitForText(12, 26, "Cancel processing? (Y/N): "));
  pane.SendKeys("y");
  ASSERT_EQ(WaitForExitCode(folder.path()), 251);
  for (const std::string& line : pane.Lines()) EXPECT_EQ(line, "");
  for (int line : {1, 12, 24}) EXPECT_EQ(pane.CellAt(80, line).background, 40) << line;
  ExpectTerminalRestored(pane, folder.path());
}

// A key typed during a run of several worksheets converted side by side
// pauses it, however far ahead their workers are; the run then goes on to
// its end.
TEST_F(TerminalUse, AKeyPausesARunOfWorksheetsSideBySide) {
  WriteSmallRun(folder, 20000);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /s", kAfterTypeAhead));
  ASSERT_TRUE(pane.started());
  TypeAhead(pane, folder.path(), "x");
  ASSERT_TRUE(pane.WaitForText(21, 6, kPauseQuestion));
  EXPECT_EQ(pane.TextAt(13, 29, 20), "Status:       Paused");
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  for (const char* name : {"in.WK1", "in-2.WK1", "in-3.WK1"}) EXPECT_TRUE(PathExists(folder / name)) << name;
  ExpectTerminalRestored(pane, folder.path());
}

// A line longer than the record in the second worksheet of a run converted
// side by side ends it with the row of the line before it shown, as one
// worksheet after the other shows it.
TEST_F(TerminalUse, ALineTooLongInALaterWorksheetShowsTheLastLineConverted) {
  WriteFile(folder / "lay.txt", "Value,2,N\n");
  std::string input;
  for (int line = 1; line <= 20000; ++line) input += line == 9000 ? "123\n" : "12\n";
  WriteFile(folder / "in.txt", input);
  TerminalPane pane(folder.path(), ProgramScript("in.txt lay.txt /s"));
  ASSERT_TRUE(pane.started());
  ASSERT_EQ(WaitForExitCode(folder.path()), 252);
  EXPECT_EQ(pane.TextAt(13, 29, 24), "Status:   Error - Layout");
  EXPECT_EQ(pane.TextAt(15, 29, 18), "Current Row:  8999");
  ExpectTerminalRestored(pane, folder.path());
}

// A window resized while a run waits at the pause question.
TEST_F(TerminalUse, AWindowThatGrowsGetsThePanelsPaintedAgain) {
  std::unique_ptr<TerminalPane> run = StartPausedRun();
  ASSERT_TRUE(run->started());
  TerminalPane& pane = *run;
  ASSERT_TRUE(pane.WaitForText(21, 6, kPauseQuestion));
  const std::string raw = folder / "raw.txt";
  pane.RecordOutput(raw);
  pane.Resize(100, 30);
  ASSERT_TRUE(pane.WaitFor([&] { return ReadFile(raw).find("Kolverta v1.1") != std::string::npos; }, 10));
  ASSERT_TRUE(pane.WaitForText(21, 6, kPauseQuestion, 10));
  EXPECT_EQ(pane.TextAt(2, 6, 13), "Kolverta v1.1");
  EXPECT_EQ(pane.TextAt(13, 29, 20), "Status:       Paused");
  EXPECT_EQ(pane.CellAt(5, 3).background, 47);
  EXPECT_EQ(pane.CellAt(76, 3).background, 49);
  PaneCursor cursor = CursorOf(pane);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 30);
  EXPECT_EQ(cursor.y, 20);
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  EXPECT_EQ(pane.TextAt(22, 5, 28), "in.WK1 successfully created.");
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(pane, folder.path());
}

TEST_F(TerminalUse, AWindowThatShrinksGetsTheQuestionAgainInPlainText) {
  std::unique_ptr<TerminalPane> run = StartPausedRun();
  ASSERT_TRUE(run->started());
  TerminalPane& pane = *run;
  ASSERT_TRUE(pane.WaitForText(21, 6, kPauseQuestion));
  pane.Resize(60, 20);
  ASSERT_TRUE(pane.WaitFor([&] { return LineOf(pane, "Cancel processing? (Y/N)") > 0; }, 10));
  int asked = LineOf(pane, "Cancel processing? (Y/N)");
  PaneCursor cursor = CursorOf(pane);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 25);
  EXPECT_EQ(cursor.y, asked - 1);
  PaneCell at = pane.CellAt(1, asked);
  EXPECT_EQ(at.foreground, 39);
  EXPECT_EQ(at.background, 49);
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  int answered = LineOf(pane, "Cancel processing? (Y/N) n");
  ASSERT_GT(answered, 0);
  ASSERT_LT(answered, 20);
  EXPECT_EQ(pane.Lines()[answered], "in.WK1 successfully created.");
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(pane, folder.path());
}

// A run in plain text stays so when its window grows.
TEST_F(TerminalUse, APlainRunStaysPlainWhenItsWindowGrows) {
  std::unique_ptr<TerminalPane> run = StartPausedRun(60, 20);
  ASSERT_TRUE(run->started());
  TerminalPane& pane = *run;
  ASSERT_TRUE(pane.WaitFor([&] { return LineOf(pane, "Cancel processing? (Y/N)") > 0; }, 10));
  const std::string raw = folder / "raw.txt";
  pane.RecordOutput(raw);
  pane.Resize(100, 30);
  pane.SendKeys("n");
  ASSERT_EQ(WaitForExitCode(folder.path()), 0);
  ASSERT_TRUE(pane.WaitFor([&] { return ReadFile(raw).find("successfully created.\r\n") != std::string::npos; }, 10));
  EXPECT_EQ(ReadFile(raw).find('\x1b'), std::string::npos) << ReadFile(raw);
  EXPECT_TRUE(PaneHolds(pane, "Cancel processing? (Y/N) n"));
  ExpectSmallRunWorksheet(folder, 3000);
  ExpectTerminalRestored(pane, folder.path());
}

}  // namespace
