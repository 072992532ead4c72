#pragma once
// The layout listing: the first and last character position of every field,
// written to the first free TMP<n>.$$$ of the current directory.

#include "layout/layout.h"
#include "run/totals.h"

// Writes the listing. A listing that cannot be created is reported and ends
// the run with 254 (RunFault); the worksheet, already open, is then removed,
// so an earlier worksheet stays as it was.
void WriteLayoutListing(const FieldSpec* fields, const FileTotals& totals);
