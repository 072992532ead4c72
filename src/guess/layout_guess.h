#pragma once
// A layout drafted from the data alone. One pass counts the characters of
// every column (guess/column_counts.h); the fields are where the counts show
// that one ends and another begins (guess/boundaries.h); a second pass reads
// the spans that may hold dates or times (guess/date_spans.h) and a last one
// the kind of every field: a number where every filled line reads as a
// number cell, else text. Numbers take the blanks on their left, texts those
// on their right; what neither takes is left out. Lines at the head of the
// file that do not fit the rest (a title, the names of the fields) are left
// out of the counts and named.
//
// Nothing here ends the run or prints: the result, the report and the
// outcome go back to the caller, which makes labels of the names and writes
// the layout.

#include "guess/boundaries.h"

#include <cstdint>
#include <string>
#include <vector>

enum class HeaderChoice : unsigned char {
  kFind,       // a first line of text over columns of numbers is the header
  kFirstLine,  // the first line holds the names
  kNone,       // every line is a record
};

struct GuessSettings {
  HeaderChoice header = HeaderChoice::kFind;
  std::int64_t sample = 0;  // 0: every line; else that many lines spread over the file
};

struct GuessedField {
  std::string name;   // from the header line, else F1, F2, ... (FILLER for a field left out)
  std::string part;   // #1, #2, ... for the parts of a text wider than a field, else empty
  std::string label;  // the label written, once the writer has made it from the name
  int start = 0;      // the first column, from 0
  int width = 0;
  std::string descriptor;   // L, N0, D<pattern>, T<pattern>
  bool include = true;      // false: columns blank on every line, left out
  FieldEdge edge;           // why the field begins where it does
  bool dateLike = false;    // D or T
  std::int64_t asKind = 0;  // lines that read as its kind (text: every filled line)
  std::int64_t blank = 0;   // lines without a value in it
  std::vector<std::string> doubts;
};

struct LayoutGuess {
  std::vector<GuessedField> fields;
  std::vector<std::string> remarks;  // about the file as a whole
  std::int64_t records = 0;          // lines looked at as records
  bool sampled = false;
  int recordLength = 0;  // the columns the layout covers
};

enum class GuessOutcome : unsigned char {
  kSure,     // a layout without a doubt
  kRemarks,  // a layout, with doubts or remarks
  kNothing,  // no layout: `failure` says why
};

// Drafts the layout of the data file.
GuessOutcome GuessLayout(const std::string& dataName, const GuessSettings& settings, LayoutGuess& guess,
                         std::string& failure);

// The report, a line for the file, one a field and one a remark; a field
// is called by its label, or by its name while it has none.
std::vector<std::string> ReportLines(const LayoutGuess& guess);
