// The lines of a data file as the guess reads them: every line, or a
// sample spread over the file after the first lines.

#include "guess/data_lines.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The three vectors grow together, one entry for each line delivered, so an index means the same
// line in all of them.
struct Read {
  std::vector<std::string> texts;
  std::vector<std::int64_t> numbers;
  std::vector<bool> tooLong;
};

Read ReadAll(const std::string& contents, std::int64_t sample = 0, std::int64_t head = 16) {
  TempFolder folder;
  WriteFile(folder / "data.txt", contents);
  DataLines lines;
  EXPECT_TRUE(OpenDataLines(lines, folder / "data.txt", sample));
  Read read;
  EXPECT_TRUE(ReadDataPass(lines, head, [&](const DataLine& line) {
    read.texts.emplace_back(line.text);
    read.numbers.push_back(line.number);
    read.tooLong.push_back(line.tooLong);
    return true;
  }));
  CloseDataLines(lines);
  return read;
}

TEST(DataLines, ReadsEveryLineAsTheConverterDoes) {
  const Read read = ReadAll("first\r\nsecond\n\nlast");
  EXPECT_EQ(read.texts, (std::vector<std::string>{"first", "second", "", "last"}));
  EXPECT_EQ(read.numbers, (std::vector<std::int64_t>{1, 2, 3, 4}));
  // The byte 0x1A ends the data, so b is the last line though no line feed follows it. The literal
  // is split because a hex escape takes every hex digit after it, and c is one.
  EXPECT_EQ(ReadAll("a\nb\x1A"
                    "c\n")
                .texts,
            (std::vector<std::string>{"a", "b"}));
}

TEST(DataLines, CutsALineLongerThanAnyRecord) {
  const std::string huge(kLongestDataLine + 10, '7');
  const std::string exact(kLongestDataLine, '8');
  // The line after the cut one must be exact: the ten characters over the limit are dropped, not
  // delivered as a line of their own.
  const Read read = ReadAll(huge + "\n" + exact + "\nnext\n");
  ASSERT_EQ(read.texts.size(), 3u);
  EXPECT_EQ(read.texts[0], huge.substr(0, kLongestDataLine));
  EXPECT_TRUE(read.tooLong[0]);
  EXPECT_EQ(read.texts[1], exact);
  EXPECT_FALSE(read.tooLong[1]);
  EXPECT_EQ(read.texts[2], "next");
}

TEST(DataLines, ASampleIsTheFirstLinesThenLinesSpreadOverTheFile) {
  std::string contents;
  for (int i = 1; i <= 1000; ++i) contents += "line " + std::to_string(i) + "\n";
  const Read read = ReadAll(contents, 50, 16);
  ASSERT_EQ(read.texts.size(), 50u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(read.texts[i], "line " + std::to_string(i + 1));
    EXPECT_EQ(read.numbers[i], static_cast<std::int64_t>(i + 1));
  }
  // Whole lines, each once, in the order of the file, from all over it.
  int previous = 16;
  for (std::size_t i = 16; i < read.texts.size(); ++i) {
    // Text that began in the middle of a line would lack this prefix.
    ASSERT_EQ(read.texts[i].rfind("line ", 0), 0u) << read.texts[i];
    const int n = std::stoi(read.texts[i].substr(5));
    EXPECT_GT(n, previous);
    // A line from beyond the head carries 0 in place of its number.
    EXPECT_EQ(read.numbers[i], 0);
    previous = n;
  }
  // 34 lines are spread over the 984 after the head, about one in 29, so the last should fall
  // among the final fifty.
  EXPECT_GT(previous, 950);
}

TEST(DataLines, ASampleLargerThanTheFileReadsNoLineTwice) {
  std::string contents;
  for (int i = 1; i <= 40; ++i) contents += std::to_string(i) + "\n";
  const Read read = ReadAll(contents, 500, 16);
  const std::set<std::string> distinct(read.texts.begin(), read.texts.end());
  EXPECT_EQ(distinct.size(), read.texts.size());
  EXPECT_LE(read.texts.size(), 40u);
  EXPECT_GE(read.texts.size(), 30u);
}

TEST(DataLines, StopsWhenToldAndRefusesWhatIsNoFile) {
  TempFolder folder;
  WriteFile(folder / "data.txt", "1\n2\n3\n");
  DataLines lines;
  ASSERT_TRUE(OpenDataLines(lines, folder / "data.txt", 0));
  int seen = 0;
  // The callback returns true at 1 and false at 2, so the third line is not delivered; a pass
  // stopped this way still counts as a success.
  EXPECT_TRUE(ReadDataPass(lines, 16, [&](const DataLine&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  CloseDataLines(lines);
  DataLines missing;
  EXPECT_FALSE(OpenDataLines(missing, folder / "none.txt", 0));
  DataLines directory;
  EXPECT_FALSE(OpenDataLines(directory, folder.path(), 0));
}

}  // namespace
