/*
 * Keeps one table that ties each notation to its name, its content test and its file extensions.
 * The lookups by name, text and extension walk the table in order, and ReadDictionary hands the
 * text to the reader of the notation chosen.
 */
#include "dictionary/notation.h"

#include "dictionary/cobol_copybook.h"
#include "dictionary/sas_setup.h"
#include "dictionary/source_text.h"
#include "dictionary/spss_syntax.h"
#include "dictionary/stata_dictionary.h"

namespace {

struct NotationInfo {
  Notation notation;
  const char* name;
  bool (*looksLike)(std::string_view text);
  // Unfilled places are null, which NotationOfExtension must step over before it compares.
  const char* extensions[4];
};

// clang-format off
constexpr NotationInfo kNotations[] = {
    {Notation::kSas,   "sas",   LooksLikeSasSetup,        {"sas", nullptr, nullptr, nullptr}},
    {Notation::kSpss,  "spss",  LooksLikeSpssSyntax,      {"sps", "spss", nullptr, nullptr}},
    {Notation::kStata, "stata", LooksLikeStataDictionary, {"dct", "dic", nullptr, nullptr}},
    {Notation::kCobol, "cobol", LooksLikeCobolCopybook,   {"cob", "cbl", "cpy", "copy"}},
};
// clang-format on

const NotationInfo& InfoOf(Notation notation) {
  for (const NotationInfo& info : kNotations) {
    if (info.notation == notation) return info;
  }
  // Reached just for a value outside the enumeration, since each of its four members has a row.
  return kNotations[0];
}

}  // namespace

const char* NotationName(Notation notation) {
  return InfoOf(notation).name;
}

std::optional<Notation> NotationNamed(std::string_view name) {
  for (const NotationInfo& info : kNotations) {
    if (SameWord(name, info.name)) return info.notation;
  }
  return std::nullopt;
}

// Every test runs on the whole text, so several notations can be found, in table order, or none;
// the choice among them is left to the caller.
std::vector<Notation> NotationsOfText(std::string_view text) {
  std::vector<Notation> found;
  for (const NotationInfo& info : kNotations) {
    if (info.looksLike(text)) found.push_back(info.notation);
  }
  return found;
}

std::optional<Notation> NotationOfExtension(std::string_view fileName) {
  std::size_t slash = fileName.rfind('/');
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  // The directory is cut off first, so a dot in it does not count. A dot that begins the base name
  // gives no extension either: `.sas` yields nullopt, `a.b.sas` yields kSas.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view extension = base.substr(dot + 1);
  for (const NotationInfo& info : kNotations) {
    for (const char* known : info.extensions) {
      if (known && SameWord(extension, known)) return info.notation;
    }
  }
  return std::nullopt;
}

Dictionary ReadDictionary(Notation notation, std::string_view text, const ReadSettings& settings) {
  switch (notation) {
    case Notation::kSas: return ReadSasSetup(text);
    case Notation::kSpss: return ReadSpssSyntax(text);
    case Notation::kStata: return ReadStataDictionary(text);
    case Notation::kCobol: return ReadCobolCopybook(text, settings.record);
  }
  return Dictionary();
}
