#pragma once
// SAS setup files: the INPUT statements of the first DATA step that has any
// (column input, formatted input, pointer moves and line pointers), the
// record length of INFILE or FILENAME (LRECL=) and the descriptions of the
// LABEL statement; everything else (PROC FORMAT, FORMAT, recodes, comments,
// in-stream data) is passed over.

#include "dictionary/dictionary.h"

#include <string_view>

// Reads the setup. A setup that has no INPUT statement, or one whose fields
// have no fixed place, fails with DictionaryFault.
Dictionary ReadSasSetup(std::string_view text);

// True when the text holds an INPUT statement, read as SAS reads its
// statements and comments.
bool LooksLikeSasSetup(std::string_view text);
