#pragma once
// A dictionary as text, for comparing what a reader made of a notation with
// what it should make: one line a field, `NAME source:start+width KIND`
// (source the dictionary line that declares it; KIND L, N<decimals>, or
// FILLER), with ` on line N` for a field on a later line of a case; then
// the declared record length and the lines of a case when they are not the
// defaults.

#include "dictionary/dictionary.h"

#include <string>

inline std::string DescribeDictionary(const Dictionary& dictionary) {
  std::string text;
  for (const DictionaryField& field : dictionary.fields) {
    text += field.name + " " + std::to_string(field.sourceLine) + ":" + std::to_string(field.start) + "+" +
            std::to_string(field.width) + " " +
            (field.filler                     ? std::string("FILLER")
             : field.kind == FieldKind::kText ? std::string("L")
                                              : "N" + std::to_string(field.decimals)) +
            (field.line > 1 ? " on line " + std::to_string(field.line) : std::string()) + "\n";
  }
  if (dictionary.recordLength != 0) text += "record " + std::to_string(dictionary.recordLength) + "\n";
  if (dictionary.linesPerCase != 1) text += "lines " + std::to_string(dictionary.linesPerCase) + "\n";
  return text;
}

inline std::string DescribeRemarks(const Dictionary& dictionary) {
  std::string text;
  for (const Remark& remark : dictionary.remarks) text += std::to_string(remark.sourceLine) + ": " + remark.text + "\n";
  return text;
}
