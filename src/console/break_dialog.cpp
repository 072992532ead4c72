#include "console/break_dialog.h"

#include "console/grid.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "platform/terminal.h"
#include "run/exit_codes.h"
#include "run/run_fault.h"

namespace {

constexpr Rect kDialogRect{20, 7, 60, 17};
constexpr Attribute kDialogAttribute = 0x43;  // cyan on red
constexpr Attribute kBlankAttribute = 0x0F;   // white on black
constexpr const char* kInterruptText = "User ctrl-break interrupt";
constexpr const char* kQuestionText = "Cancel processing? (Y/N): ";
constexpr const char* kPlainQuestion = "\nUser ctrl-break interrupt\nCancel processing? (Y/N): ";

// A confirmed cancel: the screen blanked, then the end of the run, which
// removes the worksheet and puts the cursor and the terminal back.
[[noreturn]] void Cancel(Window& dialog) {
  if (ScreenShown()) {
    ReturnScreen();
    PlaceWindow(dialog, ScreenRect());
    SetWindowAttribute(dialog, kBlankAttribute);
    ClearWindow(dialog);
    SetConsoleCursorShape(CursorShape::kNormal);
    DrawConsole();
  }
  ReleaseWindow(dialog);
  EndRun(kExitCancelled);
}

}  // namespace

void OnCtrlBreak() {
  Window dialog;
  // With no keyboard to ask, a break is a confirmed cancel.
  if (!KeyboardIsTerminal()) Cancel(dialog);
  // Without a screen the question is asked in plain text, where the user
  // sees it even when standard output is redirected.
  if (!ScreenShown()) {
    if (AskYesNo(QuestionPlace::kBreakDialog, "", kPlainQuestion)) EndRun(kExitCancelled);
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
  DrawConsole();

  // Should the screen be given up while the question waits, it is asked
  // again in plain text, and answered there.
  if (AskYesNo(QuestionPlace::kBreakDialog, "", kPlainQuestion)) Cancel(dialog);

  RestoreScreenRect(kDialogRect, saved);
  ReleaseWindow(dialog);
  // No window is current now; the next operation on a window puts that
  // window's state back. Until then the cursor shows where it was.
  console.active = before;
  DrawConsole();
  ReturnScreen();
}
