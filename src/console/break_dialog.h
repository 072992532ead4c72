#pragma once
// The Ctrl-Break dialog: asks whether to cancel the run.

// Shows the dialog over the screen and waits for an answer. Y removes what
// is registered for removal on abort (the worksheet, once it is open), blanks
// the screen and returns 0: the process is to end as cancelled. Any other key
// puts the screen back and returns 1: the interrupted work goes on.
int OnCtrlBreak();
