#pragma once
// The WK1 worksheets of an input longer than one (/s) converted side by
// side: once the scan knows where the first line of each worksheet lies,
// each is read, converted and written into its own staged file on a worker
// thread of its own, while the run's thread shows them and acts on what
// they met in worksheet order, as one worksheet after the other would: the
// current row, every message and fault, the pause question, and the
// worksheets finished for being put in place. Each worksheet's reads,
// transfers and records are those of one worksheet after the other.

#include "convert/blocks.h"
#include "convert/fields.h"
#include "layout/layout.h"
#include "platform/text_file.h"
#include "run/totals.h"
#include "wk1/output.h"

#include <cstdint>
#include <string>
#include <vector>

// What the run does for each worksheet after the first, in its place:
// `open` opens the staged file of worksheet `part` (on the run's thread;
// false when it cannot be opened, the reason in the file's error), `refuse`
// reports that it could not be opened and ends the run, `start` writes its
// prologue (on its worker), and `finished` tells the run that worksheet
// `part` (the first as well) is complete.
struct WorksheetParts {
  bool (*open)(Wk1Output& out, std::int64_t part) = nullptr;
  void (*refuse)(std::int64_t part, int error) = nullptr;
  void (*start)(Wk1Output& out, const FieldSpec* fields, const FileTotals& totals, std::int64_t part) = nullptr;
  void (*finished)(std::int64_t part) = nullptr;
};

// What the side-by-side pass works with: the pass's plan and the shape of
// its blocks, the input it opened, and the run's first worksheet, open with
// its prologue written.
struct SideBySideRun {
  const std::string* inputName = nullptr;
  TextFile* input = nullptr;
  Wk1Output* first = nullptr;
  const FieldPlan* plan = nullptr;
  BlockShape shape;
  const FieldSpec* fields = nullptr;
  const FileTotals* totals = nullptr;
  std::int64_t firstRow = 0;
  const WorksheetParts* parts = nullptr;
  const std::vector<std::int64_t>* worksheetStarts = nullptr;  // the byte each worksheet after the first begins at
};

// Converts every worksheet of the run on up to `workers` worker threads.
// False, with nothing done, when no worker could be started or the scan
// gave no place for every worksheet: the worksheets are then converted one
// after the other. Otherwise returns when every worksheet is written and
// finished (or the input ended before); a fault or a cancel is reported in
// its place and ends the run (RunFault), the workers joined and the
// worksheets not finished removed on the way out.
bool ConvertSideBySide(const SideBySideRun& run, int workers);
