#pragma once
// Shared by the converter tests: the cells a converter writes into a fresh
// worksheet, and a plain-text screen for checking its messages.

#include "console/renderer.h"
#include "console/screen.h"
#include "support/run.h"
#include "support/wk1_reader.h"
#include "wk1/output.h"
#include "wk1/worksheet_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

// The cells a converter wrote into a fresh worksheet.
inline std::map<std::pair<int, int>, Wk1Cell> ConvertedCells(
    const std::function<void(Wk1Output&)>& write) {
  TempFolder folder;
  std::string bytes = WrittenBytes(folder, write);
  auto records = ParseWk1(bytes);
  EXPECT_TRUE(records.has_value());
  return records ? Wk1Cells(*records) : std::map<std::pair<int, int>, Wk1Cell>{};
}

// Messages go to standard output as plain text during the test, whatever
// standard output is, and the screen is left as it was found.
class PlainTextScreen {
 public:
  PlainTextScreen() {
    ResetScreen();
    SetDisplay(Display::kPlainText);
  }
  ~PlainTextScreen() { ResetScreen(); }
  PlainTextScreen(const PlainTextScreen&) = delete;
  PlainTextScreen& operator=(const PlainTextScreen&) = delete;
};
