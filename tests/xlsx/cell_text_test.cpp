// The text of a label in the workbook: code page 850 in UTF-8, the escapes
// the library does not make, and the longest text a cell holds.

#include "xlsx/cell_text.h"

#include "run/code_page.h"
#include "xlsx/workbook_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct TextCase {
  std::string bytes;
  std::string text;
};

class WorkbookTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(WorkbookTextCases, IsTheTextHandedToTheLibrary) {
  std::string text = "left over";
  MakeWorkbookText(GetParam().bytes, text);
  EXPECT_EQ(text, GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WorkbookTextCases, ::testing::Values(
    TextCase{"", ""},
    TextCase{"plain text, 1 & 2 < 3", "plain text, 1 & 2 < 3"},
    TextCase{"caf\x82", "caf\xC3\xA9"},
    TextCase{"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
    // The library escapes the control characters itself; a zero byte it
    // could not even see.
    TextCase{"a\x01" "b\tc\nd", "a\x01" "b\tc\nd"},
    TextCase{std::string("a\0b", 3), "a_x0000_b"},
    // A text that reads as an escape keeps its own form.
    TextCase{"_x0041_", "_x005F_x0041_"},
    TextCase{"id_x00ff_end", "id_x005F_x00ff_end"},
    TextCase{"__x0041_", "__x005F_x0041_"},
    // ... and so does one that would read as an escape with the escape of
    // the byte after it.
    TextCase{std::string("_x0041\0", 7), "_x005F_x0041_x0000_"},
    TextCase{"_x0041\x01", "_x005F_x0041\x01"},
    TextCase{"_x0041\x1F", "_x005F_x0041\x1F"},
    TextCase{"_x0041\t", "_x0041\t"},
    TextCase{"_x0041\n", "_x0041\n"},
    TextCase{"_x004_", "_x004_"},
    TextCase{"_x00G1_", "_x00G1_"},
    TextCase{"_X0041_", "_X0041_"},
    TextCase{"_x0041", "_x0041"},
    TextCase{"snake_case_name", "snake_case_name"}));
// clang-format on

TEST(WorkbookText, IsCutToTheLongestCellTextWhereEscapesMakeItLonger) {
  std::string text;
  // 32000 bytes, as long as a field can be: every zero byte counts seven.
  std::string zeros(32000, '\0');
  MakeWorkbookText(zeros, text);
  EXPECT_EQ(text.size(), kLongestCellText / 7 * 7);
  EXPECT_EQ(text.substr(0, 14), "_x0000__x0000_");
  std::string mixed = std::string(32760, 'a') + std::string(1, '\0') + "bcdef";
  MakeWorkbookText(mixed, text);
  EXPECT_EQ(text, std::string(32760, 'a') + "_x0000_");
  std::string plain(kLongestCellText + 5, 'a');
  MakeWorkbookText(plain, text);
  EXPECT_EQ(text, std::string(kLongestCellText, 'a'));
}

// Decodes the stored text, UTF-8 and the escapes _xHHHH_, back into
// characters, from left to right as a reader does.
std::u32string ReadBack(const std::string& handed) {
  const std::string text = LibraryStoredText(handed);
  std::u32string characters;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
        text.substr(i + 2, 4).find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
      characters += static_cast<char32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      i += 7;
      continue;
    }
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2
                               : lead < 0xF0   ? 3
                                               : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F
                                  : length == 3   ? lead & 0x0F
                                                  : lead & 0x07;
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    characters += c;
    i += static_cast<std::size_t>(length);
  }
  return characters;
}

TEST(WorkbookText, RandomBytesReadBackAsTheirCharacters) {
  std::mt19937 random(23);
  std::string text;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 40, '\0');
    for (char& byte : bytes) {
      // Underscores, x and hexadecimal digits often, to make texts that
      // read as escapes.
      constexpr char kEscapeLike[] = "_x0aF_\0\x01";
      byte = random() % 3 == 0 ? kEscapeLike[random() % 8] : static_cast<char>(random() % 256);
    }
    MakeWorkbookText(bytes, text);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    std::u32string expected;
    for (char byte : bytes) expected += CodePage850Character(static_cast<unsigned char>(byte));
    EXPECT_EQ(ReadBack(text), expected) << "round " << round;
  }
}

}  // namespace
