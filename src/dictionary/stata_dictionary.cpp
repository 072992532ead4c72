/*
 * Turns the text of a Stata dictionary into a Dictionary of fixed-column fields. FindOpening looks
 * for the opening brace and hands back the line walk as it stood before the brace's line;
 * ReadStataDictionary resumes there, cuts each line into tokens and gives them to the infile or
 * the infix reader. Both readers store their variables through AddStataField. One Position lives
 * through the whole body, so a move made on one line holds for the variables on later lines. Lines
 * have to be cut in order, because an open block comment carries over from one to the next. Input
 * that cannot be placed in fixed columns ends in FailDictionary.
 */
#include "dictionary/stata_dictionary.h"

#include "dictionary/source_text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// kSymbol is the fallback: a single character that starts none of the other kinds, such as a
// brace, a colon or a lone slash.
enum class TokenKind {
  kWord,
  kNumber,
  kQuoted,
  kFormat,  // %12s, %8.2f
  kSymbol,
};

struct Token {
  TokenKind kind = TokenKind::kSymbol;
  std::string text;  // a quoted text without its quotes
};

bool IsNameCharacter(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}

// The tokens of one line, its comments (// to the end, and the parts of
// /* */ comments, which may span lines) left out, at most `limit` of them.
// `inComment` carries a /* comment over to the next line.
std::vector<Token> LineTokens(std::string_view line, bool& inComment, long lineNumber, std::size_t limit = kMaxWords) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  if (!inComment) {
    // A star opens a comment only as the first thing on a line that does not start inside a block
    // comment; elsewhere it becomes a symbol.
    std::string_view code = Trim(line);
    if (!code.empty() && code[0] == '*') return tokens;
  }
  while (at < line.size() && tokens.size() < limit) {
    if (inComment) {
      std::size_t close = line.find("*/", at);
      // inComment stays true here, so the next line goes on looking for the end of the comment.
      if (close == std::string_view::npos) return tokens;
      inComment = false;
      at = close + 2;
      continue;
    }
    char c = line[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (c == '/' && at + 1 < line.size() && line[at + 1] == '/') break;
    if (c == '/' && at + 1 < line.size() && line[at + 1] == '*') {
      inComment = true;
      at += 2;
      continue;
    }
    Token token;
    std::size_t start = at;
    if (c == '"' || (c == '`' && at + 1 < line.size() && line[at + 1] == '"')) {
      // "text", or the compound `"text"' that may hold quotes.
      const bool compound = c == '`';
      token.kind = TokenKind::kQuoted;
      at += compound ? 2 : 1;
      // A compound quote ends at the first `"'`, so plain quotes inside it are kept: `"a "b" c"'`
      // gives the text a "b" c.
      std::size_t close = compound ? line.find("\"'", at) : line.find('"', at);
      if (close == std::string_view::npos) FailDictionary(lineNumber, "a quoted label that does not end on its line");
      token.text = line.substr(at, close - at);
      at = close + (compound ? 2 : 1);
    } else if (c == '%') {
      // Width, dot, decimals and letter stay in one token, minus sign included, so `%-8.2f`
      // arrives whole at ReadInputFormat.
      token.kind = TokenKind::kFormat;
      ++at;
      while (at < line.size() && (IsNameCharacter(line[at]) || line[at] == '.' || line[at] == '-')) ++at;
      token.text = line.substr(start, at - start);
    } else if (IsLetter(c) || c == '_') {
      token.kind = TokenKind::kWord;
      while (at < line.size() && IsNameCharacter(line[at])) ++at;
      token.text = line.substr(start, at - start);
    } else if (IsDigit(c)) {
      // Digits only, without sign or decimal point: the infix range `1-4` becomes the three tokens
      // 1, - and 4, which ReadInfixLine expects.
      token.kind = TokenKind::kNumber;
      while (at < line.size() && IsDigit(line[at])) ++at;
      token.text = line.substr(start, at - start);
    } else {
      token.text = std::string(1, c);
      ++at;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsSymbol(const Token& token, char symbol) {
  return token.kind == TokenKind::kSymbol && token.text[0] == symbol;
}

bool IsWord(const Token& token, std::string_view word) {
  return token.kind == TokenKind::kWord && SameWord(token.text, word);
}

// The dictionary's opening: `[infile|infix] dictionary [using file] {`.
struct Opening {
  bool found = false;
  // Stays false for a bare `dictionary {`, which is therefore read as an infile dictionary.
  bool infix = false;
  LineWalk body;              // the walk just before the line where the body begins
  std::size_t bodyToken = 0;  // the index of the first token of the body on that line
};

Opening FindOpening(std::string_view text) {
  Opening opening;
  bool inComment = false;
  // What has been read of the opening: 0 nothing, 1 infile or infix, 2 the
  // word dictionary, 3 using (whatever names the file then follows).
  int stage = 0;
  LineWalk walk{text};
  // Trails the walk by one line, so that the line holding the brace can be read again for what
  // follows the brace.
  LineWalk before = walk;
  std::string_view line;
  while (NextLine(walk, line)) {
    // The opening is a few words; a line of many more is no opening, and
    // is not cut into all its words to find that out.
    std::vector<Token> tokens = LineTokens(line, inComment, walk.number, 64);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const Token& token = tokens[t];
      // Tested before the stages, so the brace also ends the file name after using. In `infile
      // dictionary {` the brace is token 2 and the body starts at token 3.
      if (stage >= 2 && IsSymbol(token, '{')) {
        opening.found = true;
        opening.body = before;
        opening.bodyToken = t + 1;
        return opening;
      }
      if (stage == 0 && (IsWord(token, "infile") || IsWord(token, "infix"))) {
        opening.infix = IsWord(token, "infix");
        stage = 1;
      } else if (stage <= 1 && IsWord(token, "dictionary")) {
        stage = 2;
      } else if (stage == 2 && IsWord(token, "using")) {
        stage = 3;
      } else if (stage != 3) {
        // Any other token before the brace means that the text is no dictionary; only after using
        // is everything passed over.
        return Opening();
      }
    }
    before = walk;
  }
  return Opening();
}

// The number in `(n)` after a directive, from `at`; `at` moves past it.
// nullopt-like: -1 when the directive has no parenthesised number.
long DirectiveNumber(const std::vector<Token>& tokens, std::size_t& at, long line) {
  // All three tokens must match, or `at` stays where it is. In `_skip(-1)` the minus breaks the
  // match, and ReadInfileLine then refuses the leftover parenthesis as a variable's name.
  if (at + 2 < tokens.size() && IsSymbol(tokens[at], '(') && tokens[at + 1].kind == TokenKind::kNumber &&
      IsSymbol(tokens[at + 2], ')')) {
    long value = ReadCount(tokens[at + 1].text, kMaxColumn, line, "the number");
    at += 3;
    return value;
  }
  return -1;
}

// Where the next variable goes, counted from 1. `line` and `column` move as the body is read,
// though infix variables bring their own columns; `lines` is the declared length of a case, and
// `lastLine` is the highest line that holds a field, which does not fall when `line` goes back.
struct Position {
  long line = 1;
  long column = 1;
  long lastLine = 1;
  long lines = 1;
};

// The comparison is exact in case. `str` and `str12` are types, while `string` is not, since its
// tail is not all digits, and so can be a variable's name.
bool IsStorageType(const Token& token) {
  if (token.kind != TokenKind::kWord) return false;
  static constexpr const char* kTypes[] = {"byte", "int", "long", "float", "double", "strL", "str"};
  for (const char* type : kTypes) {
    if (token.text == type) return true;
  }
  return token.text.size() > 3 && token.text.compare(0, 3, "str") == 0 && AllDigits(std::string_view(token.text).substr(3));
}

// An input format %[-]w[.d]{f|g|e|s|S}[c]: its width, decimals and whether it
// reads text.
struct InputFormat {
  long width = 0;
  int decimals = 0;
  bool text = false;
};

// Expects the leading % that LineTokens keeps. `%8.2f` is taken apart as width 8, then decimals 2,
// then the letter f; `%8.f` fails because a dot needs digits after it.
InputFormat ReadInputFormat(const std::string& written, long line) {
  std::string_view rest = std::string_view(written).substr(1);
  if (!rest.empty() && rest[0] == '-') rest.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
  InputFormat format;
  if (digits == 0) FailDictionary(line, "the format " + written + " gives no width: fields apart by blanks have no fixed place");
  format.width = ReadCount(rest.substr(0, digits), kMaxColumn, line, "the width");
  rest.remove_prefix(digits);
  if (!rest.empty() && rest[0] == '.') {
    std::size_t end = 1;
    while (end < rest.size() && IsDigit(rest[end])) ++end;
    if (end == 1) FailDictionary(line, "the format " + written + " is not one");
    format.decimals = static_cast<int>(ReadCount(rest.substr(1, end - 1), kMaxColumn, line, "the decimals"));
    rest.remove_prefix(end);
  }
  if (rest == "s" || rest == "S") {
    format.text = true;
  } else if (rest != "f" && rest != "g" && rest != "e" && rest != "fc" && rest != "gc") {
    FailDictionary(line, "the format " + written + " is not an input format");
  }
  return format;
}

// `line` is the line of the dictionary, kept for messages, while position.line is the line of the
// case that holds the field. Decimals are dropped for text, so a format such as `%5.2s` leaves
// none behind.
void AddStataField(Dictionary& dictionary, Position& position, std::string name, long start, long width, bool text,
                   int decimals, std::string description, long line) {
  DictionaryField field;
  field.name = std::move(name);
  field.description = std::move(description);
  field.line = position.line;
  field.start = start;
  field.width = width;
  field.kind = text ? FieldKind::kText : FieldKind::kNumber;
  field.decimals = text ? 0 : decimals;
  field.sourceLine = line;
  position.lastLine = std::max(position.lastLine, position.line);
  AddField(dictionary, std::move(field));
}

// One line of an infile dictionary: directives, then at most one variable,
// `[type] name [:label] [%format] ["description"]`.
void ReadInfileLine(const std::vector<Token>& tokens, std::size_t at, Dictionary& dictionary, Position& position, long line) {
  while (at < tokens.size() && tokens[at].kind == TokenKind::kWord && tokens[at].text[0] == '_') {
    const std::string directive = tokens[at].text;
    ++at;
    long number = DirectiveNumber(tokens, at, line);
    if (directive == "_column") {
      // One test covers both a missing number, which comes back as -1, and a written 0.
      if (number < 1) FailDictionary(line, "_column without its column");
      position.column = number;
    } else if (directive == "_skip") {
      // A bare `_skip` moves one column, but `_skip(0)` moves none, which is why a missing number
      // is -1 and not 0. From column 5, `_skip(3)` leads to column 8.
      position.column += number < 0 ? 1 : number;
    } else if (directive == "_line") {
      if (number < 1) FailDictionary(line, "_line without its line");
      position.line = number;
      position.column = 1;
    } else if (directive == "_newline") {
      position.line += number < 0 ? 1 : number;
      position.column = 1;
    } else if (directive == "_lines") {
      if (number < 1) FailDictionary(line, "_lines without its number");
      // Sets only the length of the case; unlike `_line`, it leaves the current line and column
      // alone.
      position.lines = number;
    } else if (directive == "_lrecl") {
      if (number < 1) FailDictionary(line, "_lrecl without its length");
      dictionary.recordLength = number;
      dictionary.recordLengthLine = line;
    } else if (directive == "_firstlineoffile" || directive == "_first") {
      if (number > 1) {
        AddRemark(dictionary, line, directive + "(" + std::to_string(number) + "): the lines before it are not records; remove them before the conversion");
      }
    } else {
      FailDictionary(line, directive + " is not a directive of a dictionary");
    }
    // Checked after every directive, so that repeated `_skip` or `_newline` cannot add up past the
    // bound.
    if (position.column > kMaxColumn || position.line > kMaxColumn) FailDictionary(line, "a place beyond the bounds of a record");
  }
  // A line of directives alone is valid; its moves apply to the variable on a later line.
  if (at == tokens.size()) return;
  std::string type;
  // A type word counts as a type only when another word follows; in `int %8f` the variable itself
  // is named int.
  if (IsStorageType(tokens[at]) && at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::kWord) {
    type = tokens[at++].text;
  }
  if (type == "strL") FailDictionary(line, "strL variables have no fixed width");
  if (tokens[at].kind != TokenKind::kWord) FailDictionary(line, "'" + tokens[at].text + "' where a variable's name belongs");
  std::string name = tokens[at++].text;
  // The name of a value label after the colon is passed over, not stored.
  if (at + 1 < tokens.size() && IsSymbol(tokens[at], ':') && tokens[at + 1].kind == TokenKind::kWord) at += 2;
  long width = 0;
  int decimals = 0;
  // An empty type compares unequal and so is not text; strL was refused above and cannot reach
  // this test.
  bool text = type.compare(0, 3, "str") == 0;
  // A written format decides the width even against the type: `str20 name %10s` is 10 wide. The
  // type still makes the field text whatever the format's letter. Without a format, `str12` gives
  // 12, and a bare `str` fails for want of a width.
  if (at < tokens.size() && tokens[at].kind == TokenKind::kFormat) {
    InputFormat format = ReadInputFormat(tokens[at++].text, line);
    width = format.width;
    decimals = format.decimals;
    text = text || format.text;
  } else if (text && type.size() > 3) {
    width = ReadCount(std::string_view(type).substr(3), kMaxColumn, line, "the width");
  } else {
    FailDictionary(line, name + " has no input format: fields apart by blanks have no fixed place");
  }
  std::string description;
  if (at < tokens.size() && tokens[at].kind == TokenKind::kQuoted) description = tokens[at++].text;
  // Only one variable fits on a line, so anything left over is refused.
  if (at != tokens.size()) FailDictionary(line, "'" + tokens[at].text + "' after the variable " + name);
  AddStataField(dictionary, position, name, position.column, width, text, decimals, description, line);
  // The next variable follows directly unless a directive moves it: `_column(5) age %3f` fills
  // columns 5 to 7 and leaves column 8. A new dictionary line does not reset the column.
  position.column += width;
}

// One line of an infix dictionary: `n lines`, `n:` (the line of the case
// that the definitions after it are on), and `[type] name start[-end]`.
void ReadInfixLine(const std::vector<Token>& tokens, std::size_t at, Dictionary& dictionary, Position& position, long line) {
  while (at < tokens.size()) {
    const Token& token = tokens[at];
    // A number is valid here only before `lines`, `line` or a colon; any other falls through and
    // is refused where a name belongs.
    if (token.kind == TokenKind::kNumber && at + 1 < tokens.size() &&
        (IsWord(tokens[at + 1], "lines") || IsWord(tokens[at + 1], "line"))) {
      position.lines = ReadCount(token.text, kMaxColumn, line, "the lines");
      at += 2;
      continue;
    }
    if (token.kind == TokenKind::kNumber && at + 1 < tokens.size() && IsSymbol(tokens[at + 1], ':')) {
      position.line = ReadCount(token.text, kMaxColumn, line, "the line");
      if (position.line < 1) FailDictionary(line, "line 0 of a case");
      at += 2;
      continue;
    }
    if (IsSymbol(token, '/')) {
      // A slash moves on to the next line of the case, and that line stays current on the
      // dictionary lines that follow.
      ++position.line;
      ++at;
      continue;
    }
    std::string type;
    if (IsStorageType(token) && at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::kWord) type = tokens[at++].text;
    if (at == tokens.size() || tokens[at].kind != TokenKind::kWord) FailDictionary(line, "'" + tokens[at < tokens.size() ? at : at - 1].text + "' where a variable's name belongs");
    std::string name = tokens[at++].text;
    if (at == tokens.size() || tokens[at].kind != TokenKind::kNumber) FailDictionary(line, name + " has no columns");
    long start = ReadCount(tokens[at++].text, kMaxColumn, line, "the column");
    // A single column is a range of one: `sex 7` has width 1, while `age 1-3` has 3 - 1 + 1 = 3.
    long end = start;
    if (at + 1 < tokens.size() && IsSymbol(tokens[at], '-') && tokens[at + 1].kind == TokenKind::kNumber) {
      end = ReadCount(tokens[at + 1].text, kMaxColumn, line, "the column");
      at += 2;
    }
    if (start < 1 || end < start) FailDictionary(line, "the columns of " + name + " are not a range");
    std::string description;
    if (at < tokens.size() && tokens[at].kind == TokenKind::kQuoted) description = tokens[at++].text;
    // The columns give the width, so a bare `str` is enough here, and digits after it do not
    // affect the field.
    AddStataField(dictionary, position, name, start, end - start + 1, type.compare(0, 3, "str") == 0, 0, description, line);
  }
}

}  // namespace

Dictionary ReadStataDictionary(std::string_view text) {
  Opening opening = FindOpening(text);
  if (!opening.found) FailDictionary(1, "no `dictionary {` opens the text");
  Dictionary dictionary;
  dictionary.givesDescriptions = !opening.infix;
  Position position;
  bool inComment = false;
  bool closed = false;
  LineWalk walk = opening.body;
  // The saved walk stands before the line with the brace, so that line is the next one read; only
  // there are the tokens of the opening skipped.
  const long bodyLine = walk.number + 1;
  std::string_view lineText;
  while (!closed && NextLine(walk, lineText)) {
    const long line = walk.number;
    std::vector<Token> tokens = LineTokens(lineText, inComment, line);
    std::size_t at = line == bodyLine ? opening.bodyToken : 0;
    // The closing brace ends the dictionary; data may follow it.
    for (std::size_t t = at; t < tokens.size(); ++t) {
      if (IsSymbol(tokens[t], '}')) {
        // Variables written before the brace on its line are still read. A brace inside a quoted
        // label is part of a quoted token and closes nothing.
        tokens.resize(t);
        closed = true;
        break;
      }
    }
    if (at >= tokens.size()) continue;
    if (opening.infix) {
      ReadInfixLine(tokens, at, dictionary, position, line);
    } else {
      ReadInfileLine(tokens, at, dictionary, position, line);
    }
  }
  if (!closed) FailDictionary(walk.number, "the dictionary is not closed with }");
  if (dictionary.fields.empty()) FailDictionary(bodyLine, "the dictionary defines no variable");
  dictionary.linesPerCase = std::max(position.lines, position.lastLine);
  return dictionary;
}

bool LooksLikeStataDictionary(std::string_view text) {
  try {
    // Only the opening is examined, so true does not promise that the body can be read. Other text
    // may hold a quote left open on its line, which makes LineTokens fail; that counts as a no.
    return FindOpening(text).found;
  } catch (const DictionaryFault&) {
    return false;
  }
}
