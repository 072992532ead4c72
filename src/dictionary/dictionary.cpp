/*
 * Checks and stores what the readers produce: AddField tests width, column and line against the
 * bounds before it appends a field, and a field that fails ends the reading with a
 * DictionaryFault.
 */
#include "dictionary/dictionary.h"

#include <utility>

void FailDictionary(long line, std::string message) {
  throw DictionaryFault{line, std::move(message)};
}

void AddField(Dictionary& dictionary, DictionaryField field) {
  if (field.width < 1) FailDictionary(field.sourceLine, field.name + " has no width");
  if (field.start < 1) FailDictionary(field.sourceLine, field.name + " starts before column 1");
  // Subtracting from the bound, where adding start and width could overflow, is sound once start
  // is known to be within it. A field at 99999 may have width 2, ending at column 100000, but not
  // 3.
  if (field.start > kMaxColumn || field.width > kMaxColumn - field.start + 1) {
    FailDictionary(field.sourceLine, field.name + " reaches beyond column " + std::to_string(kMaxColumn));
  }
  if (field.line < 1 || field.line > kMaxColumn) {
    FailDictionary(field.sourceLine, field.name + " is on line " + std::to_string(field.line) + " of a case");
  }
  if (static_cast<long>(dictionary.fields.size()) >= kMaxDictionaryFields) {
    FailDictionary(field.sourceLine, "more than " + std::to_string(kMaxDictionaryFields) + " fields");
  }
  dictionary.fields.push_back(std::move(field));
}

void AddRemark(Dictionary& dictionary, long sourceLine, std::string text) {
  dictionary.remarks.push_back(Remark{sourceLine, std::move(text)});
}
