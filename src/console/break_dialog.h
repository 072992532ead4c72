#pragma once
// The Ctrl-Break dialog: asks whether to cancel the run.

// Shows the dialog over the screen and waits for an answer. Y blanks the
// screen and ends the run as cancelled (251, RunFault), which removes the
// worksheet. Any other key puts the screen back and returns: the
// interrupted work goes on.
void OnCtrlBreak();
