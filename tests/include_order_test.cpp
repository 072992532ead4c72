// The folders of src/ are layered: each includes only folders below it in
// kOrder (and its own), so that dependencies run one way, from the driver
// down to the platform. Reads the #include lines of every file under src/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The folders of src/, lowest first.
constexpr std::string_view kOrder[] = {"platform", "run", "layout", "wk1", "xlsx", "csv", "console",
                                       "convert", "guess", "driver", "dictionary", "layout_tool"};

// The place of a folder in the order; -1 when it has none.
int Rank(std::string_view folder) {
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (kOrder[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

std::string_view TrimLeft(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The name of a quoted #include on the line, or nothing when the line is not
// one. System headers in angle brackets are not the program's own.
std::string IncludedName(std::string_view line) {
  line = TrimLeft(line);
  if (line.empty() || line[0] != '#') return "";
  line = TrimLeft(line.substr(1));
  constexpr std::string_view kInclude = "include";
  if (line.substr(0, kInclude.size()) != kInclude) return "";
  line = TrimLeft(line.substr(kInclude.size()));
  if (line.empty() || line[0] != '"') return "";
  std::size_t end = line.find('"', 1);
  if (end == std::string_view::npos) return "";
  return std::string(line.substr(1, end - 1));
}

// What runs against the order in the text of a file of `folder`, one
// message a fault; an include without a folder stays in the file's own.
std::vector<std::string> OrderFaults(const std::string& file, const std::string& folder,
                                     const std::string& text, int* includes = nullptr) {
  std::vector<std::string> faults;
  int rank = Rank(folder);
  if (rank < 0) faults.push_back(file + ": src/" + folder + " has no place in the order");
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    std::string name = IncludedName(line);
    if (name.empty()) continue;
    if (includes) ++*includes;
    std::size_t slash = name.find('/');
    std::string target = slash == std::string::npos ? folder : name.substr(0, slash);
    int targetRank = Rank(target);
    if (targetRank < 0) {
      faults.push_back(file + ":" + std::to_string(lineNumber) + ": " + name +
                       " is in no folder of the order");
    } else if (rank >= 0 && targetRank > rank) {
      faults.push_back(file + ":" + std::to_string(lineNumber) + ": " + folder + " includes " +
                       name + ", which is above it");
    }
  }
  return faults;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(IncludeOrder, EveryFileOfSrcIncludesOnlyItsOwnFolderAndFoldersBelowIt) {
  const std::filesystem::path source = std::filesystem::path(KOLVERTA_SOURCE_DIR) / "src";
  std::vector<std::string> faults;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::filesystem::path relative = entry.path().lexically_relative(source);
    std::string file = "src/" + relative.generic_string();
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) {
      faults.push_back(file + ": a file of src/ belongs in one of its folders");
      continue;
    }
    int includes = 0;
    std::vector<std::string> found =
        OrderFaults(file, relative.begin()->string(), ReadWhole(entry.path()), &includes);
    faults.insert(faults.end(), found.begin(), found.end());
    // Every source file includes at least its own header, so a file without
    // includes means they were not read.
    if (relative.extension() == ".cpp") {
      EXPECT_GT(includes, 0) << file;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
  std::string report;
  for (const std::string& fault : faults) report += fault + "\n";
  EXPECT_TRUE(faults.empty()) << report;
}

// The one module that knows libxlsxwriter is the only file that includes
// its headers.
TEST(IncludeOrder, OnlyTheWorkbookModuleIncludesTheLibrarysHeaders) {
  const std::filesystem::path source = std::filesystem::path(KOLVERTA_SOURCE_DIR) / "src";
  std::vector<std::string> including;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::istringstream lines(ReadWhole(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      std::string_view text = TrimLeft(line);
      if (text.substr(0, 1) != "#") continue;
      text = TrimLeft(text.substr(1));
      if (text.substr(0, 7) != "include") continue;
      text = TrimLeft(text.substr(7));
      if (text.substr(0, 11) == "<xlsxwriter" || text.substr(0, 11) == "\"xlsxwriter") {
        including.push_back(entry.path().lexically_relative(source).generic_string());
      }
    }
  }
  EXPECT_EQ(including, std::vector<std::string>{"xlsx/workbook.cpp"});
}

struct OrderCase {
  const char* folder;
  const char* text;
  std::size_t faults;
};

class IncludeOrderCases : public ::testing::TestWithParam<OrderCase> {};

TEST_P(IncludeOrderCases, FindsEveryIncludeThatRunsAgainstTheOrder) {
  const OrderCase& c = GetParam();
  std::vector<std::string> faults = OrderFaults("file", c.folder, c.text);
  EXPECT_EQ(faults.size(), c.faults) << c.folder << ": " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeOrderCases,
    ::testing::Values(OrderCase{"wk1", "#include \"wk1/cells.h\"\n#include \"run/options.h\"\n", 0},
                      OrderCase{"driver", "#include \"convert/rows.h\"\n#include \"platform/files.h\"\n", 0},
                      OrderCase{"wk1", "#include \"console/screen.h\"\n", 1},
                      OrderCase{"run", "#include \"platform/files.h\"\n#include \"driver/driver.h\"\n", 1},
                      OrderCase{"platform", "#include \"run/options.h\"\n", 1},
                      OrderCase{"layout", "  #  include   \"convert/scan.h\"  // spacing\n", 1},
                      OrderCase{"convert", "#include \"local.h\"\n#include <vector>\n", 0},
                      OrderCase{"console", "// #include \"driver/driver.h\"\n", 0},
                      OrderCase{"console", "#include \"extra/thing.h\"\n", 1},
                      OrderCase{"extra", "#include \"platform/files.h\"\n", 1}));

}  // namespace
