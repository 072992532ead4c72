#include "console/break_dialog.h"

#include "console/console.h"
#include "console/screen.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/terminal.h"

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

// The end of a confirmed cancel: the screen blanked, the worksheet gone, the
// cursor and the terminal as they were found. The process ends after this.
int Cancel(Window& dialog) {
  if (DrawsScreen()) {
    ReturnScreen();
    PlaceWindow(dialog, ScreenRect());
    SetWindowAttribute(dialog, kBlankAttribute);
    ClearWindow(dialog);
  }
  RemoveOnAbort();
  if (DrawsScreen()) SetConsoleCursorShape(CursorShape::kNormal);
  ReleaseWindow(dialog);
  RestoreTerminal();
  return 0;
}

// Without a screen the question is asked in plain text, where the user sees
// it even when standard output is redirected.
int AskInPlainText() {
  WriteQuestion(kPlainQuestion);
  int key = ReadKey();
  DropLineEndOfAnswer();
  EchoAnswer(key);
  EndQuestionLine();
  if (IsYes(key)) {
    RemoveOnAbort();
    RestoreTerminal();
    return 0;
  }
  return 1;
}

}  // namespace

int OnCtrlBreak() {
  Window dialog;
  // With no keyboard to ask, a break is a confirmed cancel.
  if (!StdinIsTerminal()) return Cancel(dialog);
  if (!DrawsScreen()) return AskInPlainText();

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
  if (IsYes(key)) return Cancel(dialog);

  RestoreScreenRect(kDialogRect, saved);
  ReleaseWindow(dialog);
  // No window is current now; the next operation on a window puts that
  // window's state back. Until then the cursor shows where it was.
  console.active = before;
  DrawConsole();
  ReturnScreen();
  return 1;
}
