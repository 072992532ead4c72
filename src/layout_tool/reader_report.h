#pragma once
// This program's side of the reporting interface of run/report.h: it has no
// screen, so what the layout reader reports through ReportError is kept for
// the program to say in its own words, and the calls of the screen do
// nothing.

#include <string>

// The last report of ReportError since the previous call, as "message:
// detail" without the message's line break; empty when there was none.
std::string TakeReaderReport();
