// The layout lines the fuzzer once failed on, kept in fuzz/regressions: each
// is read as a field or refused with 252, never a crash (the sanitizer build
// turns undefined behaviour into one).

#include "layout/layout.h"
#include "run/options.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool AcceptedOrRefused(int status) {
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 252);
}

TEST(LayoutLineRegressionDeathTest, EveryKeptInputIsReadOrRefused) {
  const std::string folder = SourcePath("fuzz/regressions/layout_line");
  const std::vector<std::string> names = ListFolder(folder);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string record = ReadFile(folder + "/" + name);
    EXPECT_EXIT(
        {
          options.verbose = 0;
          FieldSpec field;
          ParseLayoutLine(record.data(), field, 1);
          std::exit(0);
        },
        AcceptedOrRefused, "");
  }
}

}  // namespace
