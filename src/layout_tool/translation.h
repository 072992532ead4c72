#pragma once
// The translation of a dictionary into the lines of a layout: the fields of
// one line of a case in record order, gaps and a declared record length's
// tail as excluded filler lines, implied decimals as N<d>, fields wider than
// a layout field split into parts, labels that the layout reader keeps as
// they are, and a remark for everything that was changed or left out.

#include "dictionary/dictionary.h"

#include <string>
#include <vector>

// One line of the layout to write.
struct LayoutLine {
  std::string label;
  long width = 0;
  std::string descriptor;  // L, N<decimals>, or (from a guess) D<pattern> or T<pattern>
  bool include = true;
  long sourceLine = 0;  // the dictionary line of its field; 0 for a gap
};

struct TranslationSettings {
  long line = 1;              // the line of a case whose fields are translated
  bool descriptions = false;  // labels from the descriptions instead of the names
  long includeFirst = 0;      // with includeLast: only the included fields of this range
  long includeLast = 0;       // stay included, counted from 1; 0 and 0 keep all
};

struct Translation {
  std::vector<LayoutLine> lines;
  std::vector<Remark> remarks;  // the reader's and the translation's, by dictionary line;
                                // those of the whole dictionary (line 0) last
};

// Translates the dictionary. When nothing usable can be written (no field on
// the line asked for, a range of fields that holds none), fails with
// DictionaryFault; its line is 0 when it concerns no line of the dictionary.
Translation TranslateDictionary(const Dictionary& dictionary, const TranslationSettings& settings);

// The remark on a layout with more included fields than a WK1 worksheet
// holds, kept in one place so that it follows what the converter can write:
// more than a workbook holds, too, beyond 16384.
std::string TooManyFieldsRemark(long includedCount);
