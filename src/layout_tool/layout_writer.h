#pragma once
// The one writer of layout text, and its check: before a layout is written
// anywhere, its text is read back by the layout reader kolverta itself uses,
// so that a layout kolverta would refuse is never written without a word.

#include "layout_tool/translation.h"

#include <string>
#include <vector>

// The text of the layout: a line `label,width,descriptor,Y|N` a field.
std::string LayoutText(const std::vector<LayoutLine>& lines);

// What the layout reader made of the text.
struct LayoutCheck {
  bool accepted = true;
  long record = 0;      // the layout line it refused; 0 for the layout as a whole
  std::string message;  // its report, as "message: detail"
};

// Reads the text back with the layout reader and holds each field it reads
// to its line: the reader must accept it and read every label, width,
// descriptor and include mark as written.
LayoutCheck CheckLayout(const std::string& text, const std::vector<LayoutLine>& lines);

// The layout line that a report of the reader names ("... in record 12
// ..."); 0 when it names none.
long RecordOfReport(const std::string& report);
