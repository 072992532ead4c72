#pragma once
// The four notations a dictionary may be written in: known by name (the
// --from option), by the file's content and by its extension; and the reader
// of each.

#include "dictionary/dictionary.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Notation {
  kSas,
  kSpss,
  kStata,
  kCobol,
};

// "sas", "spss", "stata", "cobol".
const char* NotationName(Notation notation);

// The notation of a name as --from takes it, any case; nullopt for another.
std::optional<Notation> NotationNamed(std::string_view name);

// The notations whose key statement the text holds (a SAS INPUT statement,
// an SPSS DATA LIST, a Stata `dictionary {`, a COBOL entry with a PICTURE).
std::vector<Notation> NotationsOfText(std::string_view text);

// The notation the file name's extension stands for (.sas; .sps, .spss;
// .dct, .dic; .cob, .cbl, .cpy, .copy); nullopt for another.
std::optional<Notation> NotationOfExtension(std::string_view fileName);

struct ReadSettings {
  std::string record;  // the COBOL record to translate; empty for the first
};

// Reads the text in the notation; a dictionary that cannot be read fails
// with DictionaryFault.
Dictionary ReadDictionary(Notation notation, std::string_view text, const ReadSettings& settings);
