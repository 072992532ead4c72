// Which notation a dictionary is written in: by name, by its content (each
// of the shared dictionaries reads as its own notation and no other), and
// by its extension.

#include "dictionary/notation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how a notation is found from a dictionary's text, from a notation's name and from a
// file's extension. ReadFixture loads the shared dictionaries from the source tree, and
// NotationsOfText must find in each the one notation listed beside its path. The other tests use
// short texts and names written in place.
std::string ReadFixture(const std::string& relative) {
  // Binary mode keeps line ends and other bytes as they are in the file on every platform.
  std::ifstream file(std::string(KOLVERTA_SOURCE_DIR) + "/tests/fixtures/dictionaries/" + relative, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened adds nothing here, so the caller gets an empty text and no error.
  text << file.rdbuf();
  return text.str();
}

TEST(Notation, EachSharedDictionaryReadsAsItsOwnNotationAlone) {
  const std::pair<const char*, Notation> dictionaries[] = {
      {"sas/parole-survey-1994/parole_survey.sas", Notation::kSas},
      {"sas/nibrs-2000-batch-header/nibrs_2000_batch_header1.sas", Notation::kSas},
      {"spss/jail-survey-1987/jail_survey_1987.sps", Notation::kSpss},
      {"spss/shr-2015/example_setup.sps", Notation::kSpss},
      {"stata/nsfg-2002-fempreg/2002FemPreg.dct", Notation::kStata},
      {"stata/nsfg-2006-2010-fempreg/2006_2010_FemPregSetup.dct", Notation::kStata},
      {"cobol/cobrix-display-num/test19_display_num.cob", Notation::kCobol},
      {"cobol/cobrix-nested-filler/test10_copybook.cob", Notation::kCobol},
      {"cobol/jsonifier-ascii-book/ASCII_BOOK.cob", Notation::kCobol},
  };
  for (const auto& [path, notation] : dictionaries) {
    const std::string text = ReadFixture(path);
    // Tells a missing fixture apart from a wrong answer, and ends the test at the first one.
    ASSERT_FALSE(text.empty()) << path;
    // The whole list is compared, so a second notation found in the text fails as much as a
    // missing one.
    EXPECT_EQ(NotationsOfText(text), std::vector<Notation>{notation}) << path;
  }
}

TEST(Notation, TextOfNoNotationAndTextOfTwo) {
  EXPECT_TRUE(NotationsOfText("Just some words.\nAnd more.\n").empty());
  EXPECT_TRUE(NotationsOfText("").empty());
  // Both notations are expected, in this order, since vectors compare element by element.
  EXPECT_EQ(NotationsOfText("INPUT A 1-2;\n\nDATA LIST / A 1-2.\n"),
            (std::vector<Notation>{Notation::kSas, Notation::kSpss}));
}

TEST(Notation, ByNameAndByExtension) {
  EXPECT_EQ(NotationNamed("SAS"), Notation::kSas);
  EXPECT_EQ(NotationNamed("spss"), Notation::kSpss);
  EXPECT_EQ(NotationNamed("Stata"), Notation::kStata);
  EXPECT_EQ(NotationNamed("cobol"), Notation::kCobol);
  // An unknown name gives no value, not a default notation.
  EXPECT_EQ(NotationNamed("fortran"), std::nullopt);
  EXPECT_EQ(NotationOfExtension("dir/x.SAS"), Notation::kSas);
  EXPECT_EQ(NotationOfExtension("x.sps"), Notation::kSpss);
  EXPECT_EQ(NotationOfExtension("x.spss"), Notation::kSpss);
  EXPECT_EQ(NotationOfExtension("x.dct"), Notation::kStata);
  EXPECT_EQ(NotationOfExtension("x.dic"), Notation::kStata);
  EXPECT_EQ(NotationOfExtension("x.cpy"), Notation::kCobol);
  EXPECT_EQ(NotationOfExtension("x.cbl"), Notation::kCobol);
  EXPECT_EQ(NotationOfExtension("x.copy"), Notation::kCobol);
  // The dot belongs to the folder; the file name x has no extension.
  EXPECT_EQ(NotationOfExtension("a.cob/x"), std::nullopt);
  // A name that is only a dot and letters counts as having no extension.
  EXPECT_EQ(NotationOfExtension(".sas"), std::nullopt);
  EXPECT_EQ(NotationOfExtension("x.txt"), std::nullopt);
}

}  // namespace
