// Worksheet names made from the input's name.

#include "xlsx/sheet_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  std::string input;
  std::int64_t part;
  std::string name;
};

class WorksheetNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(WorksheetNames, FollowTheRule) {
  EXPECT_EQ(WorksheetName(GetParam().input, GetParam().part), GetParam().name) << GetParam().input;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WorksheetNames, ::testing::Values(
    NameCase{"sales.txt", 1, "sales"},
    NameCase{"data/in.dat", 1, "in"},
    NameCase{"/srv/data/june.2024.txt", 1, "june.2024"},
    NameCase{"noextension", 1, "noextension"},
    NameCase{"sales.txt", 2, "sales-2"},
    NameCase{"sales.txt", 13, "sales-13"},
    NameCase{"a[b]c:d*e?f.txt", 1, "a_b_c_d_e_f"},
    // A backslash separates folders, as in every file name the program takes.
    NameCase{"back\\slash.txt", 1, "slash"},
    NameCase{"tab\tand\x01" "bell.txt", 1, "tab_and_bell"},
    // 31 characters at most, counted as characters, the suffix within them.
    NameCase{"abcdefghijklmnopqrstuvwxyz0123456789.txt", 1, "abcdefghijklmnopqrstuvwxyz01234"},
    NameCase{"abcdefghijklmnopqrstuvwxyz0123456789.txt", 2, "abcdefghijklmnopqrstuvwxyz012-2"},
    NameCase{"abcdefghijklmnopqrstuvwxyz0123456789.txt", 100, "abcdefghijklmnopqrstuvwxyz0-100"},
    NameCase{"\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9.txt", 1,
             "\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9"},
    // Valid UTF-8 stays; other bytes are read as code page 850.
    NameCase{"M\xC3\xBCnchen.txt", 1, "M\xC3\xBCnchen"},
    NameCase{"M\x81nchen.txt", 1, "M\xC3\xBCnchen"},
    NameCase{"'quoted'.txt", 1, "_quoted_"},
    NameCase{"'quoted'.txt", 2, "_quoted'-2"},
    NameCase{".txt", 1, "Sheet"},
    NameCase{".txt", 2, "Sheet-2"},
    NameCase{"History.txt", 1, "History_"},
    NameCase{"HISTORY.txt", 1, "HISTORY_"},
    NameCase{"History.txt", 2, "History-2"},
    NameCase{"Histories.txt", 1, "Histories"}));
// clang-format on

}  // namespace
