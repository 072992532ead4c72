#pragma once
// Stata dictionaries (.dct): `infile dictionary` with its positions
// (_column, _skip, _line, _newline), its case length (_lines), record length
// (_lrecl), storage types and input formats, and `infix dictionary` with its
// column ranges and line numbers; quoted variable labels are the
// descriptions.

#include "dictionary/dictionary.h"

#include <string_view>

// Reads the dictionary. Text that is not a dictionary, or a variable without
// a width, fails with DictionaryFault.
Dictionary ReadStataDictionary(std::string_view text);

// True when the text begins, after comments, with `dictionary`,
// `infile dictionary` or `infix dictionary`.
bool LooksLikeStataDictionary(std::string_view text);
