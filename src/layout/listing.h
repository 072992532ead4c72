#pragma once
// The layout listing: the first and last character position of every field,
// written to the first free TMP<n>.$$$ of the current directory.

#include "layout/layout.h"
#include "run/totals.h"

// Writes the listing. A listing that cannot be created is reported and ends
// the process with 254; the worksheet, already open, is removed first, so an
// earlier worksheet stays as it was.
void WriteLayoutListing(const FieldSpec* fields, const FileTotals& totals);
