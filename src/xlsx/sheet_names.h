#pragma once
// The names of a workbook's worksheets, made from the input's name so that
// every name is one a spreadsheet program accepts.

#include <cstdint>
#include <string>

// The name of the `part`-th worksheet (from 1) of the workbook converted
// from `inputName`: the input's base name without its extension, read as
// UTF-8 where it is valid UTF-8 and as code page 850 where it is not; each
// of [ ] : * ? / \ and each control character becomes _, and so does an
// apostrophe at either end; the name is cut to 31 characters, and for the
// second worksheet on, "-2", "-3", ... follow it within those 31. A base name
// that is empty gives "Sheet"; "History", which Excel keeps for itself (in
// any case), gives "History_".
std::string WorksheetName(const std::string& inputName, std::int64_t part);
