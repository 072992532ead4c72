#include "console/break_dialog.h"

#include "console/console.h"
#include "console/screen.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "run/exit_codes.h"
#include "run/run_fault.h"

#include <cctype>

namespace {

constexpr Rect kDialogRect{20, 7, 60, 17};
constexpr Attribute kDialogAttribute = 0x43;  // cyan on red
constexpr Attribute kBlankAttribute = 0x0F;   // white on black
constexpr const char* kInterruptText = "User ctrl-break interrupt";
constexpr const char* kQuestionText = "Cancel processing? (Y/N): ";
constexpr const char* kPlainQuestion = "\nUser ctrl-break interrupt\nCancel processing? (Y/N): ";

bool IsYes(int key) {
  return key != kNoKey && std::toupper(key) == 'Y';
}

bool DrawsScreen() {
  Display display = CurrentDisplay();
  return display == Display::kTerminal || display == Display::kGridOnly;
}

// A confirmed cancel: the screen blanked, then the end of the run, which
// removes the worksheet and puts the cursor and the terminal back.
[[noreturn]] void Cancel(Window& dialog) {
  if (DrawsScreen()) {
    ReturnScreen();
    PlaceWindow(dialog, ScreenRect());
    SetWindowAttribute(dialog, kBlankAttribute);
    ClearWindow(dialog);
    SetConsoleCursorShape(CursorShape::kNormal);
  }
  ReleaseWindow(dialog);
  EndRun(kExitCancelled);
}

// Without a screen the question is asked in plain text, where the user sees
// it even when standard output is redirected.
void AskInPlainText() {
  WriteQuestion(kPlainQuestion);
  int key = ReadKey();
  DropLineEndOfAnswer();
  EchoAnswer(key);
  EndQuestionLine();
  if (IsYes(key)) EndRun(kExitCancelled);
}

}  // namespace

void OnCtrlBreak() {
  Window dialog;
  // With no keyboard to ask, a break is a confirmed cancel.
  if (!StdinIsTerminal()) Cancel(dialog);
  if (!DrawsScreen()) {
    AskInPlainText();
    return;
  }

  // Over the user's own text the dialog takes a screen of its own, so that
  // the text comes back untouched.
  BorrowScreen();
  Window before = console.active;
  PlaceWindow(dialog, kDialogRect);
  Cell saved[RectWidth(kDialogRect) * RectHeight(kDialogRect)];
  SaveScreenRect(kDialogRect, saved);
  SetWindowAttribute(dialog, kDialogAttribute);
  ClearWindow(dialog);
  MoveWindowCursor(dialog, 7, 4);
  WriteWindowText(dialog, kInterruptText);
  MoveWindowCursor(dialog, 7, 6);
  WriteWindowText(dialog, kQuestionText);

  SetWaitingQuestion(kPlainQuestion);
  int key = ReadKey();
  SetWaitingQuestion("");
  DropLineEndOfAnswer();
  if (!DrawsScreen()) {
    // The screen was given up while the question waited; it was asked again
    // in plain text, and is answered there.
    EchoAnswer(key);
    EndQuestionLine();
  }
  if (IsYes(key)) Cancel(dialog);

  RestoreScreenRect(kDialogRect, saved);
  ReleaseWindow(dialog);
  // No window is current now; the next operation on a window puts that
  // window's state back. Until then the cursor shows where it was.
  console.active = before;
  DrawConsole();
  ReturnScreen();
}
