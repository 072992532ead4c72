/*
 * Keeps the limits and wording of each output kind in one constant table and answers from it for
 * the kind the run writes. A letter is searched for, but the run's kind is found by using its enum
 * value as an index, so the order of the table matters. The row limits are worked out from
 * `options` at each call, so the kind and the heading setting must be set before.
 */
#include "run/output_kinds.h"

#include "run/options.h"

#include <cctype>
#include <cstdint>
#include <iterator>

namespace {

// clang-format off
constexpr OutputKindInfo kOutputKinds[] = {
    {OutputKind::kWk1,  'w', ".WK1",  "WK1",  256,
     "Number of included columns exceeds 1-2-3 maximum of 256",
     8192,    false, "File has more rows than 1-2-3 maximum of 8192",                true},
    {OutputKind::kXlsx, 'x', ".xlsx", "XLSX", kMostColumns,
     "Number of included columns exceeds the XLSX maximum of 16384",
     1048576, true,  "File has more rows than the XLSX maximum of 1048576 rows",  true},
    {OutputKind::kCsv,  'c', ".csv",  "CSV",  kMostColumns,
     "Number of included columns exceeds the CSV maximum of 16384",
     0,       false, "",                                                          false},
};
// clang-format on

constexpr bool EveryKindInOrder() {
  for (std::size_t i = 0; i < std::size(kOutputKinds); ++i) {
    if (static_cast<std::size_t>(kOutputKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(EveryKindInOrder(), "kOutputKinds holds the kinds in the order of OutputKind");

}  // namespace

const OutputKindInfo* OutputKindOfLetter(char letter) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const OutputKindInfo& kind : kOutputKinds) {
    if (letter != '\0' && kind.letter == lower) return &kind;
  }
  return nullptr;
}

const OutputKindInfo& RunKind() {
  return kOutputKinds[static_cast<std::size_t>(options.outputKind)];
}

std::int64_t LinesPerWorksheet() {
  const OutputKindInfo& kind = RunKind();
  // With this limit WorksheetCount gives 1 without a case of its own.
  if (kind.mostRows == 0) return INT64_MAX;
  return kind.mostRows - (kind.headingRowCounts && options.titles ? 1 : 0);
}

std::int64_t WorksheetCount(std::int64_t lines) {
  const std::int64_t each = LinesPerWorksheet();
  // Rounds up without a sum that could overflow: with 8192 each, 8192 lines give 1 and 8193 give
  // 8192 / 8192 + 1 = 2.
  return lines <= each ? 1 : (lines - 1) / each + 1;
}

std::string KeptRowsDetail(std::int64_t lines) {
  return "\nOutput file will contain the first " + std::to_string(lines) + " rows";
}
