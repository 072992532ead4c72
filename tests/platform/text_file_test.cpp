#include "platform/text_file.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads the open file to its end with the limit and closes it; returns the
// pieces as read. Each piece is said to hold a NUL when it does.
std::vector<std::string> ReadAllPieces(TextFile& file, std::size_t limit) {
  std::vector<std::string> pieces;
  std::vector<char> buffer(limit + 1, 'x');
  bool holdsNul = false;
  while (std::size_t count = ReadTextLine(file, buffer.data(), limit, &holdsNul)) {
    EXPECT_EQ(buffer[count], '\0');
    pieces.emplace_back(buffer.data(), count);
    EXPECT_EQ(holdsNul, pieces.back().find('\0') != std::string::npos) << ::testing::PrintToString(pieces.back());
  }
  CloseTextFile(file);
  return pieces;
}

// The same, each plain line taken by TakePlainLine or, every other one,
// found where it lies by FindPlainLine (its line feed put back), and every
// other read with ReadTextLine.
std::vector<std::string> TakeAllPieces(TextFile& file, std::size_t limit) {
  std::vector<std::string> pieces;
  std::vector<char> buffer(limit + 2, 'x');
  for (bool inPlace = false;; inPlace = !inPlace) {
    std::size_t length = 0;
    const char* line = inPlace ? FindPlainLine(file, limit, length) : nullptr;
    if (line) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(line);
      EXPECT_TRUE(bytes >= file.buffer && bytes + length < file.buffer + file.end);
      EXPECT_EQ(line[length], '\n');
      pieces.emplace_back(std::string(line, length) + "\n");
      EXPECT_EQ(pieces.back().find_first_of(std::string("\r\x1A\0", 3)), std::string::npos);
      continue;
    }
    const long plain = inPlace ? -1 : TakePlainLine(file, buffer.data(), limit);
    if (plain >= 0) {
      EXPECT_EQ(buffer[static_cast<std::size_t>(plain)], '\0');
      pieces.emplace_back(std::string(buffer.data(), static_cast<std::size_t>(plain)) + "\n");
      EXPECT_EQ(pieces.back().find_first_of(std::string("\r\x1A\0", 3)), std::string::npos);
      continue;
    }
    const std::size_t count = ReadTextLine(file, buffer.data(), limit);
    if (count == 0) break;
    pieces.emplace_back(buffer.data(), count);
  }
  CloseTextFile(file);
  return pieces;
}

// Reads the whole file with the limit and returns the pieces as read.
std::vector<std::string> ReadPieces(const std::string& contents, std::size_t limit) {
  TempFolder folder;
  WriteFile(folder / "in.txt", contents);
  static TextFile file;
  EXPECT_TRUE(OpenTextFile(file, folder / "in.txt"));
  return ReadAllPieces(file, limit);
}

// The same contents held in memory.
std::vector<std::string> ReadPiecesInMemory(const std::string& contents, std::size_t limit) {
  static TextFile file;
  OpenTextInMemory(file, contents);
  return ReadAllPieces(file, limit);
}

struct ReadCase {
  const char* name;
  std::string contents;
  std::size_t limit;
  std::vector<std::string> pieces;
};

class TextFileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextFileReading, GivesThePiecesOfTextMode) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadPieces(c.contents, c.limit), c.pieces);
}

TEST_P(TextFileReading, GivesTheSamePiecesFromTextInMemory) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadPiecesInMemory(c.contents, c.limit), c.pieces);
}

// Counts the pieces of the contents held in memory, up to `most`, as the
// scan counts them; then reads the rest with ReadTextLine, so that where
// the count left the reading shows.
std::int64_t CountPieces(const std::string& contents, std::size_t limit, std::int64_t most,
                         std::vector<std::string>* rest = nullptr) {
  static TextFile file;
  OpenTextInMemory(file, contents);
  TextPieces pieces;
  while (CountTextPieces(file, limit, most, pieces)) {
  }
  if (rest) *rest = ReadAllPieces(file, limit);
  CloseTextFile(file);
  return pieces.count;
}

TEST_P(TextFileReading, CountsThePiecesItGivesWithoutReadingThem) {
  const ReadCase& c = GetParam();
  const auto all = static_cast<std::int64_t>(c.pieces.size());
  EXPECT_EQ(CountPieces(c.contents, c.limit, INT64_MAX), all);
  // Stopped after the first piece, the reading goes on with the second.
  if (all < 1) return;
  std::vector<std::string> rest;
  EXPECT_EQ(CountPieces(c.contents, c.limit, 1, &rest), 1);
  EXPECT_EQ(rest, std::vector<std::string>(c.pieces.begin() + 1, c.pieces.end()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileReading,
    ::testing::Values(
        ReadCase{"Empty", "", 10, {}},
        ReadCase{"LineFeedEndsALine", "ab\ncd\n", 10, {"ab\n", "cd\n"}},
        ReadCase{"LastLineWithoutLineFeed", "ab\ncd", 10, {"ab\n", "cd"}},
        ReadCase{"TwoLineFeedsAtTheEndGiveAnEmptyLine", "ab\n\n", 10, {"ab\n", "\n"}},
        ReadCase{"CarriageReturnLineFeed", "ab\r\ncd\r\n", 10, {"ab\n", "cd\n"}},
        ReadCase{"LoneCarriageReturnIsDropped", "a\rb\r\n\r\n", 10, {"ab\n", "\n"}},
        ReadCase{"CarriageReturnsDoNotCountTowardsTheLimit", "\r\r\rabc\n", 3, {"abc", "\n"}},
        ReadCase{"CtrlZEndsTheFile", "ab\ncd\x1A" "ef\ngh\n", 10, {"ab\n", "cd"}},
        ReadCase{"CtrlZAtTheStartOfALine", "ab\n\x1A" "cd\n", 10, {"ab\n"}},
        ReadCase{"LimitCutsALongLine", "abcdefg\n", 3, {"abc", "def", "g\n"}},
        ReadCase{"LineOfExactlyTheLimitLeavesItsLineFeed", "abc\n", 3, {"abc", "\n"}},
        ReadCase{"NulBytesAreCharacters", std::string("a\0b\n", 4), 10,
                 {std::string("a\0b\n", 4)}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });
// clang-format on

TEST(TextFile, ReadsAcrossItsBufferBoundary) {
  std::string contents;
  for (int i = 0; i < 30000; ++i) contents += "line\r\n";
  for (auto read : {ReadPieces, ReadPiecesInMemory}) {
    std::vector<std::string> pieces = read(contents, 10);
    ASSERT_EQ(pieces.size(), 30000u);
    for (const auto& piece : pieces) ASSERT_EQ(piece, "line\n");
  }
}

// Texts of every mix of the characters that end or cut a piece, read in
// small reads and counted with small limits: the count is that of the
// pieces ReadTextLine gives, from a file and from memory, and a count
// stopped partway leaves the reading where ReadTextLine would.
TEST(TextFile, CountsThePiecesOfEveryMixAsItReadsThem) {
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x1A', '\0'};
  std::uint32_t seed = 12345;
  TempFolder folder;
  for (int text = 0; text < 300; ++text) {
    std::string contents;
    const int length = text % 40;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::uint32_t pick = (seed >> 16) % 100;
      // Ctrl-Z now and then, so that most texts go on past a few lines.
      contents += alphabet[pick < 40 ? 0 : pick < 55 ? 1
                                       : pick < 60   ? 5
                                       : pick < 75   ? 2
                                       : pick < 97   ? 3
                                                     : 4];
    }
    for (std::size_t limit = 1; limit <= 6; ++limit) {
      SCOPED_TRACE(::testing::PrintToString(contents) + " limit " + std::to_string(limit));
      const std::vector<std::string> pieces = ReadPiecesInMemory(contents, limit);
      const auto all = static_cast<std::int64_t>(pieces.size());
      EXPECT_EQ(CountPieces(contents, limit, INT64_MAX), all);
      for (std::int64_t most = 1; most < all; ++most) {
        std::vector<std::string> rest;
        ASSERT_EQ(CountPieces(contents, limit, most, &rest), most);
        ASSERT_EQ(rest, std::vector<std::string>(pieces.begin() + most, pieces.end()));
      }
      // From a file in reads of three bytes, across the buffer's refills.
      WriteFile(folder / "in.txt", contents);
      FailTextReadNumber(0, 3);
      // Plain lines taken whole, the others read, give the same pieces.
      static TextFile taken;
      ASSERT_TRUE(OpenTextFile(taken, folder / "in.txt"));
      EXPECT_EQ(TakeAllPieces(taken, limit), pieces);
      OpenTextInMemory(taken, contents);
      EXPECT_EQ(TakeAllPieces(taken, limit), pieces);
      static TextFile file;
      ASSERT_TRUE(OpenTextFile(file, folder / "in.txt"));
      // Every second piece's place marked as it is counted.
      std::vector<std::int64_t> marks;
      TextPieces counted;
      counted.markEvery = 2;
      counted.marks = &marks;
      while (CountTextPieces(file, limit, INT64_MAX, counted)) {
      }
      CloseTextFile(file);
      EXPECT_EQ(counted.count, all);
      // The marks are where ReadTextLine stands before those pieces, and a
      // second reading from a mark gives the pieces from there on. (A count
      // that ends on a multiple marks where a further piece would begin,
      // which nothing reads.)
      std::vector<std::int64_t> places;
      ASSERT_TRUE(OpenTextFile(file, folder / "in.txt"));
      std::vector<char> line(limit + 1);
      for (std::int64_t piece = 0;; ++piece) {
        const std::int64_t place = TextFilePosition(file);
        if (ReadTextLine(file, line.data(), limit) == 0) break;
        if (piece > 0 && piece % 2 == 0) places.push_back(place);
      }
      ASSERT_GE(marks.size(), places.size());
      // Marked up to the fourth piece only, the count leaves the first two
      // of those marks.
      static TextFile counting;
      ASSERT_TRUE(OpenTextFile(counting, folder / "in.txt"));
      std::vector<std::int64_t> firstMarks;
      TextPieces countedUntil;
      countedUntil.markEvery = 2;
      countedUntil.markUntil = 4;
      countedUntil.marks = &firstMarks;
      while (CountTextPieces(counting, limit, INT64_MAX, countedUntil)) {
      }
      CloseTextFile(counting);
      EXPECT_EQ(firstMarks, std::vector<std::int64_t>(marks.begin(), marks.begin() + std::min<std::size_t>(marks.size(), 2)));
      marks.resize(places.size());
      EXPECT_EQ(marks, places);
      for (std::size_t mark = 0; mark < marks.size(); ++mark) {
        static TextFile again;
        ASSERT_TRUE(OpenTextFileAt(again, file, marks[mark]));
        std::vector<std::string> rest;
        while (std::size_t size = ReadTextLine(again, line.data(), limit)) rest.emplace_back(line.data(), size);
        CloseTextFile(again);
        EXPECT_EQ(rest, std::vector<std::string>(pieces.begin() + 2 * static_cast<long>(mark + 1), pieces.end()));
      }
      CloseTextFile(file);
      FailTextReadNumber(0);
    }
  }
}

TEST(TextFile, RewindsAndMeasuresAFileAndTextInMemory) {
  const std::string contents =
      "one\r\ntwo\x1A"
      "junk";
  TempFolder folder;
  WriteFile(folder / "in.txt", contents);
  for (bool inMemory : {false, true}) {
    static TextFile file;
    if (inMemory) {
      OpenTextInMemory(file, contents);
    } else {
      ASSERT_TRUE(OpenTextFile(file, folder / "in.txt"));
    }
    std::int64_t length = 0;
    ASSERT_TRUE(TextFileLength(file, length));
    EXPECT_EQ(length, 13);
    char buffer[16];
    while (ReadTextLine(file, buffer, 15) > 0) {
    }
    ASSERT_TRUE(RewindTextFile(file));
    ASSERT_EQ(ReadTextLine(file, buffer, 15), 4u);
    EXPECT_STREQ(buffer, "one\n");
    CloseTextFile(file);
  }
}

TEST(TextFile, RefusesWhatIsNotAnOrdinaryReadableFile) {
  TempFolder folder;
  static TextFile file;
  EXPECT_FALSE(OpenTextFile(file, folder / "missing.txt"));
  EXPECT_FALSE(OpenTextFile(file, folder.path()));
}

TEST(TextFile, AFailedReadEndsTheReadingAndIsToldFromTheEnd) {
  TempFolder folder;
  WriteFile(folder / "in.txt", "ab\ncd\n");
  static TextFile file;
  char line[8];
  // One byte a read: the fifth read is the one of the d.
  FailTextReadNumber(5, 1);
  ASSERT_TRUE(OpenTextFile(file, folder / "in.txt"));
  EXPECT_EQ(ReadTextLine(file, line, 6), 3u);
  EXPECT_FALSE(file.failed);
  EXPECT_EQ(ReadTextLine(file, line, 6), 1u) << "the c read before the failure";
  EXPECT_TRUE(file.failed);
  EXPECT_EQ(ReadTextLine(file, line, 6), 0u);
  // Read again from the start, the file reads to its end.
  ASSERT_TRUE(RewindTextFile(file));
  EXPECT_FALSE(file.failed);
  EXPECT_EQ(ReadTextLine(file, line, 6), 3u);
  EXPECT_EQ(ReadTextLine(file, line, 6), 3u);
  EXPECT_EQ(ReadTextLine(file, line, 6), 0u);
  EXPECT_FALSE(file.failed) << "the end of the file is no failure";
  CloseTextFile(file);
  FailTextReadNumber(0);
}

TEST(TextFile, GoesToAByteAndTellsWhereTheNextReadBeginsInAFileAndTextInMemory) {
  const std::string contents = "first\nsecond\r\nthird\n";
  TempFolder folder;
  WriteFile(folder / "in.txt", contents);
  for (bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "a file");
    static TextFile file;
    if (inMemory) {
      OpenTextInMemory(file, contents);
    } else {
      ASSERT_TRUE(OpenTextFile(file, folder / "in.txt"));
    }
    char line[32];
    EXPECT_EQ(TextFilePosition(file), 0);
    ASSERT_EQ(ReadTextLine(file, line, 31), 6u);
    // The buffer holds the whole text; the position is that of the reading.
    EXPECT_EQ(TextFilePosition(file), 6);
    ASSERT_EQ(ReadTextLine(file, line, 31), 7u);
    EXPECT_EQ(TextFilePosition(file), 14);
    ASSERT_TRUE(SeekTextFile(file, 8));
    EXPECT_EQ(TextFilePosition(file), 8);
    ASSERT_EQ(ReadTextLine(file, line, 31), 5u);
    EXPECT_EQ(std::string(line), "cond\n");
    ASSERT_TRUE(SeekTextFile(file, 20));
    EXPECT_EQ(ReadTextLine(file, line, 31), 0u);
    EXPECT_FALSE(SeekTextFile(file, -1));
    CloseTextFile(file);
  }
}

}  // namespace
