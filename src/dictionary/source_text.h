#pragma once
// Small pieces of reading that every notation shares: letters without case,
// names, counts with a bound, and numbered lines.

#include <string>
#include <string_view>
#include <vector>

bool IsLetter(char c);
bool IsDigit(char c);
bool IsBlank(char c);  // blank, tab, form feed, vertical tab or carriage return

char UpperCase(char c);
std::string UpperCase(std::string_view text);

// The two texts are the same but for the case of letters.
bool SameWord(std::string_view text, std::string_view word);

// `text` is `word` or, since SPSS lets a keyword be cut after its third
// letter, at least three letters of its start; case does not count.
bool AbbreviatesWord(std::string_view text, std::string_view word);

// `text` holds only digits (at least one).
bool AllDigits(std::string_view text);

// The value of a run of digits; a value above `limit` fails the dictionary
// at `line`, naming `what`.
long ReadCount(std::string_view digits, long limit, long line, std::string_view what);

// The text without blanks at either end.
std::string_view Trim(std::string_view text);

// A walk over the lines of a text, one at a time and without copying them,
// so that the memory a reader takes does not grow with the count of lines.
struct LineWalk {
  std::string_view rest;  // the text after the line last given
  long number = 0;        // the number of the line last given, from 1
  bool ended = false;
};

// The next line, without its line end (LF, or CR LF); false after the last.
bool NextLine(LineWalk& walk, std::string_view& line);

// How many lines the text has.
long CountLines(std::string_view text);

// A name with a number at its end (V1, Q07): the part before the digits,
// and the digits. False when the name does not end in digits.
bool SplitNumberedName(std::string_view name, std::string_view& stem, std::string_view& digits);

// The names from `first` to `last` of a numbered range (V1 TO V5, V01-V10):
// both must share their stem, the number may not fall, and the number keeps
// the width of `first` when it is written with leading zeros. Fails the
// dictionary at `line` when the two do not make a range or it is longer
// than the bound on fields.
std::vector<std::string> ExpandNumberedRange(std::string_view first, std::string_view last, long line);
