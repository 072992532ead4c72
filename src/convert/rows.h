#pragma once
// The second pass over the input: every line checked against the record
// width, cut into its fields, and every included field converted into a cell.

#include "driver/totals.h"
#include "layout/layout.h"
#include "wk1/output.h"

#include <cstdint>
#include <string>

// Converts the first rowCount lines of the input. Returns only when they are
// converted; a fault or a cancel ends the process after the worksheet has
// been removed.
void ConvertRows(const std::string& inputName, Wk1Output& out, const FieldSpec* fields,
                 const FileTotals& totals, std::uint16_t titles);
