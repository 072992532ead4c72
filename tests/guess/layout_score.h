#pragma once
// The shared layout scorer's rule (tools/layout-score, handed to the
// project), ported so that the suite computes the score itself: a field of a
// guessed layout matches a documented one when the data columns they cover
// (columns with a character other than white space on some line) are the
// same; where a gutter goes does not matter. The F1 over fields and the
// kinds (the first letter of the descriptor) of the matched fields.

#include "guess/layout_guess.h"

#include <string>
#include <utility>
#include <vector>

// The lines of a guessed layout with the fields' names as labels (the
// program makes labels of them; the layout reader takes them as they are).
std::vector<std::string> GuessedLayoutLines(const LayoutGuess& guess);

// One included field of a layout: its columns [start, end) and kind letter.
struct ScoredField {
  int start = 0;
  int end = 0;
  char kind = 'L';
};

// The included fields of a layout's text, as the scorer reads them: lines
// split at runs of commas, the width read as an integer (a line without one
// is skipped), a field left out only by N in the fourth token.
std::vector<ScoredField> ScoredLayout(const std::string& text);

// The data's lines as the scorer reads the file (Latin-1, universal line
// ends, Python's splitlines).
std::vector<std::string> ScoredLines(const std::string& bytes);

struct LayoutScore {
  double recall = 0;
  double precision = 0;
  double f1 = 0;
  int documented = 0;                        // documented fields that cover data columns
  std::vector<std::pair<char, char>> kinds;  // (documented, guessed) of every matched field
};

LayoutScore ScoreLayout(const std::vector<ScoredField>& documented, const std::vector<ScoredField>& guessed,
                        const std::vector<std::string>& lines);
