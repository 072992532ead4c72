#pragma once
// A record layout as another program's dictionary declares it (a SAS or SPSS
// setup, a Stata dictionary, a COBOL copybook), in one form for all four:
// the fields with their places and kinds, the declared record length, and
// what the reader met that a plain translation cannot keep as written.

#include <cstddef>
#include <string>
#include <vector>

enum class FieldKind {
  kText,
  kNumber,
};

struct DictionaryField {
  std::string name;         // as written in the dictionary
  std::string description;  // the descriptive label given for it; empty when none is
  long line = 1;            // the line of a case that holds the field, from 1
  long start = 1;           // its first column on that line, from 1
  long width = 1;           // in characters
  FieldKind kind = FieldKind::kText;
  int decimals = 0;     // implied decimals of a number
  bool filler = false;  // a span the dictionary leaves unnamed (COBOL FILLER)
  long sourceLine = 0;  // the dictionary line that declares the field
};

// Something the reader changed or left out, with the dictionary line it
// concerns.
struct Remark {
  long sourceLine = 0;
  std::string text;
};

struct Dictionary {
  std::vector<DictionaryField> fields;  // in the order declared
  long recordLength = 0;                // the declared length of a line; 0 when none is
  long recordLengthLine = 0;            // where it is declared
  long linesPerCase = 1;                // lines of the data file that hold one case
  bool givesDescriptions = false;       // the notation can give descriptive labels
  std::vector<Remark> remarks;          // in the order met
};

// A dictionary that cannot be read: the line where the reading stopped, and
// why. Thrown by the readers.
struct DictionaryFault {
  long line = 0;
  std::string message;
};

[[noreturn]] void FailDictionary(long line, std::string message);

// Bounds that no real dictionary comes near, which keep a hostile one from
// taking unbounded time or memory: the fields a dictionary may declare (after
// COBOL's OCCURS are expanded), and the largest column, width, count or
// number of lines a case may have.
inline constexpr long kMaxDictionaryFields = 100000;
inline constexpr long kMaxColumn = 100000;

// The most words a reader cuts one dictionary (or one SPSS command) into: no
// real one comes near, and a hostile text is refused before its words take
// much memory.
inline constexpr std::size_t kMaxWords = 10 * kMaxDictionaryFields;

// Adds the field, refusing a place beyond the bounds or a dictionary with too
// many fields.
void AddField(Dictionary& dictionary, DictionaryField field);

void AddRemark(Dictionary& dictionary, long sourceLine, std::string text);
