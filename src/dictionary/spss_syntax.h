#pragma once
// SPSS syntax files: the first DATA LIST command (FIXED, which is the
// default; its record groups, column locations with their formats and
// FORTRAN-like format lists), the record length of its FILE HANDLE (LRECL=)
// and the descriptions of VARIABLE LABELS; every other command is passed
// over.

#include "dictionary/dictionary.h"

#include <string_view>

// Reads the syntax. Syntax without a DATA LIST, or with one that does not
// give fixed columns, fails with DictionaryFault.
Dictionary ReadSpssSyntax(std::string_view text);

// True when the text holds a DATA LIST command, read as SPSS reads its
// commands and comments.
bool LooksLikeSpssSyntax(std::string_view text);
