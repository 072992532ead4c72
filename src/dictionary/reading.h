#pragma once
// How Kolverta takes a field that a SAS informat or an SPSS format reads:
// as the text or the number it is, or otherwise with a remark, or not at all
// when its bytes are not text.

#include "dictionary/dictionary.h"

#include <string>

enum class Reading {
  kText,
  kNumber,
  kOverpunch,      // zoned decimal: the sign is in the last digit
  kBlanksAsZeros,  // blanks among the digits read as zeros
  kTextForm,       // a number written with commas, currency signs, ...
  kDate,           // a date, a time or both
  kBinary,         // the bytes are not text
  kVarying,        // a width that varies from record to record
  kUnknown,
};

// Sets the kind of the field (and drops its decimals when it becomes text)
// as the reading says, and names a departure in a remark at the field's
// line; a reading that gives no text fails the dictionary. `written` is the
// informat or format as the dictionary writes it.
void ApplyReading(Dictionary& dictionary, DictionaryField& field, Reading reading, const std::string& written);
