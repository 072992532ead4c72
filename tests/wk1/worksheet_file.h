#pragma once
// Writing worksheets in-process for the tests of the record writers: the
// run's worksheet is opened in a temporary folder, written by the test and
// closed, and its bytes read back.

#include "layout/layout.h"
#include "run/options.h"
#include "support/run.h"
#include "wk1/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

// Keeps the process-wide options as they were before the test.
class OptionsGuard {
 public:
  OptionsGuard() : saved_(options) {}
  ~OptionsGuard() { options = saved_; }
  OptionsGuard(const OptionsGuard&) = delete;
  OptionsGuard& operator=(const OptionsGuard&) = delete;

 private:
  Options saved_;
};

// The bytes of a worksheet written by `write` into `folder`/out.wk1.
inline std::string WrittenBytes(const TempFolder& folder,
                                const std::function<void(Wk1Output&)>& write,
                                std::size_t capacity = sizeof worksheet.buffer) {
  options.outputName = folder / "out.wk1";
  worksheet.capacity = capacity;
  EXPECT_TRUE(OpenOutput(worksheet, options.outputName));
  write(worksheet);
  CloseOutput(worksheet);
  worksheet.capacity = sizeof worksheet.buffer;
  return ReadFile(options.outputName);
}

// A field of the layout.
inline FieldSpec Field(const char* label, std::int16_t length, const char* descriptor,
                       std::int16_t column, std::uint8_t include = 1) {
  FieldSpec field;
  std::strncpy(field.label, label, sizeof field.label - 1);
  field.length = length;
  std::strncpy(field.descriptor, descriptor, sizeof field.descriptor - 1);
  field.column = column;
  field.include = include;
  return field;
}

// Expects the worksheet bytes to be `expectedHex`, naming the first differing
// record on a mismatch.
#define EXPECT_WORKSHEET(actual, expectedHex)                                   \
  do {                                                                          \
    const std::string expectedBytes = HexBytes(expectedHex);                    \
    EXPECT_EQ(actual, expectedBytes) << FirstDifference(expectedBytes, actual); \
  } while (0)
