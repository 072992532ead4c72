#include "dictionary/cobol_copybook.h"

#include "dictionary/source_text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether the copybook is written in free format: a line has a level number
// and a name within the first six columns, where the fixed format keeps its
// sequence numbers.
bool IsFreeFormat(std::string_view text) {
  LineWalk walk{text};
  std::string_view line;
  while (NextLine(walk, line)) {
    std::size_t at = 0;
    while (at < line.size() && at < 6 && IsBlank(line[at])) ++at;
    if (at >= 6 || at >= line.size() || !IsDigit(line[at])) continue;
    std::size_t digits = at;
    while (digits < line.size() && IsDigit(line[digits])) ++digits;
    if (digits - at > 2 || digits >= line.size() || !IsBlank(line[digits])) continue;
    std::size_t name = digits;
    while (name < line.size() && IsBlank(line[name])) ++name;
    if (name < line.size() && (IsLetter(line[name]) || line[name] == ':')) return true;
  }
  return false;
}

// The code of a line, the part a COBOL compiler reads; false for a line
// that is a comment. Fixed format: columns 1 to 6 are the sequence area and
// columns 73 on the identification area, both passed over; an asterisk, a
// slash or a D in column 7 makes the line a comment, a blank or a hyphen is
// the indicator of a line of code; any other character in column 7 is taken
// as code, as lenient compilers do. Free format: the whole line, a line that
// begins with an asterisk being a comment. In both, *> ends the code of its
// line.
bool CodeOfLine(std::string_view line, bool free, std::string_view& code) {
  if (free) {
    std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed[0] == '*') return false;
    code = line;
  } else {
    if (line.size() <= 6) return false;
    char indicator = line[6];
    if (indicator == '*' || indicator == '/' || indicator == 'D' || indicator == 'd') return false;
    std::size_t from = (indicator == ' ' || indicator == '-' || indicator == '\t') ? 7 : 6;
    code = line.substr(from, from < 72 ? 72 - from : 0);
  }
  std::size_t comment = code.find("*>");
  if (comment != std::string_view::npos) code = code.substr(0, comment);
  return true;
}

enum class TokenKind {
  kWord,
  kLiteral,
  kEnd,  // the full stop that ends an entry
};

struct Token {
  TokenKind kind = TokenKind::kWord;
  std::string_view text;  // a part of the copybook's text
  long line = 0;
};

bool IsSeparator(char c) {
  return IsBlank(c) || c == ',' || c == ';';
}

// The words, literals and entry ends of the code. A full stop followed by a
// blank or the end of the line ends an entry; inside a word (a PICTURE
// string such as 9(8).9(2)) it is a character of the word.
std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  const bool free = IsFreeFormat(text);
  LineWalk walk{text};
  std::string_view whole;
  while (NextLine(walk, whole)) {
    std::string_view line;
    if (!CodeOfLine(whole, free, line)) continue;
    const long lineNumber = walk.number;
    std::size_t at = 0;
    while (at < line.size()) {
      char c = line[at];
      if (IsSeparator(c)) {
        ++at;
        continue;
      }
      if (tokens.size() > kMaxWords) FailDictionary(lineNumber, "more words than any copybook holds");
      Token token;
      token.line = lineNumber;
      if (c == '\'' || c == '"') {
        token.kind = TokenKind::kLiteral;
        std::size_t close = line.find(c, at + 1);
        // A literal left open continues on a later line; its text does not matter here.
        std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
        token.text = line.substr(at, end - at);
        at = end;
        tokens.push_back(token);
        continue;
      }
      std::size_t start = at;
      while (at < line.size() && !IsBlank(line[at]) && !((line[at] == ',' || line[at] == ';') && (at + 1 == line.size() || IsBlank(line[at + 1])))) {
        ++at;
      }
      std::string_view word = line.substr(start, at - start);
      bool ends = !word.empty() && word.back() == '.';
      if (ends) word.remove_suffix(1);
      if (!word.empty()) {
        token.text = word;
        tokens.push_back(token);
      }
      if (ends) {
        token.kind = TokenKind::kEnd;
        token.text = ".";
        tokens.push_back(token);
      }
    }
  }
  return tokens;
}

enum class SignPlace {
  kNone,  // as the picture gives it: in the last digit
  kLeading,
  kTrailing,
};

struct Item {
  int level = 0;
  std::string name;
  bool filler = false;
  long line = 0;
  std::string picture;  // upper case; empty for a group
  std::string usage;    // upper case; empty when not given (inherited)
  std::string usageWritten;
  SignPlace sign = SignPlace::kNone;
  bool signGiven = false;
  bool signSeparate = false;
  long occurs = 1;
  bool occursGiven = false;
  bool occursDepending = false;
  std::string redefines;  // the item it redefines; empty when none
  std::vector<std::size_t> children;
  long size = 0;
};

bool IsClauseWord(const std::string& upper) {
  static constexpr const char* kWords[] = {
      "PIC",
      "PICTURE",
      "USAGE",
      "OCCURS",
      "REDEFINES",
      "VALUE",
      "VALUES",
      "SIGN",
      "LEADING",
      "TRAILING",
      "JUSTIFIED",
      "JUST",
      "BLANK",
      "SYNC",
      "SYNCHRONIZED",
      "GLOBAL",
      "EXTERNAL",
      "RENAMES",
      "IS",
      "DISPLAY",
  };
  for (const char* word : kWords) {
    if (upper == word) return true;
  }
  return false;
}

// The usages whose bytes are not text.
bool IsBinaryUsage(const std::string& upper) {
  if (upper.rfind("COMP", 0) == 0 || upper.rfind("BINARY", 0) == 0 || upper.rfind("FLOAT-", 0) == 0) return true;
  static constexpr const char* kWords[] = {
      "PACKED-DECIMAL",
      "INDEX",
      "POINTER",
      "PROCEDURE-POINTER",
      "FUNCTION-POINTER",
      "NATIONAL",
      "DISPLAY-1",
      "OBJECT",
      "BIT",
  };
  for (const char* word : kWords) {
    if (upper == word) return true;
  }
  return false;
}

const char* UsageMeaning(const std::string& upper) {
  if (upper == "COMP-3" || upper == "COMPUTATIONAL-3" || upper == "PACKED-DECIMAL") return " (packed decimal)";
  if (upper == "COMP-1" || upper == "COMP-2" || upper == "COMPUTATIONAL-1" || upper == "COMPUTATIONAL-2" ||
      upper.rfind("FLOAT-", 0) == 0) {
    return " (floating point)";
  }
  if (upper == "NATIONAL" || upper == "DISPLAY-1") return " (national or double-byte characters)";
  return " (binary)";
}

// Reads the data description entries into items; the roots are the records
// (level 01 and 77, and the items before the first 01, if any, under a root
// of no name).
struct Copybook {
  std::vector<Item> items;
  std::vector<std::size_t> records;
};

void SkipToEnd(const std::vector<Token>& tokens, std::size_t& at) {
  while (at < tokens.size() && tokens[at].kind != TokenKind::kEnd) ++at;
  if (at < tokens.size()) ++at;
}

Copybook ReadEntries(const std::vector<Token>& tokens) {
  Copybook book;
  std::vector<std::size_t> open;  // the items whose children may follow, outermost first
  std::size_t at = 0;
  while (at < tokens.size()) {
    const Token& first = tokens[at];
    if (first.kind == TokenKind::kEnd) {
      ++at;
      continue;
    }
    std::string upper = UpperCase(first.text);
    if (first.kind != TokenKind::kWord || !AllDigits(first.text) || first.text.size() > 2) {
      if (upper == "COPY") FailDictionary(first.line, "COPY: the text it copies is not in this copybook");
      if (upper == "EJECT" || upper == "SKIP1" || upper == "SKIP2" || upper == "SKIP3" || upper == "TITLE") {
        SkipToEnd(tokens, at);
        continue;
      }
      FailDictionary(first.line, "'" + std::string(first.text) + "' where a level number belongs");
    }
    const int level = static_cast<int>(ReadCount(first.text, 99, first.line, "the level"));
    ++at;
    if (level == 66 || level == 88) {
      SkipToEnd(tokens, at);
      continue;
    }
    if (level < 1 || (level > 49 && level != 77)) FailDictionary(first.line, "level " + std::string(first.text) + " is not a level of a data item");
    Item item;
    item.level = level;
    item.line = first.line;
    if (at < tokens.size() && tokens[at].kind == TokenKind::kWord && !IsClauseWord(UpperCase(tokens[at].text))) {
      item.name = tokens[at].text;
      item.filler = SameWord(item.name, "FILLER");
      ++at;
    } else {
      item.name = "FILLER";
      item.filler = true;
    }
    // The clauses, up to the full stop.
    while (at < tokens.size() && tokens[at].kind != TokenKind::kEnd) {
      const Token& token = tokens[at];
      std::string word = UpperCase(token.text);
      ++at;
      auto next = [&]() -> const Token* { return at < tokens.size() && tokens[at].kind != TokenKind::kEnd ? &tokens[at] : nullptr; };
      auto skipWord = [&](const char* optional) {
        if (const Token* t = next(); t && SameWord(t->text, optional)) ++at;
      };
      if (token.kind == TokenKind::kLiteral) continue;  // the values of VALUE
      if (word == "PIC" || word == "PICTURE") {
        skipWord("IS");
        const Token* picture = next();
        if (!picture) FailDictionary(token.line, item.name + ": PICTURE without its string");
        item.picture = UpperCase(picture->text);
        ++at;
      } else if (word == "USAGE") {
        skipWord("IS");
        const Token* usage = next();
        if (!usage) FailDictionary(token.line, item.name + ": USAGE without its usage");
        item.usage = UpperCase(usage->text);
        item.usageWritten = usage->text;
        ++at;
      } else if (word == "DISPLAY" || IsBinaryUsage(word)) {
        item.usage = word;
        item.usageWritten = token.text;
      } else if (word == "SIGN" || word == "LEADING" || word == "TRAILING") {
        if (word == "SIGN") {
          skipWord("IS");
          const Token* place = next();
          if (!place) FailDictionary(token.line, item.name + ": SIGN without LEADING or TRAILING");
          word = UpperCase(place->text);
          ++at;
        }
        if (word != "LEADING" && word != "TRAILING") FailDictionary(token.line, item.name + ": SIGN without LEADING or TRAILING");
        item.signGiven = true;
        item.sign = word == "LEADING" ? SignPlace::kLeading : SignPlace::kTrailing;
        if (const Token* t = next(); t && SameWord(t->text, "SEPARATE")) {
          ++at;
          item.signSeparate = true;
          skipWord("CHARACTER");
        }
      } else if (word == "OCCURS") {
        const Token* count = next();
        if (!count || !AllDigits(count->text)) FailDictionary(token.line, item.name + ": OCCURS without its count");
        item.occurs = ReadCount(count->text, kMaxColumn, count->line, "OCCURS");
        item.occursGiven = true;
        ++at;
        if (const Token* t = next(); t && SameWord(t->text, "TO")) {
          ++at;
          const Token* most = next();
          if (!most || !AllDigits(most->text)) FailDictionary(token.line, item.name + ": OCCURS ... TO without its count");
          item.occurs = ReadCount(most->text, kMaxColumn, most->line, "OCCURS");
          ++at;
        }
        skipWord("TIMES");
        if (const Token* t = next(); t && SameWord(t->text, "DEPENDING")) {
          ++at;
          skipWord("ON");
          if (next()) ++at;
          item.occursDepending = true;
        }
        // ASCENDING / DESCENDING KEY IS names, INDEXED BY names.
        while (const Token* t = next()) {
          std::string key = UpperCase(t->text);
          if (key == "ASCENDING" || key == "DESCENDING" || key == "INDEXED" || key == "KEY" || key == "BY" ||
              key == "IS") {
            ++at;
            while (const Token* n = next()) {
              std::string name = UpperCase(n->text);
              if (IsClauseWord(name) || name == "ASCENDING" || name == "DESCENDING" || name == "INDEXED") break;
              ++at;
            }
          } else {
            break;
          }
        }
        if (item.occurs < 1) FailDictionary(token.line, item.name + ": OCCURS 0 TIMES");
      } else if (word == "REDEFINES") {
        const Token* redefined = next();
        if (!redefined) FailDictionary(token.line, item.name + ": REDEFINES without the item it redefines");
        item.redefines = redefined->text;
        ++at;
      } else if (word == "VALUE" || word == "VALUES") {
        skipWord("IS");
        skipWord("ARE");
        // A figurative constant, a number or a literal, possibly ALL or THRU.
        while (const Token* t = next()) {
          std::string value = UpperCase(t->text);
          if (t->kind == TokenKind::kWord && ((IsClauseWord(value) && value != "IS") || IsBinaryUsage(value))) break;
          ++at;
        }
      } else if (word == "JUSTIFIED" || word == "JUST") {
        skipWord("RIGHT");
      } else if (word == "BLANK") {
        skipWord("WHEN");
        if (next()) ++at;
      } else if (word == "SYNC" || word == "SYNCHRONIZED") {
        if (const Token* t = next(); t && (SameWord(t->text, "LEFT") || SameWord(t->text, "RIGHT"))) ++at;
      } else if (word == "GLOBAL" || word == "EXTERNAL" || word == "IS") {
      } else {
        FailDictionary(token.line, item.name + ": '" + std::string(token.text) + "' is not a clause of a data description");
      }
    }
    if (at < tokens.size()) ++at;  // the full stop

    // Place the item under the innermost open item of a lower level.
    const std::size_t index = book.items.size();
    if (level == 1 || level == 77) {
      open.clear();
      book.records.push_back(index);
      book.items.push_back(std::move(item));
      if (level == 1) open.push_back(index);
      continue;
    }
    while (!open.empty() && book.items[open.back()].level >= level) open.pop_back();
    if (open.empty()) {
      // Items before any 01 (or after a 77) form a record of no name.
      Item root;
      root.level = 0;
      root.line = first.line;
      book.records.push_back(book.items.size());
      open.push_back(book.items.size());
      book.items.push_back(std::move(root));
    }
    const std::size_t placed = book.items.size();
    book.items[open.back()].children.push_back(placed);
    book.items.push_back(std::move(item));
    open.push_back(placed);
    if (static_cast<long>(book.items.size()) > kMaxDictionaryFields) FailDictionary(first.line, "more than " + std::to_string(kMaxDictionaryFields) + " items");
  }
  return book;
}

// What a PICTURE string gives: its positions, and how Kolverta takes it.
struct Picture {
  long width = 0;
  FieldKind kind = FieldKind::kText;
  int decimals = 0;
  std::string remark;  // why the kind is not what a plain reading of the picture would give
};

// The symbols of a picture with their repeat counts expanded: 9(5)V99 is
// 99999V99; CR and DB are kept as the letters c and d.
std::string ExpandPicture(const std::string& picture, long line, const std::string& name) {
  const std::string which = name + ": the picture " + picture;
  std::string symbols;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (c == '(') FailDictionary(line, which + " repeats nothing");
    if ((c == 'C' && i + 1 < picture.size() && picture[i + 1] == 'R') ||
        (c == 'D' && i + 1 < picture.size() && picture[i + 1] == 'B')) {
      symbols += c == 'C' ? 'c' : 'd';
      ++i;
      continue;
    }
    long repeat = 1;
    if (i + 1 < picture.size() && picture[i + 1] == '(') {
      std::size_t close = picture.find(')', i + 2);
      if (close == std::string::npos || !AllDigits(std::string_view(picture).substr(i + 2, close - i - 2))) {
        FailDictionary(line, which + " has a repeat that is not a count");
      }
      repeat = ReadCount(std::string_view(picture).substr(i + 2, close - i - 2), kMaxColumn, line, "the repeat");
      i = close;
    }
    if (static_cast<long>(symbols.size()) + repeat > kMaxColumn) FailDictionary(line, name + ": the picture is longer than " + std::to_string(kMaxColumn) + " characters");
    symbols.append(static_cast<std::size_t>(repeat), c);
  }
  return symbols;
}

long CountOf(const std::string& symbols, const char* set) {
  return static_cast<long>(std::count_if(symbols.begin(), symbols.end(), [set](char c) { return std::string_view(set).find(c) != std::string_view::npos; }));
}

// The digits after the decimal point (V or a full stop).
int DecimalsOf(const std::string& symbols) {
  std::size_t point = symbols.find_first_of("V.");
  if (point == std::string::npos) return 0;
  return static_cast<int>(CountOf(symbols.substr(point + 1), "9Z*"));
}

// A numeric edited picture that Kolverta reads as a number: an optional run
// of + or - (a single one not followed by Z, whose blanks would stand
// between the sign and the digits), then Z and 9, at most one point, and
// nothing after the digits.
bool ReadsAsNumber(const std::string& symbols) {
  std::size_t at = 0;
  while (at < symbols.size() && (symbols[at] == '+' || symbols[at] == '-')) ++at;
  if (at > 0 && symbols.find_first_not_of(symbols[0]) < at) return false;  // +- mixed
  if (at == 1 && at < symbols.size() && symbols[at] == 'Z') return false;
  bool point = false;
  for (; at < symbols.size(); ++at) {
    char c = symbols[at];
    if (c == '.' || c == 'V') {
      if (point) return false;
      point = true;
    } else if (c != '9' && c != 'Z') {
      return false;
    }
  }
  return true;
}

Picture ReadPicture(const Item& item, SignPlace sign, bool signSeparate, long line) {
  const std::string written = "PIC " + item.picture;
  std::string symbols = ExpandPicture(item.picture, line, item.name);
  Picture picture;
  if (symbols.find_first_of("NG1U") != std::string::npos) {
    FailDictionary(line, item.name + " (" + written + ") holds national, double-byte or boolean characters, which are not plain text");
  }
  if (symbols.find_first_of("AX") != std::string::npos) {
    picture.kind = FieldKind::kText;
    picture.width = CountOf(symbols, "AX9B0/");
    return picture;
  }
  if (symbols.find_first_not_of("9SVP") == std::string::npos) {
    picture.width = CountOf(symbols, "9");
    picture.kind = FieldKind::kNumber;
    picture.decimals = DecimalsOf(symbols);
    const bool signed_ = symbols.find('S') != std::string::npos;
    if (symbols.find('P') != std::string::npos) {
      picture.remark = item.name + " (" + written + ") is scaled by P, which a layout cannot say: its values are read as written";
    }
    if (signed_ && signSeparate) {
      picture.width += 1;
      if (sign == SignPlace::kTrailing) {
        picture.kind = FieldKind::kText;
        picture.decimals = 0;
        picture.remark = item.name + " (" + written + ", SIGN TRAILING SEPARATE) has its sign after its digits, which Kolverta does not read as a number: kept as text";
      }
    } else if (signed_) {
      picture.remark = item.name + " (" + written + ") has its sign in its " + (sign == SignPlace::kLeading ? "first" : "last") +
                       " digit (an overpunch), which Kolverta does not read yet: negative values will become error cells";
    }
    if (picture.width == 0) FailDictionary(line, item.name + ": the picture " + item.picture + " has no digit");
    return picture;
  }
  // A numeric edited picture.
  picture.width = CountOf(symbols, "9Z*+-.,B0/$cdE") + CountOf(symbols, "cd");
  if (ReadsAsNumber(symbols)) {
    picture.kind = FieldKind::kNumber;
    picture.decimals = DecimalsOf(symbols);
  } else {
    picture.kind = FieldKind::kText;
    picture.remark = item.name + " (" + written + ") is an edited picture that Kolverta does not read as a number: kept as text";
  }
  if (picture.width == 0) FailDictionary(line, item.name + ": the picture " + item.picture + " takes no position");
  return picture;
}

// What an item inherits from the groups it is in.
struct Inherited {
  std::string usage;
  std::string usageWritten;
  SignPlace sign = SignPlace::kNone;
  bool signSeparate = false;
};

Inherited Inherit(const Item& item, const Inherited& inherited) {
  Inherited from = inherited;
  if (!item.usage.empty()) {
    from.usage = item.usage;
    from.usageWritten = item.usageWritten;
  }
  if (item.signGiven) {
    from.sign = item.sign;
    from.signSeparate = item.signSeparate;
  }
  return from;
}

// The size of each item, a group's the sum of its children but for those
// that redefine an earlier one; OCCURS multiplies. Sizes are held below a
// bound so that no count can overflow.
long Size(Copybook& book, std::size_t index, const Inherited& inherited) {
  Item& item = book.items[index];
  Inherited own = Inherit(item, inherited);
  long size = 0;
  if (item.children.empty()) {
    if (item.picture.empty()) {
      if (IsBinaryUsage(own.usage)) {
        size = 1;  // a binary item without a picture; refused when it is translated
      } else if (item.level == 0) {
        size = 0;
      } else {
        FailDictionary(item.line, item.name + " has neither a PICTURE nor items under it");
      }
    } else {
      size = ReadPicture(item, own.sign, own.signSeparate, item.line).width;
    }
  } else {
    if (!item.picture.empty()) FailDictionary(item.line, item.name + " is a group and has a PICTURE");
    for (std::size_t child : item.children) {
      long part = Size(book, child, own);
      if (book.items[child].redefines.empty()) size = std::min(size + part, kMaxColumn + 1);
    }
    if (size == 0 && item.level != 0) FailDictionary(item.line, item.name + " holds no item of its own (every item under it redefines another)");
  }
  size = std::min(size * item.occurs, kMaxColumn + 1);
  item.size = size;
  return size;
}

struct Expansion {
  Dictionary& dictionary;
  const Copybook& book;
  long column = 1;
  std::vector<bool> remarked;  // the items whose remark was made, once for all their occurrences
  long steps = 0;              // items visited, each occurrence counted
};

// Makes the remark for the item once, whatever its occurrences.
void RemarkOnce(Expansion& expansion, std::size_t index, const std::string& text) {
  if (expansion.remarked[index]) return;
  expansion.remarked[index] = true;
  AddRemark(expansion.dictionary, expansion.book.items[index].line, text);
}

void Expand(Expansion& expansion, std::size_t index, const std::string& subscripts, const Inherited& inherited) {
  const Item& item = expansion.book.items[index];
  Inherited own = Inherit(item, inherited);
  if (item.occursDepending) {
    RemarkOnce(expansion, index,
               item.name + " OCCURS DEPENDING ON a count: its most occurrences (" + std::to_string(item.occurs) + ") are translated");
  }
  for (long occurrence = 1; occurrence <= item.occurs; ++occurrence) {
    // Items that redefine others are passed over on every occurrence; a
    // hostile copybook could make that a very long walk.
    if (++expansion.steps > 10 * kMaxDictionaryFields) FailDictionary(item.line, "the copybook takes too many steps to expand");
    std::string own_subscripts = subscripts;
    if (item.occursGiven) own_subscripts += "(" + std::to_string(occurrence) + ")";
    if (!item.children.empty()) {
      for (std::size_t child : item.children) {
        const Item& part = expansion.book.items[child];
        if (++expansion.steps > 10 * kMaxDictionaryFields) FailDictionary(part.line, "the copybook takes too many steps to expand");
        if (!part.redefines.empty()) {
          RemarkOnce(expansion, child,
                     part.name + " REDEFINES " + part.redefines + ": left out, since a layout holds each column once (the first definition is kept)");
          continue;
        }
        Expand(expansion, child, own_subscripts, own);
      }
      continue;
    }
    if (IsBinaryUsage(own.usage)) {
      FailDictionary(item.line, item.name + " is " + UpperCase(own.usageWritten) + UsageMeaning(own.usage) +
                                    ": its bytes are not text, which Kolverta cannot read; only USAGE DISPLAY items are translated");
    }
    if (item.picture.empty()) continue;  // the empty root of an empty copybook
    Picture picture = ReadPicture(item, own.sign, own.signSeparate, item.line);
    if (!picture.remark.empty() && !item.filler) RemarkOnce(expansion, index, picture.remark);
    DictionaryField field;
    field.name = item.filler ? std::string("FILLER") : item.name + own_subscripts;
    field.filler = item.filler;
    field.start = expansion.column;
    field.width = picture.width;
    field.kind = picture.kind;
    field.decimals = picture.decimals;
    field.sourceLine = item.line;
    AddField(expansion.dictionary, std::move(field));
    expansion.column += picture.width;
  }
}

std::string RecordName(const Copybook& book, std::size_t record) {
  const Item& item = book.items[record];
  return item.level == 0 ? std::string("(the items before the first 01)") : item.name;
}

}  // namespace

Dictionary ReadCobolCopybook(std::string_view text, const std::string& recordName) {
  Copybook book = ReadEntries(Tokens(text));
  if (book.records.empty()) FailDictionary(CountLines(text), "no data description entry");
  std::size_t chosen = book.records.front();
  if (!recordName.empty()) {
    bool found = false;
    std::string names;
    for (std::size_t record : book.records) {
      if (!found && SameWord(book.items[record].name, recordName)) {
        chosen = record;
        found = true;
      }
      names += (names.empty() ? "" : ", ") + RecordName(book, record);
    }
    if (!found) FailDictionary(book.items[book.records.front()].line, "no record is named " + recordName + " (the records: " + names + ")");
  }
  Dictionary dictionary;
  for (std::size_t record : book.records) {
    if (record != chosen) {
      AddRemark(dictionary, book.items[record].line,
                "the record " + RecordName(book, record) + " is not translated (--record=" +
                    (book.items[record].level == 0 ? std::string("NAME") : book.items[record].name) + " translates it)");
    }
  }
  long size = Size(book, chosen, Inherited());
  if (size > kMaxColumn) {
    FailDictionary(book.items[chosen].line, "the record " + RecordName(book, chosen) + " is longer than " + std::to_string(kMaxColumn) + " characters");
  }
  Expansion expansion{dictionary, book, 1, std::vector<bool>(book.items.size(), false), 0};
  Expand(expansion, chosen, "", Inherited());
  if (dictionary.fields.empty()) FailDictionary(book.items[chosen].line, "the record " + RecordName(book, chosen) + " has no field");
  return dictionary;
}

bool LooksLikeCobolCopybook(std::string_view text) {
  // The words of the code, one line at a time, none kept: a level number
  // that begins an entry, and PIC or PICTURE anywhere.
  const bool free = IsFreeFormat(text);
  bool level = false;
  bool picture = false;
  bool entryStart = true;
  LineWalk walk{text};
  std::string_view whole;
  while (NextLine(walk, whole)) {
    std::string_view code;
    if (!CodeOfLine(whole, free, code)) continue;
    std::size_t at = 0;
    while (at < code.size()) {
      while (at < code.size() && IsSeparator(code[at])) ++at;
      std::size_t start = at;
      while (at < code.size() && !IsSeparator(code[at])) ++at;
      std::string_view word = code.substr(start, at - start);
      if (word.empty()) continue;
      const bool ends = word.back() == '.' && (at == code.size() || IsBlank(code[at]));
      if (ends) word.remove_suffix(1);
      if (entryStart && AllDigits(word) && word.size() <= 2) level = true;
      if (SameWord(word, "PIC") || SameWord(word, "PICTURE")) picture = true;
      if (level && picture) return true;
      entryStart = ends;
    }
  }
  return false;
}
