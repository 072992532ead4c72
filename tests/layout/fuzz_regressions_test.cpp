// The layout lines the fuzzer once failed on, kept in fuzz/regressions: each
// is read as a field or refused with 252, never a crash (the sanitizer build
// turns undefined behaviour into one).

#include "layout/layout.h"
#include "run/options.h"
#include "run/run_fault.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LayoutLineRegression, EveryKeptInputIsReadOrRefused) {
  const std::string folder = SourcePath("fuzz/regressions/layout_line");
  const std::vector<std::string> names = ListFolder(folder);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string record = ReadFile(folder + "/" + name);
    options.verbose = 0;
    FieldSpec field;
    try {
      ParseLayoutLine(record.data(), field, 1);
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.errorlevel, 252);
    }
    options.verbose = 1;
  }
}

}  // namespace
