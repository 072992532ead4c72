#pragma once
// Number cells: the text of one field turned into one cell. A field's text
// is the part of the input line from the field's start up to its width or the
// end of the line, whichever comes first. Label fields go to WriteLabelCell
// (wk1/cells.h), which the heading row shares.

#include "convert/field_step.h"
#include "convert/invalid_fields.h"
#include "wk1/cells.h"
#include "wk1/output.h"

#include <cstdint>
#include <string_view>

// Writes the text as a NUMBER cell, an error cell when it is not a number, or
// nothing when it is blank, into the worksheet stream or a block's cell
// buffer (Wk1Output or CellBuffer). Invalid text is reported with the
// field's `place`; in the stream, invalid text with stopOnInvalid set ends
// the run with 250 and no memory for the working copy with 253; in a cell
// buffer the lack of memory is noted (see convert/cell_faults.h).
void WriteNumberCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place);
void WriteNumberCell(CellBuffer& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place);

// The same for a field that lies wholly within its line (`step`, in
// `line`), into a block's cell buffer at the cursor `at`, and returns the
// cursor past it (see wk1/cells.h): its characters may be read in words
// past its end (see kTextReadSlack). Invalid text is reported as input line
// `lineNumber`'s. `copyLent`: LendsKeptMemory holds for the field's working
// copy (platform/memory.h), which is then borrowed only when it is used.
// `kStep`: how the field is read (kNumberInWord, kNumberInWords or kNumber).
template <WholeStep kStep>
Octet* WriteWholeNumberCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                            std::int64_t lineNumber, bool copyLent);

// The format byte of a number cell: protected, the run's number format and
// the field's decimal places.
std::uint8_t NumberCellFormat(std::int16_t decimals);

// True when the text holds only blanks (an empty text is blank).
bool IsBlankField(std::string_view text);
