/*
 * Translates the INPUT statements of a SAS setup into fields with fixed columns. ForEachStatement
 * cuts the text into statements, ReadSasSetup sorts them by their first word, and ReadInput walks
 * an INPUT with a Cursor, passing its fields through AddSasField to the dictionary. InputState
 * carries the column, the line and the hold from one INPUT to the next, so the statements must be
 * read in order. Labels are gathered apart and matched to the fields at the end, so they may stand
 * before or after the INPUT. Input whose fields have no fixed place ends in a DictionaryFault.
 */
#include "dictionary/sas_setup.h"

#include "dictionary/reading.h"
#include "dictionary/source_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One statement with its comments taken out (each left as a blank) and its
// quoted texts kept; line ends stay in the text, so that every character
// knows its line.
struct Statement {
  std::string text;
  long firstLine = 1;
  // The offsets ascend because they are appended as the text grows, and the binary search in
  // LineAt depends on that.
  std::vector<std::uint32_t> lineEnds;  // offsets of the line feeds in `text`

  long LineAt(std::size_t offset) const {
    return firstLine + static_cast<long>(std::lower_bound(lineEnds.begin(), lineEnds.end(), offset) - lineEnds.begin());
  }
};

bool IsNameStart(char c) {
  return IsLetter(c) || c == '_';
}

bool IsNameCharacter(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}

// The first word of a statement, upper case.
std::string FirstWord(const Statement& statement) {
  std::size_t at = 0;
  const std::string& text = statement.text;
  while (at < text.size() && (IsBlank(text[at]) || text[at] == '\n')) ++at;
  std::size_t end = at;
  while (end < text.size() && IsNameCharacter(text[end])) ++end;
  // Empty when the statement is empty or begins with another character, and so equal to no
  // keyword.
  return UpperCase(std::string_view(text).substr(at, end - at));
}

// The statements after which raw data lines follow. ForEachStatement tells the forms with a 4 by
// their last character, as their data ends differently.
bool IsInStreamData(const std::string& word) {
  return word == "DATALINES" || word == "CARDS" || word == "LINES" || word == "DATALINES4" ||
         word == "CARDS4" || word == "LINES4";
}

// Moves `at` past the end of its line, counting the line.
void SkipLine(std::string_view text, std::size_t& at, long& line) {
  while (at < text.size() && text[at] != '\n') ++at;
  // A last line without a line feed leaves `at` at the end of the text and the count as it was.
  if (at < text.size()) {
    ++at;
    ++line;
  }
}

// Hands each statement of the text in turn to `visit`, until it returns
// false: a statement ends at a semicolon outside quotes and comments; /* */
// is a comment anywhere, and a statement that begins with * or %* is a
// comment up to its semicolon. The lines of data after DATALINES or CARDS,
// up to the line that ends them, are skipped. One statement is held at a
// time, so that the memory taken does not grow with their count.
template <typename Visit>
void ForEachStatement(std::string_view text, Visit visit) {
  long line = 1;
  std::size_t at = 0;
  const std::size_t size = text.size();
  while (at < size) {
    // The start of a statement.
    while (at < size && (IsBlank(text[at]) || text[at] == '\n')) {
      if (text[at] == '\n') ++line;
      ++at;
    }
    if (at >= size) break;
    // Tested at the start of a statement and before quotes are looked at, so that the apostrophe
    // in `* don't use;` opens no quoted text. A star further on in a statement is ordinary text.
    if (text[at] == '*' || (text[at] == '%' && at + 1 < size && text[at + 1] == '*')) {
      while (at < size && text[at] != ';') {
        if (text[at] == '\n') ++line;
        ++at;
      }
      // Steps over the semicolon. Without one this lands one past the end, which the loop test
      // also takes as the end.
      ++at;
      continue;
    }
    Statement statement;
    statement.firstLine = line;
    bool ended = false;
    while (at < size && !ended) {
      char c = text[at];
      if (c == '/' && at + 1 < size && text[at + 1] == '*') {
        std::size_t close = text.find("*/", at + 2);
        // A comment that is not closed runs to the end of the text.
        std::size_t stop = close == std::string_view::npos ? size : close + 2;
        for (; at < stop; ++at) {
          if (text[at] == '\n') {
            ++line;
            // The line feeds of a comment are kept although its words are dropped, or the lines of
            // all that follows in the statement would be counted short.
            statement.lineEnds.push_back(static_cast<std::uint32_t>(statement.text.size()));
            statement.text += '\n';
          }
        }
        statement.text += ' ';
      } else if (c == '\'' || c == '"') {
        // Kept because `line` moves on inside the quotes, and a fault should name where the quote
        // opens.
        const long quoteLine = line;
        statement.text += c;
        ++at;
        for (;;) {
          if (at >= size) FailDictionary(quoteLine, "a quoted text that does not end");
          char q = text[at++];
          if (q == '\n') {
            ++line;
            statement.lineEnds.push_back(static_cast<std::uint32_t>(statement.text.size()));
          }
          statement.text += q;
          if (q == c) {
            // A doubled quote does not end the text, and both characters are copied, so that later
            // passes over the statement see the same quoting. TakeQuoted makes them one.
            if (at < size && text[at] == c) {
              statement.text += text[at++];
            } else {
              break;
            }
          }
        }
      } else if (c == ';') {
        ++at;
        ended = true;
      } else {
        if (c == '\n') {
          ++line;
          statement.lineEnds.push_back(static_cast<std::uint32_t>(statement.text.size()));
        }
        statement.text += c;
        ++at;
      }
    }
    // A last statement without its semicolon arrives here too and is visited like the others.
    std::string word = FirstWord(statement);
    if (!visit(statement)) return;
    if (IsInStreamData(word)) {
      const bool four = word.back() == '4';
      // The data begins on the line after the DATALINES statement, so the rest of the current line
      // is passed over first.
      SkipLine(text, at, line);
      while (at < size) {
        std::size_t end = text.find('\n', at);
        std::string_view dataLine = text.substr(at, end == std::string_view::npos ? size - at : end - at);
        SkipLine(text, at, line);
        // The line that ends the data was skipped whole before this test, so nothing on it is read
        // as a statement. The plain forms end at a line with a semicolon; the forms with a 4 need
        // four in a row, so that their data may hold single ones.
        if (four ? dataLine.find(";;;;") != std::string_view::npos : dataLine.find(';') != std::string_view::npos) break;
      }
    }
  }
}

// The statement holds the word outside its quoted texts, any case.
bool HoldsWord(const Statement& statement, std::string_view word) {
  const std::string& text = statement.text;
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '\'' || c == '"') {
      // Going to the next quote of the same kind is enough: a doubled quote then counts as two
      // quoted texts side by side, and no word between is missed.
      std::size_t close = text.find(c, at + 1);
      at = close == std::string::npos ? text.size() : close + 1;
    } else if (IsNameStart(c)) {
      std::size_t end = at;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      // The name was taken whole, so INPUT is not found inside MYINPUT or INPUT2.
      if (SameWord(std::string_view(text).substr(at, end - at), word)) return true;
      at = end;
    } else {
      ++at;
    }
  }
  return false;
}

// A cursor over the text of one statement.
struct Cursor {
  // Held by reference, as are the views that TakeWhile and TakeName return, so the statement must
  // outlive the cursor and those views.
  const Statement& statement;
  std::size_t at = 0;

  const std::string& text() const { return statement.text; }
  bool AtEnd() const { return at >= statement.text.size(); }
  char Peek(std::size_t ahead = 0) const {
    // Past the end this gives a null character, which lets the callers look ahead without testing
    // for the end.
    return at + ahead < statement.text.size() ? statement.text[at + ahead] : '\0';
  }
  long Line() const { return statement.LineAt(at); }
  void SkipBlanks() {
    while (!AtEnd() && (IsBlank(Peek()) || Peek() == '\n')) ++at;
  }
  std::string_view TakeWhile(bool (*accept)(char)) {
    std::size_t start = at;
    while (!AtEnd() && accept(Peek())) ++at;
    return std::string_view(statement.text).substr(start, at - start);
  }
  std::string_view TakeName() { return TakeWhile(IsNameCharacter); }
  // The callers test for a digit first. The line is noted before the digits are consumed, and
  // kMaxColumn is the bound for columns, moves, repeats and decimals alike.
  long TakeCount(std::string_view what) {
    long line = Line();
    return ReadCount(TakeWhile(IsDigit), kMaxColumn, line, what);
  }
  // A quoted text after its opening quote, with doubled quotes made single.
  std::string TakeQuoted() {
    char quote = Peek();
    ++at;
    std::string value;
    while (!AtEnd()) {
      char c = Peek();
      ++at;
      if (c == quote) {
        // A second quote directly after the first stands for one quote character: 'it''s' gives
        // it's.
        if (Peek() == quote) {
          ++at;
        } else {
          break;
        }
      }
      // A line feed inside the quotes becomes a blank, so that a label broken over two lines stays
      // one line of text.
      value += c == '\n' ? ' ' : c;
    }
    return value;
  }
};

// Names the line the cursor has reached, which in a long statement can lie well below its first.
[[noreturn]] void FailAt(const Cursor& cursor, const std::string& message) {
  FailDictionary(cursor.Line(), message);
}

struct InformatName {
  const char* name;
  bool prefix;  // names that begin so (S370FPD, B8601DA, ...)
  Reading reading;
};

// clang-format off
constexpr InformatName kNumericInformats[] = {
    {"",         false, Reading::kNumber},
    {"F",        false, Reading::kNumber},
    {"BEST",     false, Reading::kNumber},
    {"D",        false, Reading::kNumber},
    {"E",        false, Reading::kNumber},
    {"BZ",       false, Reading::kBlanksAsZeros},
    {"ZD",       false, Reading::kOverpunch},
    {"ZDV",      false, Reading::kOverpunch},
    {"COMMA",    false, Reading::kTextForm},
    {"COMMAX",   false, Reading::kTextForm},
    {"DOLLAR",   false, Reading::kTextForm},
    {"DOLLARX",  false, Reading::kTextForm},
    {"EURO",     false, Reading::kTextForm},
    {"EUROX",    false, Reading::kTextForm},
    {"NUMX",     false, Reading::kTextForm},
    {"PERCENT",  false, Reading::kTextForm},
    {"NLNUM",    true,  Reading::kTextForm},
    {"NLMNY",    true,  Reading::kTextForm},
    {"HEX",      false, Reading::kTextForm},
    {"OCTAL",    false, Reading::kTextForm},
    {"BITS",     false, Reading::kTextForm},
    {"ROMAN",    false, Reading::kTextForm},
    {"DATE",     false, Reading::kDate},
    {"DATETIME", false, Reading::kDate},
    {"DDMMYY",   true,  Reading::kDate},
    {"MMDDYY",   true,  Reading::kDate},
    {"YYMMDD",   true,  Reading::kDate},
    {"YYMMN",    false, Reading::kDate},
    {"JULIAN",   false, Reading::kDate},
    {"MONYY",    false, Reading::kDate},
    {"YYQ",      false, Reading::kDate},
    {"TIME",     false, Reading::kDate},
    {"HHMMSS",   false, Reading::kDate},
    {"STIMER",   false, Reading::kDate},
    {"TOD",      false, Reading::kDate},
    {"MDYAMPM",  false, Reading::kDate},
    {"WEEKDATE", false, Reading::kDate},
    {"ANYDT",    true,  Reading::kDate},
    {"B8601",    true,  Reading::kDate},
    {"E8601",    true,  Reading::kDate},
    {"ND8601",   true,  Reading::kDate},
    {"NLDAT",    true,  Reading::kDate},
    {"NLTIM",    true,  Reading::kDate},
    {"EURDF",    true,  Reading::kDate},
    {"PD",       false, Reading::kBinary},
    {"PK",       false, Reading::kBinary},
    {"PDJUL",    true,  Reading::kBinary},
    {"PDTIME",   false, Reading::kBinary},
    {"IB",       false, Reading::kBinary},
    {"IBR",      false, Reading::kBinary},
    {"PIB",      false, Reading::kBinary},
    {"PIBR",     false, Reading::kBinary},
    {"RB",       false, Reading::kBinary},
    {"RBR",      false, Reading::kBinary},
    {"FLOAT",    false, Reading::kBinary},
    {"IEEE",     false, Reading::kBinary},
    {"VAXRB",    false, Reading::kBinary},
    {"S370F",    true,  Reading::kBinary},
    {"RMFDUR",   false, Reading::kBinary},
    {"RMFSTAMP", false, Reading::kBinary},
    {"SMFSTAMP", false, Reading::kBinary},
    {"TU",       false, Reading::kBinary},
    {"MSEC",     false, Reading::kBinary},
    {"CB",       false, Reading::kBinary},
};

// Informats written with $. A name that is not listed here is read as plain text, whereas one
// missing from the numeric table becomes kUnknown.
constexpr InformatName kTextInformats[] = {
    {"VARYING", false, Reading::kVarying},
    {"EBCDIC",  false, Reading::kBinary},
    {"PHEX",    false, Reading::kBinary},
    {"CB",      false, Reading::kBinary},
};
// clang-format on

Reading ReadingOf(const std::string& name, bool text) {
  if (text) {
    for (const InformatName& informat : kTextInformats) {
      if (name == informat.name) return informat.reading;
    }
    return Reading::kText;
  }
  for (const InformatName& informat : kNumericInformats) {
    // The search at position 0 is a test for how the name begins, so MMDDYYB matches the row
    // MMDDYY. Rows without `prefix` need the whole name, which keeps DATETIME from being taken for
    // DATE. The empty name of `7.2` meets the first row; with `prefix` set that row would match
    // everything.
    if (informat.prefix ? name.rfind(informat.name, 0) == 0 : name == informat.name) return informat.reading;
  }
  return Reading::kUnknown;
}

// An informat as written: $, its name, its width and decimals (`w.d`).
struct Informat {
  bool text = false;
  std::string name;  // upper case, without $
  long width = 0;
  int decimals = 0;
  std::string written;
};

// Accepts $ at any place, so that the whole word is taken; TakeInformat then refuses one after the
// first character.
bool IsInformatCharacter(char c) {
  return IsNameCharacter(c) || c == '.' || c == '$';
}

// Reads an informat (`$CHAR5.`, `7.2`, `COMMA10.2`); false, with the cursor
// where it was, when the text there is none.
bool TakeInformat(Cursor& cursor, Informat& informat) {
  std::size_t start = cursor.at;
  std::string_view word = cursor.TakeWhile(IsInformatCharacter);
  std::size_t point = word.find('.');
  // Exactly one point is needed. It is what tells the informat `5.` from the column `5`, and a
  // word without it is left for the caller to read otherwise.
  if (word.empty() || point == std::string_view::npos || word.find('.', point + 1) != std::string_view::npos) {
    cursor.at = start;
    return false;
  }
  informat = Informat();
  informat.written = std::string(word);
  std::string_view body = word.substr(0, point);
  std::string_view decimals = word.substr(point + 1);
  if (!body.empty() && body[0] == '$') {
    informat.text = true;
    body.remove_prefix(1);
  }
  if (!decimals.empty() && !AllDigits(decimals)) {
    cursor.at = start;
    return false;
  }
  // The width is the run of digits at the end of the body, when what comes
  // before it is a name or nothing.
  std::size_t digits = body.size();
  while (digits > 0 && IsDigit(body[digits - 1])) --digits;
  // In `$CHAR5.` the body CHAR5 gives the name CHAR and the width 5. Digits further in stay with
  // the name: `S370FPD4.` gives S370FPD and 4.
  std::string_view name = body.substr(0, digits);
  for (char c : name) {
    if (!IsNameCharacter(c)) {
      cursor.at = start;
      return false;
    }
  }
  // A name cannot begin with a digit, so `3X5.` is no informat.
  if (!name.empty() && !IsNameStart(name[0])) {
    cursor.at = start;
    return false;
  }
  long line = cursor.Line();
  informat.name = UpperCase(name);
  // By now the word has the form of an informat, so a missing width fails instead of returning
  // false. Without a width, as in `DATE.`, neither the end of this field nor the start of the next
  // is known.
  if (digits == body.size()) FailDictionary(line, "the informat " + informat.written + " gives no width");
  informat.width = ReadCount(body.substr(digits), kMaxColumn, line, "the width");
  // The decimals may be left out after the point: `5.` has width 5 and none.
  informat.decimals = decimals.empty() ? 0 : static_cast<int>(ReadCount(decimals, kMaxColumn, line, "the decimals"));
  return true;
}

struct InputState {
  // A reference, so a copy of the state, such as the probe in TakeGroupedList, shares the
  // dictionary but has its own column and line.
  Dictionary& dictionary;
  long pointer = 1;  // the column the next formatted field starts at
  long line = 1;     // the line of the case
  // The highest line that holds a field. Moving to a line without placing a field there does not
  // raise it.
  long lastLine = 1;
  bool started = false;  // an INPUT statement was read
  bool held = false;     // it ended with @ or @@, which hold its line for the next
};

void AddSasField(InputState& state, const std::string& name, long start, long width, const Informat& informat,
                 long sourceLine) {
  DictionaryField field;
  field.name = name;
  field.line = state.line;
  field.start = start;
  field.width = width;
  field.sourceLine = sourceLine;
  // Must be set before ApplyReading, which changes the kind just for readings kept as text.
  field.kind = informat.text ? FieldKind::kText : FieldKind::kNumber;
  field.decimals = informat.decimals;
  // Runs before the field is moved into the dictionary, since it edits the field and quotes its
  // name in remarks. Binary and varying informats throw here, before anything is added.
  ApplyReading(state.dictionary, field, ReadingOf(informat.name, informat.text), informat.written);
  AddField(state.dictionary, std::move(field));
  // A comparison rather than an assignment, because `#1` after `#2` goes back to an earlier line.
  if (state.line > state.lastLine) state.lastLine = state.line;
}

// Column input after the name (and its $): `start[-end]` and an optional
// `.d`.
void TakeColumns(Cursor& cursor, InputState& state, const std::string& name, bool text, long sourceLine) {
  long start = cursor.TakeCount("the column");
  // A single column is its own end: `5` gives width 1, while `5-9` gives width 5.
  long end = start;
  if (cursor.Peek() == '-') {
    ++cursor.at;
    cursor.SkipBlanks();
    if (!IsDigit(cursor.Peek())) FailAt(cursor, "the columns of " + name + " do not end");
    end = cursor.TakeCount("the column");
  }
  if (start < 1) FailDictionary(sourceLine, "the columns of " + name + " start at 0");
  if (end < start) FailDictionary(sourceLine, "the columns of " + name + " end before they start");
  Informat informat;
  informat.text = text;
  // With no name, ReadingOf finds a plain number or plain text. `written` stays empty too, so
  // messages show the field's name alone.
  informat.name = "";
  std::size_t save = cursor.at;
  cursor.SkipBlanks();
  if (cursor.Peek() == '.' && IsDigit(cursor.Peek(1))) {
    ++cursor.at;
    informat.decimals = static_cast<int>(cursor.TakeCount("the decimals"));
  } else {
    // No decimals follow, so the blanks just passed are given back.
    cursor.at = save;
  }
  AddSasField(state, name, start, end - start + 1, informat, sourceLine);
  // Formatted input may follow columns: after `A 5-9` the next such field starts at 10.
  state.pointer = end + 1;
}

// A pointer control at the cursor (@n, +n, #n, /); false when there is none.
bool TakePointer(Cursor& cursor, InputState& state) {
  char c = cursor.Peek();
  if (c == '@') {
    ++cursor.at;
    if (cursor.Peek() == '@') {
      ++cursor.at;
      cursor.SkipBlanks();
      // The hold counts just when the statement ends here; with more to read, the marks change
      // nothing.
      state.held = cursor.AtEnd();
      return true;
    }
    cursor.SkipBlanks();
    if (IsDigit(cursor.Peek())) {
      // An absolute move, which may go back over columns already read, so fields can overlap.
      state.pointer = cursor.TakeCount("the column");
      if (state.pointer < 1) FailAt(cursor, "@0 moves before column 1");
      return true;
    }
    if (cursor.Peek() == '(' || cursor.Peek() == '\'' || cursor.Peek() == '"' || IsNameStart(cursor.Peek())) {
      FailAt(cursor, "a column pointer that is an expression, a variable or a text to search for gives no fixed place");
    }
    state.held = cursor.AtEnd();  // a trailing @ holds the line for the next INPUT
    return true;
  }
  if (c == '+') {
    ++cursor.at;
    cursor.SkipBlanks();
    bool parenthesis = cursor.Peek() == '(';
    if (parenthesis) {
      ++cursor.at;
      cursor.SkipBlanks();
    }
    bool negative = cursor.Peek() == '-';
    if (negative) ++cursor.at;
    if (!IsDigit(cursor.Peek())) FailAt(cursor, "a column move that is not a number gives no fixed place");
    long move = cursor.TakeCount("the move");
    if (parenthesis) {
      cursor.SkipBlanks();
      if (cursor.Peek() != ')') FailAt(cursor, "a column move that is not a number gives no fixed place");
      ++cursor.at;
    }
    // A relative move: from column 10, `+3` leads to 13 and `+(-3)` to 7. Both ends are checked
    // afterwards, so that the next field starts within the bounds.
    state.pointer += negative ? -move : move;
    if (state.pointer < 1) FailAt(cursor, "a column move before column 1");
    if (state.pointer > kMaxColumn) FailAt(cursor, "a column move beyond column " + std::to_string(kMaxColumn));
    return true;
  }
  if (c == '#') {
    ++cursor.at;
    cursor.SkipBlanks();
    if (!IsDigit(cursor.Peek())) FailAt(cursor, "a line pointer that is not a number");
    state.line = cursor.TakeCount("the line");
    if (state.line < 1) FailAt(cursor, "#0 is no line");
    // A new line is read from its first column, whether it is reached by `#n` or by a slash.
    state.pointer = 1;
    return true;
  }
  if (c == '/') {
    ++cursor.at;
    if (++state.line > kMaxColumn) FailAt(cursor, "too many lines in a case");
    state.pointer = 1;
    return true;
  }
  return false;
}

// (names) (informats): each name in turn takes the next informat of the
// list, which starts again from its beginning when the names outnumber it.
void TakeGroupedList(Cursor& cursor, InputState& state) {
  const long sourceLine = cursor.Line();
  ++cursor.at;  // (
  std::vector<std::string> names;
  for (;;) {
    cursor.SkipBlanks();
    if (cursor.Peek() == ')') {
      ++cursor.at;
      break;
    }
    // The end of the statement gives a null character, so a list left open stops here as well.
    if (!IsNameStart(cursor.Peek())) FailAt(cursor, "a list of names that is not closed");
    std::string first(cursor.TakeName());
    cursor.SkipBlanks();
    // Tested before the single dash, which would otherwise take the first half of `--` for a
    // numbered range.
    if (cursor.Peek() == '-' && cursor.Peek(1) == '-') FailAt(cursor, "a range of names by their order (--) gives no fixed place");
    if (cursor.Peek() == '-') {
      ++cursor.at;
      cursor.SkipBlanks();
      std::string last(cursor.TakeName());
      for (std::string& name : ExpandNumberedRange(first, last, cursor.Line())) names.push_back(std::move(name));
    } else {
      names.push_back(first);
    }
    // Checked inside the loop, so that many ranges in one list are stopped soon after they pass
    // the bound.
    if (static_cast<long>(names.size()) > kMaxDictionaryFields) FailAt(cursor, "too many names in a list");
  }
  cursor.SkipBlanks();
  if (cursor.Peek() != '(') FailAt(cursor, "a list of names without its list of informats");
  ++cursor.at;
  // Each item: a pointer control or an informat, `n*` repeating it.
  struct Item {
    std::size_t offset;  // where it is written, to read it again each time
    long repeat;
  };
  std::vector<Item> items;
  bool anyInformat = false;
  for (;;) {
    cursor.SkipBlanks();
    if (cursor.Peek() == ',') {
      ++cursor.at;
      continue;
    }
    if (cursor.Peek() == ')') {
      ++cursor.at;
      break;
    }
    if (cursor.AtEnd()) FailAt(cursor, "a list of informats that is not closed");
    long repeat = 1;
    // A number here may be a repeat, as in `3*2.`, or the start of an informat, as in `5.2`. When
    // no star follows, the cursor returns to this place and the digits are read again.
    std::size_t save = cursor.at;
    if (IsDigit(cursor.Peek())) {
      long count = cursor.TakeCount("the repeat");
      if (cursor.Peek() == '*') {
        ++cursor.at;
        repeat = count;
        // The item's offset lies behind the `n*`, so that reading it again does not meet the
        // repeat a second time.
        save = cursor.at;
      } else {
        cursor.at = save;
      }
    }
    Item item{save, repeat};
    // This pass checks the items and finds the end of the list. Controls are tried on a copy,
    // because the real column and line may move only when the names are placed below.
    InputState probe = state;
    if (TakePointer(cursor, probe)) {
      items.push_back(item);
      continue;
    }
    Informat informat;
    if (!TakeInformat(cursor, informat)) FailAt(cursor, "a list of informats holds something that is not one");
    anyInformat = true;
    items.push_back(item);
  }
  // Names are used up by informats alone, so a list of nothing but pointer controls would place no
  // name.
  if (!anyInformat) FailDictionary(sourceLine, "a list of informats without an informat");
  // The loop below sends the cursor back into the list for each item, so the place to go on from
  // is kept here.
  std::size_t afterList = cursor.at;
  std::size_t item = 0;
  long used = 0;
  // Pointer controls that move back and forth could keep a hostile list
  // going for ever; no real list takes this many steps.
  long steps = 0;
  // For `(A B C) (2. @10 3.)` from column 1: A takes 1-2; B meets the move to 10 and takes 10-12;
  // C starts the list again and takes 13-14.
  for (const std::string& name : names) {
    for (;;) {
      if (++steps > 10 * kMaxDictionaryFields) FailDictionary(sourceLine, "a list of informats that takes too many steps to follow");
      if (item == items.size()) item = 0;
      cursor.at = items[item].offset;
      // Counts the uses of the current item before moving on: with `3*2.` three names read the
      // same offset.
      if (++used >= items[item].repeat) {
        ++item;
        used = 0;
      }
      // A control moves the column or line but uses no name, so the same name goes on to the next
      // item.
      if (TakePointer(cursor, state)) continue;
      Informat informat;
      // The result needs no test: the pass above accepted an informat at this very offset.
      TakeInformat(cursor, informat);
      AddSasField(state, name, state.pointer, informat.width, informat, sourceLine);
      state.pointer += informat.width;
      if (state.pointer > kMaxColumn) FailDictionary(sourceLine, name + " reaches beyond column " + std::to_string(kMaxColumn));
      break;
    }
  }
  cursor.at = afterList;
}

void ReadInput(const Statement& statement, InputState& state) {
  // An INPUT statement reads the next line of the case, unless the one
  // before held its line.
  if (state.started && !state.held) {
    if (++state.line > kMaxColumn) FailDictionary(statement.firstLine, "too many lines in a case");
    state.pointer = 1;
  }
  state.started = true;
  // A hold serves one statement; to hold again, this one needs its own trailing mark. After `INPUT
  // A 1-5 @;` the statement `INPUT B 3.;` goes on in the same line, and B takes 6-8.
  state.held = false;
  Cursor cursor{statement};
  cursor.SkipBlanks();
  cursor.TakeName();  // INPUT
  for (;;) {
    cursor.SkipBlanks();
    if (cursor.AtEnd()) break;
    // Controls come first, as their characters can begin neither a name nor a list.
    if (TakePointer(cursor, state)) continue;
    char c = cursor.Peek();
    if (c == '(') {
      TakeGroupedList(cursor, state);
      continue;
    }
    if (!IsNameStart(c)) FailAt(cursor, std::string("INPUT holds '") + c + "', which is not a name or a pointer");
    const long sourceLine = cursor.Line();
    std::string name(cursor.TakeName());
    cursor.SkipBlanks();
    bool text = false;
    // A dollar sign standing alone, as in `NAME $ 1-8`, marks text and is consumed. One joined to
    // a name, as in `$CHAR8.`, belongs to the informat and is left for TakeInformat.
    if (cursor.Peek() == '$' && !IsInformatCharacter(cursor.Peek(1))) {
      text = true;
      ++cursor.at;
      cursor.SkipBlanks();
    } else if (cursor.Peek() == '$' && IsDigit(cursor.Peek(1))) {
      // $3-4 is column input of text; $5. is an informat.
      std::size_t end = cursor.at + 1;
      while (end < cursor.text().size() && IsDigit(cursor.text()[end])) ++end;
      if (end >= cursor.text().size() || cursor.text()[end] != '.') {
        text = true;
        ++cursor.at;
      }
    }
    // Read again, since the name, blanks and perhaps a dollar sign have been passed.
    c = cursor.Peek();
    if (c == ':' || c == '&' || c == '~') FailAt(cursor, name + " is read by modified list input, whose fields have no fixed place");
    if (c == '=') FailAt(cursor, name + " is read by named input, whose fields have no fixed place");
    Informat informat;
    if (IsDigit(c)) {
      // 5. or 7.2 is an informat, 5 or 5-9 are columns.
      std::size_t end = cursor.at;
      while (end < cursor.text().size() && IsDigit(cursor.text()[end])) ++end;
      if (end < cursor.text().size() && cursor.text()[end] == '.') {
        TakeInformat(cursor, informat);
        // TakeInformat starts from a cleared Informat, so a dollar sign written apart, as in `NAME
        // $ 8.`, has to be brought back in.
        informat.text = informat.text || text;
      } else {
        TakeColumns(cursor, state, name, text, sourceLine);
        // TakeColumns has already added the field and moved the column, so the formatted path
        // below must not run.
        continue;
      }
    } else if (!TakeInformat(cursor, informat)) {
      FailDictionary(sourceLine, name + " has neither columns nor an informat: list input, whose fields have no fixed place");
    }
    informat.text = informat.text || text;
    // A field with an informat starts where the pointer stands: `A 3. B 2.` from column 1 gives A
    // 1-3 and B 4-5.
    AddSasField(state, name, state.pointer, informat.width, informat, sourceLine);
    state.pointer += informat.width;
    if (state.pointer > kMaxColumn) FailDictionary(sourceLine, name + " reaches beyond column " + std::to_string(kMaxColumn));
  }
}

// `LRECL=n` or `N=n` in an INFILE or FILENAME statement; nullopt when there
// is none.
std::optional<std::pair<long, long>> FindOption(const Statement& statement, std::string_view option) {
  Cursor cursor{statement};
  while (!cursor.AtEnd()) {
    char c = cursor.Peek();
    if (c == '\'' || c == '"') {
      // The value is dropped; the call just steps over the quotes, so that a file path holding
      // `LRECL=` is not taken for the option.
      cursor.TakeQuoted();
      continue;
    }
    if (!IsNameStart(c)) {
      ++cursor.at;
      continue;
    }
    std::string_view word = cursor.TakeName();
    // Whole names are compared, so looking for N does not stop at the N within another option's
    // name.
    if (!SameWord(word, option)) continue;
    cursor.SkipBlanks();
    if (cursor.Peek() != '=') continue;
    ++cursor.at;
    cursor.SkipBlanks();
    long line = cursor.Line();
    // A value that is not a number is passed over and the search goes on, ending in nullopt if no
    // other fits.
    if (!IsDigit(cursor.Peek())) continue;
    return std::make_pair(ReadCount(cursor.TakeWhile(IsDigit), kMaxColumn, line, std::string(option)), line);
  }
  return std::nullopt;
}

// LABEL name = 'text' name = "text" ...: the descriptions by upper-case
// name.
void ReadLabels(const Statement& statement, std::map<std::string, std::string>& labels) {
  Cursor cursor{statement};
  cursor.SkipBlanks();
  cursor.TakeName();  // LABEL
  for (;;) {
    cursor.SkipBlanks();
    if (cursor.AtEnd() || !IsNameStart(cursor.Peek())) break;
    std::string name = UpperCase(cursor.TakeName());
    cursor.SkipBlanks();
    // Anything that does not fit the pattern ends the reading quietly. The labels found up to
    // there are kept, as a description is not needed to place a field.
    if (cursor.Peek() != '=') break;
    ++cursor.at;
    cursor.SkipBlanks();
    if (cursor.Peek() != '\'' && cursor.Peek() != '"') break;
    // A later label for the same name replaces the earlier one. The upper-case key matches the
    // lookup in ReadSasSetup.
    labels[name] = cursor.TakeQuoted();
  }
}

}  // namespace

Dictionary ReadSasSetup(std::string_view text) {
  Dictionary dictionary;
  dictionary.givesDescriptions = true;
  InputState state{dictionary};
  std::map<std::string, std::string> labels;
  long inputLine = 0;  // the first INPUT statement translated
  // Starts at -1 because 0 is a step of its own here: an INPUT before the first DATA statement is
  // counted in step 0.
  int inputStep = -1;  // the DATA step it is in
  int step = 0;        // DATA steps begun so far
  bool laterStepNamed = false;
  long lineOption = 0;  // N= of INFILE: lines a case spans
  ForEachStatement(text, [&](const Statement& statement) {
    std::string word = FirstWord(statement);
    if (word == "DATA") {
      ++step;
    } else if (word == "INFILE" || word == "FILENAME") {
      // The first LRECL with a number wins, whether in a FILENAME or an INFILE; later ones are
      // ignored.
      if (dictionary.recordLength == 0) {
        if (auto option = FindOption(statement, "LRECL")) {
          dictionary.recordLength = option->first;
          dictionary.recordLengthLine = option->second;
        }
      }
      if (word == "INFILE" && lineOption == 0) {
        if (auto option = FindOption(statement, "N")) lineOption = option->first;
      }
    } else if (word == "INPUT") {
      // Further INPUT statements of the same step go on from the shared state, so their fields
      // join the same layout.
      if (inputStep == -1 || inputStep == step) {
        inputStep = step;
        if (inputLine == 0) inputLine = statement.firstLine;
        ReadInput(statement, state);
      } else if (!laterStepNamed) {
        // The flag keeps this to one remark, however many later INPUT statements there are.
        laterStepNamed = true;
        AddRemark(dictionary, statement.firstLine,
                  "the INPUT statements of a later DATA step are not translated (only those of the first)");
      }
    } else if (word == "LABEL") {
      ReadLabels(statement, labels);
    } else if ((word == "IF" || word == "ELSE") && HoldsWord(statement, "INPUT")) {
      // Such a statement does not set inputLine, so a setup whose INPUT statements all stand under
      // IF or ELSE fails below for want of one.
      AddRemark(dictionary, statement.firstLine,
                "an INPUT under IF or ELSE is not translated: records of several kinds need a layout each");
    }
    // The reading goes on to the end of the text, since labels may come after the INPUT.
    return true;
  });
  if (inputLine == 0) FailDictionary(CountLines(text), "no INPUT statement");
  if (dictionary.fields.empty()) FailDictionary(inputLine, "the INPUT statement reads no field");
  dictionary.linesPerCase = std::max(state.lastLine, lineOption);
  for (DictionaryField& field : dictionary.fields) {
    auto label = labels.find(UpperCase(field.name));
    // A field without a label keeps its empty description.
    if (label != labels.end()) field.description = label->second;
  }
  return dictionary;
}

bool LooksLikeSasSetup(std::string_view text) {
  bool found = false;
  // Text in any notation may be tried here, and a lone apostrophe in it can look like a quote
  // without an end. That fault means no match and must not reach the caller.
  try {
    ForEachStatement(text, [&found](const Statement& statement) {
      found = FirstWord(statement) == "INPUT";
      // Stops at the first INPUT, so a fault further on cannot undo a match; after a fault `found`
      // is still false.
      return !found;
    });
  } catch (const DictionaryFault&) {
  }
  return found;
}
