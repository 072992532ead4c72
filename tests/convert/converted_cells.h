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

#include <cstring>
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

// The cell one field makes two ways, each in a block's cell buffer of its
// own, to be held one against the other: by the walk of a whole line (in
// `whole`) and by the converter of the field's text (in `text`). Each has
// room for one cell, the slack a whole line's walk may write past it, and
// a note.
struct TwoWaysCells {
  Octet wholeBytes[96] = {};
  Octet textBytes[96] = {};
  CellNote wholeNotes[2];
  CellNote textNotes[2];
  CellBuffer whole;
  CellBuffer text;
  TwoWaysCells() {
    whole.bytes = wholeBytes;
    whole.capacity = 64;
    whole.notes = wholeNotes;
    whole.noteCapacity = 2;
    text = whole;
    text.bytes = textBytes;
    text.notes = textNotes;
  }
  TwoWaysCells(const TwoWaysCells&) = delete;
  TwoWaysCells& operator=(const TwoWaysCells&) = delete;
};

// Expects the two ways to have written the same bytes and the same notes;
// `shown` names the field's text in a failure.
inline void ExpectSameCells(const TwoWaysCells& cells, const std::string& shown) {
  ASSERT_EQ(cells.whole.used, cells.text.used) << shown;
  EXPECT_EQ(std::memcmp(cells.wholeBytes, cells.textBytes, cells.whole.used), 0) << shown;
  ASSERT_EQ(cells.whole.noteCount, cells.text.noteCount) << shown;
  if (cells.whole.noteCount > 0) {
    EXPECT_EQ(std::string(cells.wholeNotes[0].message), cells.textNotes[0].message) << shown;
  }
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
