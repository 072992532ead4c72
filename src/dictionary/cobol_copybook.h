#pragma once
// COBOL copybooks: the data description entries of one record (levels 01 to
// 49 with their group items, PICTURE, USAGE DISPLAY, SIGN, OCCURS, which is
// expanded, and REDEFINES, whose first definition is kept), in the fixed
// reference format (sequence area, indicator column, columns 8 to 72) or in
// free format; levels 66 and 88 and VALUE clauses are passed over. Binary
// usages (COMP, COMP-3, BINARY, ...) are refused: their bytes are not text.

#include "dictionary/dictionary.h"

#include <string>
#include <string_view>

// Reads the record named `recordName` (any case), or the first record when
// it is empty; the other records are named in remarks.
Dictionary ReadCobolCopybook(std::string_view text, const std::string& recordName);

// True when the text holds a data description entry with a level number and
// a PICTURE clause.
bool LooksLikeCobolCopybook(std::string_view text);
