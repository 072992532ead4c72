#include "console/screen.h"

#include "console/renderer.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"
#include "run/run_fault.h"
#include "run/totals.h"

#include <climits>
#include <cstdio>

Window parametersWindow;
Window statusWindow;
Window messageWindow;

namespace {

constexpr Rect kParametersRect{5, 2, 75, 10};
constexpr Rect kStatusRect{20, 12, 60, 18};
constexpr Rect kMessageRect{5, 20, 75, 24};

constexpr Attribute kPanelAttribute = 0x71;  // blue on light grey
constexpr Attribute kTitleAttribute = 0x31;  // blue on cyan

constexpr std::size_t kPathLimit = 20;

// Display texts of the settings, by their codes; the last entry of each table
// is the text of every other code.
template <typename Code>
struct CodeText {
  Code code;
  const char* text;
};

constexpr CodeText<char> kAlignments[] = {{'"', "RIGHT"}, {'\'', "LEFT"}, {'^', "CENTERED"}};
constexpr CodeText<std::uint8_t> kDateFormats[] = {{2, "dd-Mon-yy"}, {3, "dd-Mon"}, {4, "Mon-yy"}};
constexpr CodeText<std::uint8_t> kTimeFormats[] = {{7, "h:m:s AM"}, {8, "h:m AM"}};
constexpr CodeText<std::uint8_t> kNumberFormats[] = {
    {0x00, "FIXED"}, {0x10, "SCIENTIFIC"}, {0x20, "CURRENCY"}, {0x30, "PERCENT"}, {0x40, "PUNCTUATED"}};

template <typename Code, std::size_t N>
const char* TextOf(const CodeText<Code> (&table)[N], Code code) {
  for (const auto& entry : table) {
    if (entry.code == code) return entry.text;
  }
  return table[N - 1].text;
}

// One line of the parameters panel: a label and its value on the left, a
// label and its value on the right.
struct ParameterLine {
  const char* leftLabel;
  std::string leftValue;
  const char* rightLabel;
  std::string rightValue;
};

constexpr int kLabelColumns[] = {2, 16, 41, 60};

// The rows, and when they fill more than one worksheet how many: "100000 in
// 13 worksheets", or "... in 13 files" where that does not fit before the
// right-hand column.
std::string RowsText(std::int64_t rows) {
  std::int64_t worksheets = WorksheetCount(rows);
  std::string text = std::to_string(rows);
  if (worksheets == 1) return text;
  constexpr std::size_t kRoom = kLabelColumns[2] - kLabelColumns[1] - 1;
  constexpr std::string_view kWorksheets = " worksheets";
  text += " in " + std::to_string(worksheets);
  return text.append(text.size() + kWorksheets.size() <= kRoom ? kWorksheets : " files");
}

bool messageWindowOpen = false;

// When the row and the spinner were last sent to the terminal, and when a
// key was last looked for; kNever before the first time.
constexpr std::int64_t kNever = INT64_MIN / 2;
std::int64_t rowDrawnAt = kNever;
std::int64_t spinnerDrawnAt = kNever;
std::int64_t keyLookedAt = kNever;

// True, and the time noted, when `last` lies at least `interval` back.
bool Due(std::int64_t& last, int interval) {
  const std::int64_t now = SteadyMilliseconds();
  if (now - last < interval) return false;
  last = now;
  return true;
}

// The question that waits for its answer on the screen, as plain text, so
// that it can be asked again when the screen is given up meanwhile. The
// questions are constant texts, so a view of them is kept.
std::string_view waitingQuestion;

void WriteAt(Window& window, int x, int y, std::string_view text) {
  MoveWindowCursor(window, x, y);
  WriteWindowText(window, text);
}

// Asks a question in the message window (a constant text). As plain text it
// is asked where questions go (standard output, or the terminal when
// standard output is redirected).
void AskInMessageWindow(std::string_view question) {
  if (ScreenShown()) {
    WriteWindowText(messageWindow, question);
    waitingQuestion = question;
    DrawConsole();
  } else {
    WriteQuestion(question);
  }
}

// Reads the answer to the question asked in the message window and echoes it
// there when it is a printable character.
int ReadKeyInMessageWindow() {
  int key = ReadKey();
  waitingQuestion = {};
  // Only a printable key is echoed: the window shows what it was typed in.
  if (ScreenShown()) {
    if (key >= 0x20 && key < 0x7F) {
      WriteWindowText(messageWindow, std::string(1, static_cast<char>(key)));
      DrawConsole();
    }
    return key;
  }
  EchoAnswer(key);
  // Asked apart from the messages, the question's line ends with its
  // answer; among them the next message starts the next line.
  if (!QuestionsOnOutput()) EndQuestionLine();
  return key;
}

constexpr int kLineFeed = 10;

bool IsYes(int key) {
  return key != kNoKey && std::toupper(key) == 'Y';
}

// Asks the question where it belongs.
void AskQuestion(QuestionPlace place, std::string_view subject, std::string_view question) {
  switch (place) {
    case QuestionPlace::kQuestionLine:
      WriteQuestion(subject);
      WriteQuestion(question);
      break;
    case QuestionPlace::kMessageWindow: AskInMessageWindow(question); break;
    case QuestionPlace::kBreakDialog:
      // On the screen the dialog shows it; as plain text it is asked here.
      if (ScreenShown()) {
        waitingQuestion = question;
      } else {
        WriteQuestion(question);
      }
      break;
  }
}

// Reads one key of the answer, echoed where the question was asked.
int ReadAnswer(QuestionPlace place) {
  if (place == QuestionPlace::kMessageWindow) return ReadKeyInMessageWindow();
  int key = ReadKey();
  waitingQuestion = {};
  return key;
}

}  // namespace

bool ScreenShown() {
  Display display = CurrentDisplay();
  return display == Display::kTerminal || display == Display::kGridOnly;
}

bool AskYesNo(QuestionPlace place, std::string_view subject, std::string_view question) {
  AskQuestion(place, subject, question);
  int key = ReadAnswer(place);
  // A line feed typed ahead of the answer to the overwrite or the pause
  // question is not the answer.
  if (place != QuestionPlace::kBreakDialog && key == kLineFeed) key = ReadAnswer(place);
  DropLineEndOfAnswer();
  // The message window echoes each key as it is read; a question line, and
  // the break dialog's question once the screen was given up while it
  // waited, show the answer and end their line.
  if (place == QuestionPlace::kQuestionLine || (place == QuestionPlace::kBreakDialog && !ScreenShown())) {
    EchoAnswer(key);
    EndQuestionLine();
  }
  return IsYes(key);
}

void PauseRun(std::string_view resumeWord) {
  ReadKey();
  ShowStatusWord("Paused");
  ClearMessageWindow();
  MoveMessageCursor(2, 2);
  if (AskYesNo(QuestionPlace::kMessageWindow, "", "Cancel processing? (Y/N) ")) {
    ShowStatusWord("Cancelled");
    WriteMessage("\nCancelled at user request");
    EndRun(kExitCancelled);
  }
  ShowStatusWord(resumeWord);
}

void ShowParameters(std::int64_t rows, std::int16_t fields, std::int16_t includedFields) {
  if (!ScreenShown()) return;
  const ParameterLine lines[] = {
      {"Input File: ", ShortenPath(options.inputName, kPathLimit), "Label Alignment: ",
       TextOf(kAlignments, options.labelPrefix)},
      {"Output File: ", ShortenPath(options.outputName, kPathLimit), "Date Format: ",
       TextOf(kDateFormats, options.dateFormat)},
      {"Layout File: ", ShortenPath(options.layoutName, kPathLimit), "Time Format: ",
       TextOf(kTimeFormats, options.timeFormat)},
      {"Rows: ", RowsText(rows), "Number Format: ", TextOf(kNumberFormats, options.numberFormat)},
      {"Fields: ", std::to_string(fields), "Incl Titles: ", options.titles == 1 ? "YES" : "NO"},
      {"Incl Fields: ", std::to_string(includedFields), "Century minimum: ",
       std::to_string(options.centuryMin)},
  };

  Window& window = parametersWindow;
  PlaceWindow(window, ScreenRect());
  ClearWindow(window);
  PlaceWindow(window, kParametersRect);
  SetWindowAttribute(window, kPanelAttribute);
  ClearWindow(window);

  MoveWindowCursor(window, 1, 1);
  SetWindowAttribute(window, kTitleAttribute);
  ClearToEndOfLine(window);
  WriteAt(window, 2, 1, kProgramTitle);

  MoveWindowCursor(window, 2, 2);
  SetWindowAttribute(window, kPanelAttribute);
  WriteWindowText(window, "Parameters: ");
  WriteAt(window, 41, 2, "Defaults: ");
  WriteAt(window, 2, 3, "--------------------------");
  WriteAt(window, 41, 3, "-----------------------------");

  int y = 4;
  for (const ParameterLine& line : lines) {
    const std::string_view texts[] = {line.leftLabel, line.leftValue, line.rightLabel, line.rightValue};
    for (int item = 0; item < 4; ++item) WriteAt(window, kLabelColumns[item], y, texts[item]);
    ++y;
  }
  DrawConsole();
}

void ShowStatusPanel(std::int64_t totalRows) {
  if (!ScreenShown()) return;
  Window& window = statusWindow;
  PlaceWindow(window, kStatusRect);
  SetWindowAttribute(window, kPanelAttribute);
  ClearWindow(window);
  WriteAt(window, 10, 2, "Status: ");
  WriteAt(window, 10, 4, "Current Row: ");
  WriteAt(window, 10, 6, "Total Rows: ");
  MoveWindowCursor(window, 24, 6);
  WriteWindowNumber(window, totalRows);
  SetWindowCursorShape(window, CursorShape::kHidden);
  DrawConsole();
}

void OpenMessageWindow() {
  messageWindowOpen = true;
  if (!ScreenShown()) return;
  PlaceWindow(messageWindow, kMessageRect);
  DrawConsole();
}

bool MessageWindowOpen() {
  return messageWindowOpen;
}

void ShowStatusWord(std::string_view word, int column) {
  if (!ScreenShown()) return;
  WriteAt(statusWindow, column, 2, word);
  ClearToEndOfLine(statusWindow);
  DrawConsole();
}

void ShowCurrentRow(std::int64_t row) {
  if (!ScreenShown()) return;
  MoveWindowCursor(statusWindow, 24, 4);
  WriteWindowNumber(statusWindow, row);
  if (Due(rowDrawnAt, kPaceMilliseconds)) DrawConsole();
}

void DrawScreen() {
  if (ScreenShown()) DrawConsole();
}

bool KeyLookDue() {
  return Due(keyLookedAt, kKeyLookMilliseconds);
}

void ReportError(std::string_view message, std::string_view detail) {
  if (!options.verbose) return;
  // Piece by piece: the report of a lack of memory must take none.
  for (std::string_view piece : {std::string_view("\n"), message, std::string_view(" "), detail,
                                 std::string_view("\n")}) {
    WriteOutput(piece);
  }
}

void WriteMessage(std::string_view text) {
  if (ScreenShown()) {
    WriteWindowText(messageWindow, text);
    DrawConsole();
  } else {
    WriteOutput(text);
  }
}

void WriteMessageNumber(std::int16_t number) {
  WriteMessage(std::to_string(number));
}

void ClearMessageWindow() {
  if (ScreenShown()) {
    ClearWindow(messageWindow);
    DrawConsole();
  } else if (!OutputLineEnded()) {
    // As plain text the window's fresh start is a fresh line.
    WriteOutput("\n");
  }
}

void MoveMessageCursor(int x, int y) {
  if (!ScreenShown()) return;
  MoveWindowCursor(messageWindow, x, y);
  DrawConsole();
}

std::string ShortenPath(const std::string& path, std::size_t limit) {
  std::string shown;
  if (path.size() < limit) {
    shown = path;
  } else {
    std::size_t kept = limit > 3 ? limit - 3 : 0;
    shown.reserve(kept + 2);
    shown.append("..").append(path, path.size() - kept, kept);
    if (limit < 3) shown.resize(limit > 0 ? limit - 1 : 0);
  }
  return shown;
}

void HideCursor() {
  if (CurrentDisplay() != Display::kTerminal) return;
  SetConsoleCursorShape(CursorShape::kHidden);
  DrawConsole();
}

void EndSpinner(char character) {
  if (CurrentDisplay() != Display::kTerminal || TerminalReleased()) return;
  const char text[] = {character, '\r'};
  std::fwrite(text, 1, sizeof text, stdout);
  std::fflush(stdout);
}

void ShowSpinner(char character) {
  if (CurrentDisplay() != Display::kTerminal || TerminalReleased()) return;
  if (Due(spinnerDrawnAt, kPaceMilliseconds)) EndSpinner(character);
}

void ShowNormalCursor() {
  if (CurrentDisplay() != Display::kTerminal) return;
  SetConsoleCursorShape(CursorShape::kNormal);
  DrawConsole();
}

void RestoreCursor() {
  if (DisplayIsTerminal()) {
    LeaveConsole();
  } else {
    // The prompt or the log line that follows starts on a line of its own.
    EndOutputLine();
  }
}

void SuspendScreen() {
  SuspendConsole();
}

void RefreshScreen() {
  if (!DisplayIsTerminal() || TerminalReleased()) return;
  if (FitConsoleToTerminal()) {
    RedrawConsole();
    return;
  }
  // Too small for the panels now: plain text for the rest of the run, and a
  // question that waits is asked again.
  GiveUpScreen();
  if (!waitingQuestion.empty()) WriteQuestion(waitingQuestion);
}

void ResetScreen() {
  ResetConsole();
  ResetRenderer();
  parametersWindow = Window{};
  statusWindow = Window{};
  messageWindow = Window{};
  messageWindowOpen = false;
  waitingQuestion = {};
  rowDrawnAt = spinnerDrawnAt = keyLookedAt = kNever;
}
