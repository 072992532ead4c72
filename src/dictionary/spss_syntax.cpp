#include "dictionary/spss_syntax.h"

#include "dictionary/reading.h"
#include "dictionary/source_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// One command, its comments taken out and its terminating full stop
// dropped; line ends stay in the text, so that every character knows its
// line.
struct Command {
  std::string text;
  long firstLine = 1;
  std::vector<std::uint32_t> lineEnds;  // a dictionary is far shorter than 4 GiB
  bool comment = false;

  long LineAt(std::size_t offset) const {
    return firstLine + static_cast<long>(std::lower_bound(lineEnds.begin(), lineEnds.end(), offset) - lineEnds.begin());
  }
};

// The line without its /* comment (which ends at */ or at the end of the
// line), quotes respected; `endsCommand` tells whether its last character
// outside quotes and comments is a full stop, which is then dropped.
std::string CodeOfLine(std::string_view line, bool& endsCommand) {
  std::string code;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      code += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      code += c;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      std::size_t close = line.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      code += ' ';
      i = close + 1;
    } else {
      code += c;
    }
  }
  std::size_t last = code.find_last_not_of(" \t\r\f\v");
  endsCommand = !quote && last != std::string::npos && code[last] == '.';
  if (endsCommand) code.erase(last);
  return code;
}

bool StartsComment(std::string_view line) {
  std::string_view code = Trim(line);
  if (!code.empty() && code[0] == '*') return true;
  std::size_t end = 0;
  while (end < code.size() && IsLetter(code[end])) ++end;
  return end > 0 && AbbreviatesWord(code.substr(0, end), "COMMENT") && end >= 4;
}

// The text begins with the two words, either cut to three letters or more.
bool BeginsWith(std::string_view text, std::string_view first, std::string_view second) {
  std::string_view rest = Trim(text);
  std::size_t end = 0;
  while (end < rest.size() && IsLetter(rest[end])) ++end;
  if (!AbbreviatesWord(rest.substr(0, end), first)) return false;
  rest = Trim(rest.substr(end));
  end = 0;
  while (end < rest.size() && IsLetter(rest[end])) ++end;
  return AbbreviatesWord(rest.substr(0, end), second);
}

// Hands each command of the text in turn to `visit`, until it returns false:
// a command ends at a line whose last character is a full stop, or at a
// blank line; a command that begins with * or COMMENT is a comment. A DATA
// LIST goes on over blank lines to its full stop, so that a blank line among
// its definitions loses none of them. One command is held at a time, so that
// the memory taken does not grow with their count.
template <typename Visit>
void ForEachCommand(std::string_view text, Visit visit) {
  LineWalk walk{text};
  std::string_view line;
  Command current;
  bool open = false;
  while (NextLine(walk, line)) {
    if (Trim(line).empty()) {
      if (open && !current.comment && BeginsWith(current.text, "DATA", "LIST")) {
        current.lineEnds.push_back(static_cast<std::uint32_t>(current.text.size()));
        current.text += '\n';
        continue;
      }
      if (open && !visit(current)) return;
      open = false;
      continue;
    }
    if (!open) {
      current = Command();
      current.firstLine = walk.number;
      current.comment = StartsComment(line);
      open = true;
    } else if (!current.comment) {
      current.lineEnds.push_back(static_cast<std::uint32_t>(current.text.size()));
      current.text += '\n';
    }
    bool ends = false;
    if (current.comment) {
      std::string_view code = Trim(line);
      ends = !code.empty() && code.back() == '.';
    } else {
      current.text += CodeOfLine(line, ends);
    }
    if (ends) {
      open = false;
      if (!visit(current)) return;
    }
  }
  if (open) visit(current);
}

bool IsNameStart(char c) {
  return IsLetter(c) || c == '@' || c == '#' || c == '$';
}

bool IsNameCharacter(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '@' || c == '#' || c == '$';
}

enum class TokenKind {
  kWord,
  kNumber,
  kQuoted,
  kSymbol,
};

struct Token {
  TokenKind kind = TokenKind::kSymbol;
  std::string text;  // a quoted text without its quotes
  long line = 0;
};

// The tokens of a command: names (which may hold full stops), numbers,
// quoted texts and single symbols.
std::vector<Token> Tokens(const Command& command) {
  std::vector<Token> tokens;
  const std::string& text = command.text;
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (IsBlank(c) || c == '\n') {
      ++at;
      continue;
    }
    if (tokens.size() > kMaxWords) FailDictionary(command.LineAt(at), "more words in one command than any syntax holds");
    Token token;
    token.line = command.LineAt(at);
    std::size_t start = at;
    if (c == '\'' || c == '"') {
      token.kind = TokenKind::kQuoted;
      ++at;
      while (at < text.size()) {
        if (text[at] == c) {
          if (at + 1 < text.size() && text[at + 1] == c) {
            token.text += c;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        if (text[at] == '\n') break;
        token.text += text[at++];
      }
    } else if (IsNameStart(c)) {
      token.kind = TokenKind::kWord;
      while (at < text.size() && IsNameCharacter(text[at])) ++at;
      // A name does not end in a full stop.
      while (at > start + 1 && text[at - 1] == '.') --at;
      token.text = text.substr(start, at - start);
    } else if (IsDigit(c)) {
      token.kind = TokenKind::kNumber;
      while (at < text.size() && IsDigit(text[at])) ++at;
      token.text = text.substr(start, at - start);
    } else {
      token.kind = TokenKind::kSymbol;
      token.text = std::string(1, c);
      ++at;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsWord(const Token& token, std::string_view word) {
  return token.kind == TokenKind::kWord && AbbreviatesWord(token.text, word);
}

bool IsSymbol(const Token& token, char symbol) {
  return token.kind == TokenKind::kSymbol && token.text[0] == symbol;
}

struct FormatName {
  const char* name;
  Reading reading;
};

// clang-format off
constexpr FormatName kFormats[] = {
    {"A",        Reading::kText},
    {"AHEX",     Reading::kText},
    {"F",        Reading::kNumber},
    {"N",        Reading::kNumber},
    {"E",        Reading::kNumber},
    {"Z",        Reading::kOverpunch},
    {"COMMA",    Reading::kTextForm},
    {"DOT",      Reading::kTextForm},
    {"DOLLAR",   Reading::kTextForm},
    {"PCT",      Reading::kTextForm},
    {"CCA",      Reading::kTextForm},
    {"CCB",      Reading::kTextForm},
    {"CCC",      Reading::kTextForm},
    {"CCD",      Reading::kTextForm},
    {"CCE",      Reading::kTextForm},
    {"PIBHEX",   Reading::kTextForm},
    {"RBHEX",    Reading::kTextForm},
    {"DATE",     Reading::kDate},
    {"ADATE",    Reading::kDate},
    {"EDATE",    Reading::kDate},
    {"JDATE",    Reading::kDate},
    {"SDATE",    Reading::kDate},
    {"QYR",      Reading::kDate},
    {"MOYR",     Reading::kDate},
    {"WKYR",     Reading::kDate},
    {"DATETIME", Reading::kDate},
    {"YMDHMS",   Reading::kDate},
    {"TIME",     Reading::kDate},
    {"DTIME",    Reading::kDate},
    {"MTIME",    Reading::kDate},
    {"WKDAY",    Reading::kDate},
    {"MONTH",    Reading::kDate},
    {"PIB",      Reading::kBinary},
    {"IB",       Reading::kBinary},
    {"P",        Reading::kBinary},
    {"PK",       Reading::kBinary},
    {"RB",       Reading::kBinary},
};
// clang-format on

Reading ReadingOf(const std::string& name) {
  for (const FormatName& format : kFormats) {
    if (name == format.name) return format.reading;
  }
  return Reading::kUnknown;
}

struct ListState {
  Dictionary& dictionary;
  long record = 0;  // the line of the case the definitions are on; 0 before the first /
  long lastRecord = 1;
  long column = 1;  // where a FORTRAN-like format goes on
};

// One field of a format (`A`, `F` with decimals) given to one name.
void AddSpssField(ListState& state, const std::string& name, long start, long width, const std::string& format,
                  int decimals, long sourceLine) {
  DictionaryField field;
  field.name = name;
  field.line = state.record < 1 ? 1 : state.record;
  field.start = start;
  field.width = width;
  field.sourceLine = sourceLine;
  field.kind = FieldKind::kNumber;
  field.decimals = decimals;
  ApplyReading(state.dictionary, field, ReadingOf(format), format);
  if (field.line > state.lastRecord) state.lastRecord = field.line;
  AddField(state.dictionary, std::move(field));
}

// The letters and the numbers of a format word such as F8.2, A12, 3F5.2
// (the repeat is read before it), ADATE10.
struct FormatWord {
  std::string name;
  long width = 0;  // 0 when not given
  int decimals = 0;
};

FormatWord ReadFormatWord(std::string_view word, long line) {
  FormatWord format;
  std::size_t at = 0;
  while (at < word.size() && IsLetter(word[at])) ++at;
  format.name = UpperCase(word.substr(0, at));
  std::string_view rest = word.substr(at);
  std::size_t point = rest.find('.');
  std::string_view width = rest.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  if ((!width.empty() && !AllDigits(width)) || (!decimals.empty() && !AllDigits(decimals)) || format.name.empty()) {
    FailDictionary(line, "the format " + std::string(word) + " is not one");
  }
  if (!width.empty()) format.width = ReadCount(width, kMaxColumn, line, "the width");
  if (!decimals.empty()) format.decimals = static_cast<int>(ReadCount(decimals, kMaxColumn, line, "the decimals"));
  return format;
}

// The tokens between a ( and its ), from `at` (just after the opening one);
// `at` moves past the closing one.
std::vector<Token> Parenthesised(const std::vector<Token>& tokens, std::size_t& at, long line) {
  std::vector<Token> inside;
  while (at < tokens.size() && !IsSymbol(tokens[at], ')')) {
    if (IsSymbol(tokens[at], '(')) FailDictionary(tokens[at].line, "nested format lists are not translated");
    inside.push_back(tokens[at++]);
  }
  if (at == tokens.size()) FailDictionary(line, "a format in parentheses that is not closed");
  ++at;
  return inside;
}

// A FORTRAN-like list: `(3F5.2, 2X, A8, T20 F2)` for the names in order,
// from the column where the previous field ended.
void ReadFormatList(ListState& state, const std::vector<std::string>& names, const std::vector<Token>& inside,
                    long line) {
  struct Item {
    long repeat;
    FormatWord format;
  };
  std::vector<Item> items;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const Token& token = inside[i];
    if (IsSymbol(token, ',')) continue;
    long repeat = 1;
    std::string word = token.text;
    if (token.kind == TokenKind::kNumber) {
      repeat = ReadCount(token.text, kMaxColumn, token.line, "the repeat");
      if (i + 1 == inside.size() || inside[i + 1].kind != TokenKind::kWord) {
        FailDictionary(token.line, "a repeat without its format");
      }
      word = inside[++i].text;
    } else if (token.kind != TokenKind::kWord) {
      FailDictionary(token.line, "a format list holds '" + token.text + "'");
    }
    // F5.2 may have been cut at its full stop when the decimals follow as a number.
    if (i + 2 < inside.size() && IsSymbol(inside[i + 1], '.') && inside[i + 2].kind == TokenKind::kNumber) {
      word += "." + inside[i + 2].text;
      i += 2;
    }
    items.push_back(Item{repeat, ReadFormatWord(word, token.line)});
  }
  std::size_t name = 0;
  for (const Item& item : items) {
    const FormatWord& format = item.format;
    if (format.name == "X") {
      // nX skips n columns: the count is written where a repeat would be.
      state.column += item.repeat * (format.width == 0 ? 1 : format.width);
      continue;
    }
    if (format.name == "T") {
      if (format.width < 1) FailDictionary(line, "T without a column");
      state.column = format.width;
      continue;
    }
    if (format.width < 1) FailDictionary(line, "the format " + format.name + " gives no width");
    for (long r = 0; r < item.repeat; ++r) {
      if (name == names.size()) FailDictionary(line, "the format list has more formats than names");
      AddSpssField(state, names[name++], state.column, format.width, format.name, format.decimals, line);
      state.column += format.width;
      if (state.column > kMaxColumn) FailDictionary(line, "a field beyond column " + std::to_string(kMaxColumn));
    }
  }
  if (name != names.size()) FailDictionary(line, "the format list has fewer formats than names");
}

// The variable definitions of DATA LIST from `at`: record groups (/ and an
// optional record number), name lists (with TO), and for each list its
// columns and format, or a FORTRAN-like format list.
void ReadDefinitions(const std::vector<Token>& tokens, std::size_t at, ListState& state) {
  while (at < tokens.size()) {
    const Token& token = tokens[at];
    if (IsSymbol(token, '/')) {
      ++at;
      if (at < tokens.size() && tokens[at].kind == TokenKind::kNumber) {
        state.record = ReadCount(tokens[at].text, kMaxColumn, tokens[at].line, "the record");
        if (state.record < 1) FailDictionary(tokens[at].line, "record 0");
        ++at;
      } else {
        ++state.record;
      }
      state.column = 1;
      continue;
    }
    if (token.kind != TokenKind::kWord) FailDictionary(token.line, "DATA LIST holds '" + token.text + "' where a name belongs");
    const long line = token.line;
    std::vector<std::string> names;
    while (at < tokens.size() && tokens[at].kind == TokenKind::kWord) {
      if (at + 2 < tokens.size() && IsWord(tokens[at + 1], "TO") && tokens[at + 1].text.size() == 2 &&
          tokens[at + 2].kind == TokenKind::kWord) {
        for (std::string& name : ExpandNumberedRange(tokens[at].text, tokens[at + 2].text, line)) {
          names.push_back(std::move(name));
        }
        at += 3;
      } else {
        names.push_back(tokens[at++].text);
      }
      if (static_cast<long>(names.size()) > kMaxDictionaryFields) FailDictionary(line, "too many names");
    }
    if (at == tokens.size()) FailDictionary(line, names.back() + " has no columns");
    if (IsSymbol(tokens[at], '(')) {
      ++at;
      std::vector<Token> inside = Parenthesised(tokens, at, line);
      ReadFormatList(state, names, inside, line);
      continue;
    }
    if (tokens[at].kind != TokenKind::kNumber) FailDictionary(tokens[at].line, names.back() + " has no columns");
    long start = ReadCount(tokens[at].text, kMaxColumn, tokens[at].line, "the column");
    ++at;
    long end = start;
    if (at < tokens.size() && IsSymbol(tokens[at], '-')) {
      ++at;
      if (at == tokens.size() || tokens[at].kind != TokenKind::kNumber) FailDictionary(line, "the columns of " + names.back() + " do not end");
      end = ReadCount(tokens[at].text, kMaxColumn, tokens[at].line, "the column");
      ++at;
    }
    if (start < 1) FailDictionary(line, "the columns of " + names.back() + " start at 0");
    if (end < start) FailDictionary(line, "the columns of " + names.back() + " end before they start");
    std::string format = "F";
    int decimals = 0;
    if (at < tokens.size() && IsSymbol(tokens[at], '(')) {
      ++at;
      std::vector<Token> inside = Parenthesised(tokens, at, line);
      // (A), (3), (F,2), (F 2), (COMMA,2), (ADATE)
      std::size_t i = 0;
      if (i < inside.size() && inside[i].kind == TokenKind::kWord) format = UpperCase(inside[i++].text);
      if (i < inside.size() && IsSymbol(inside[i], ',')) ++i;
      if (i < inside.size() && inside[i].kind == TokenKind::kNumber) {
        decimals = static_cast<int>(ReadCount(inside[i].text, kMaxColumn, inside[i].line, "the decimals"));
        ++i;
      }
      if (i != inside.size() || inside.empty()) FailDictionary(line, "the format of " + names.back() + " is not one");
    }
    const long width = end - start + 1;
    const long count = static_cast<long>(names.size());
    if (width % count != 0) {
      FailDictionary(line, "columns " + std::to_string(start) + "-" + std::to_string(end) + " do not divide into " +
                               std::to_string(count) + " fields of one width");
    }
    for (long i = 0; i < count; ++i) {
      AddSpssField(state, names[static_cast<std::size_t>(i)], start + i * (width / count), width / count, format, decimals, line);
    }
    state.column = end + 1;
  }
}

struct Handle {
  long recordLength = 0;
  long line = 0;
};

// FILE HANDLE name /NAME='...' /LRECL=n ...
void ReadFileHandle(const std::vector<Token>& tokens, std::map<std::string, Handle>& handles) {
  if (tokens.size() < 3 || tokens[2].kind != TokenKind::kWord) return;
  Handle handle;
  for (std::size_t i = 3; i + 2 < tokens.size(); ++i) {
    if (IsWord(tokens[i], "LRECL") && IsSymbol(tokens[i + 1], '=') && tokens[i + 2].kind == TokenKind::kNumber) {
      handle.recordLength = ReadCount(tokens[i + 2].text, kMaxColumn, tokens[i + 2].line, "LRECL");
      handle.line = tokens[i + 2].line;
    }
  }
  handles[UpperCase(tokens[2].text)] = handle;
}

void ReadDataList(const std::vector<Token>& tokens, Dictionary& dictionary, const std::map<std::string, Handle>& handles) {
  std::size_t at = 2;
  long records = 0;
  // The options come before the definitions; a word followed by a column
  // number is the first definition.
  while (at < tokens.size() && tokens[at].kind == TokenKind::kWord &&
         !(at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::kNumber)) {
    const Token& option = tokens[at];
    const bool valued = at + 1 < tokens.size() && IsSymbol(tokens[at + 1], '=');
    auto value = [&]() -> const Token& {
      if (at + 2 >= tokens.size()) FailDictionary(option.line, option.text + " without its value");
      at += 3;
      return tokens[at - 1];
    };
    if (valued && IsWord(option, "FILE") && option.text.size() == 4) {
      const Token& file = value();
      auto handle = handles.find(UpperCase(file.text));
      if (file.kind == TokenKind::kWord && handle != handles.end() && handle->second.recordLength > 0) {
        dictionary.recordLength = handle->second.recordLength;
        dictionary.recordLengthLine = handle->second.line;
      }
    } else if (IsWord(option, "FIXED") || IsWord(option, "TABLE") || IsWord(option, "NOTABLE")) {
      ++at;
    } else if (IsWord(option, "FREE") || IsWord(option, "LIST")) {
      FailDictionary(option.line, "DATA LIST " + UpperCase(option.text) + " reads fields apart by blanks or commas, which have no fixed place");
    } else if (valued && IsWord(option, "RECORDS")) {
      at += 2;
      if (at < tokens.size() && IsSymbol(tokens[at], '(')) ++at;
      if (at >= tokens.size() || tokens[at].kind != TokenKind::kNumber) FailDictionary(option.line, "RECORDS without its number");
      records = ReadCount(tokens[at].text, kMaxColumn, tokens[at].line, "RECORDS");
      ++at;
      if (at < tokens.size() && IsSymbol(tokens[at], ')')) ++at;
    } else if (valued && IsWord(option, "SKIP")) {
      const Token& skip = value();
      AddRemark(dictionary, skip.line, "SKIP=" + skip.text + ": the first lines of the data are not records; remove them before the conversion");
    } else if (valued && (IsWord(option, "END") || IsWord(option, "ENCODING"))) {
      value();
    } else {
      break;
    }
  }
  ListState state{dictionary};
  ReadDefinitions(tokens, at, state);
  dictionary.linesPerCase = std::max(records, state.lastRecord);
}

// VARIABLE LABELS name 'text' [+ 'more'] [/] ...
void ReadVariableLabels(const std::vector<Token>& tokens, std::map<std::string, std::string>& labels) {
  std::size_t at = 2;
  while (at < tokens.size()) {
    if (IsSymbol(tokens[at], '/')) {
      ++at;
      continue;
    }
    if (tokens[at].kind != TokenKind::kWord || at + 1 >= tokens.size() || tokens[at + 1].kind != TokenKind::kQuoted) {
      ++at;
      continue;
    }
    std::string name = UpperCase(tokens[at].text);
    std::string label = tokens[at + 1].text;
    at += 2;
    while (at + 1 < tokens.size() && IsSymbol(tokens[at], '+') && tokens[at + 1].kind == TokenKind::kQuoted) {
      label += tokens[at + 1].text;
      at += 2;
    }
    labels[name] = label;
  }
}

}  // namespace

Dictionary ReadSpssSyntax(std::string_view text) {
  Dictionary dictionary;
  dictionary.givesDescriptions = true;
  std::map<std::string, Handle> handles;
  std::map<std::string, std::string> labels;
  long dataListLine = 0;
  bool laterNamed = false;
  // Only the commands read here are cut into tokens.
  ForEachCommand(text, [&](const Command& command) {
    if (command.comment) return true;
    if (BeginsWith(command.text, "FILE", "HANDLE")) {
      ReadFileHandle(Tokens(command), handles);
    } else if (BeginsWith(command.text, "FILE", "TYPE")) {
      if (dataListLine == 0) FailDictionary(command.firstLine, "FILE TYPE: files of several record types are not translated");
    } else if (BeginsWith(command.text, "DATA", "LIST")) {
      if (dataListLine == 0) {
        dataListLine = command.firstLine;
        ReadDataList(Tokens(command), dictionary, handles);
      } else if (!laterNamed) {
        laterNamed = true;
        AddRemark(dictionary, command.firstLine, "a later DATA LIST is not translated (only the first)");
      }
    } else if (BeginsWith(command.text, "VARIABLE", "LABELS")) {
      ReadVariableLabels(Tokens(command), labels);
    }
    return true;
  });
  if (dataListLine == 0) FailDictionary(CountLines(text), "no DATA LIST command");
  if (dictionary.fields.empty()) FailDictionary(dataListLine, "the DATA LIST defines no field");
  for (DictionaryField& field : dictionary.fields) {
    auto label = labels.find(UpperCase(field.name));
    if (label != labels.end()) field.description = label->second;
  }
  return dictionary;
}

bool LooksLikeSpssSyntax(std::string_view text) {
  bool found = false;
  ForEachCommand(text, [&found](const Command& command) {
    found = !command.comment && BeginsWith(command.text, "DATA", "LIST");
    return !found;
  });
  return found;
}
