// The layout guess scored on real data files with documented layouts, by
// the rule of the shared scorer (layout_score.h): the nine dictionary pairs
// and the census excerpt, each held to a floor so that a change that lowers
// a score fails, and to the score of pandas' colspecs='infer' (infer_nrows
// 100), measured with the scorer and kept here since the suite has no
// pandas.

#include "guess/layout_guess.h"
#include "guess/layout_score.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScoreCase {
  const char* folder;  // under tests/fixtures/
  double pandas;       // pandas' F1
  double floor;        // the guess's F1 at least
};

// clang-format off
const ScoreCase kDictionaryCases[] = {
    {"dictionaries/cobol/cobrix-display-num",      1.0000, 1.00},
    {"dictionaries/cobol/cobrix-nested-filler",    0.0000, 0.00},
    {"dictionaries/cobol/jsonifier-ascii-book",    0.0000, 0.37},
    {"dictionaries/sas/nibrs-2000-batch-header",   0.0909, 0.40},
    {"dictionaries/sas/parole-survey-1994",        0.5208, 0.97},
    {"dictionaries/spss/jail-survey-1987",         0.0000, 0.65},
    {"dictionaries/spss/shr-2015",                 0.0842, 0.47},
    {"dictionaries/stata/nsfg-2002-fempreg",       0.1377, 0.88},
    {"dictionaries/stata/nsfg-2006-2010-fempreg",  0.0703, 0.82},
};
// clang-format on

struct Guessed {
  LayoutScore score;
  GuessOutcome outcome = GuessOutcome::kNothing;
};

Guessed ScoreGuess(const std::string& dataPath, const std::vector<ScoredField>& documented) {
  Guessed result;
  LayoutGuess guess;
  std::string failure;
  result.outcome = GuessLayout(dataPath, GuessSettings{}, guess, failure);
  std::string layout;
  for (const std::string& line : GuessedLayoutLines(guess)) layout += line + "\n";
  result.score = ScoreLayout(documented, ScoredLayout(layout), ScoredLines(ReadFile(dataPath)));
  return result;
}

// A kind is right when it is the documented one, or when the guess found a
// date or time in a field documented as a number or a text.
int RightKinds(const LayoutScore& score) {
  int right = 0;
  for (const auto& [documented, guessed] : score.kinds) {
    if (documented == guessed || ((guessed == 'D' || guessed == 'T') && (documented == 'N' || documented == 'L'))) ++right;
  }
  return right;
}

TEST(GuessScore, EveryDictionaryPairReachesItsFloorAndPandas) {
  double sum = 0;
  int rightKinds = 0;
  int matched = 0;
  for (const ScoreCase& c : kDictionaryCases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = SourcePath(std::string("tests/fixtures/") + c.folder);
    const Guessed guessed = ScoreGuess(folder + "/data.txt", ScoredLayout(ReadFile(folder + "/expected.lay")));
    ASSERT_NE(guessed.outcome, GuessOutcome::kNothing);
    EXPECT_GE(guessed.score.f1, c.floor - 1e-9);
    EXPECT_GE(guessed.score.f1, c.pandas - 1e-9);
    sum += guessed.score.f1;
    rightKinds += RightKinds(guessed.score);
    matched += static_cast<int>(guessed.score.kinds.size());
  }
  const double mean = sum / static_cast<double>(std::size(kDictionaryCases));
  EXPECT_GE(mean, 0.6) << "mean F1 over the nine pairs";
  ASSERT_GT(matched, 0);
  EXPECT_GE(static_cast<double>(rightKinds) / matched, 0.9) << rightKinds << " of " << matched << " matched fields of the right kind";
}

TEST(GuessScore, TheFileWithGuttersIsGuessedWhole) {
  const std::string folder = SourcePath("tests/fixtures/dictionaries/cobol/cobrix-display-num");
  const Guessed guessed = ScoreGuess(folder + "/data.txt", ScoredLayout(ReadFile(folder + "/expected.lay")));
  EXPECT_EQ(guessed.score.f1, 1.0);
}

// The census excerpt: real data that none of the rules was drawn from, its
// numbers left-aligned; its documented layout comes from the schema
// (column, start, length), every field text.
TEST(GuessScore, TheCensusExcerptReachesItsFloorAndPandas) {
  std::istringstream schema(ReadFile(SourcePath("tests/fixtures/census2000/census2000_geo_schema.csv")));
  std::vector<ScoredField> documented;
  std::string row;
  std::getline(schema, row);
  while (std::getline(schema, row)) {
    std::istringstream cells(row);
    std::string name, start, length;
    std::getline(cells, name, ',');
    std::getline(cells, start, ',');
    std::getline(cells, length, ',');
    const int from = std::stoi(start) - 1;
    documented.push_back({from, from + std::stoi(length), 'L'});
  }
  const Guessed guessed = ScoreGuess(SourcePath("tests/fixtures/census2000/usgeo_excerpt.upl"), documented);
  EXPECT_GE(guessed.score.f1, 0.60);
  EXPECT_GE(guessed.score.f1, 0.2424);
}

}  // namespace
