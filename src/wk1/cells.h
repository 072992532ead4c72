#pragma once
// The cell records of the worksheet: how a LABEL, a NUMBER and the error
// FORMULA are laid out, and the label cell that the heading row and the label
// fields share. What goes into the other cells is decided by the converters.

#include "wk1/output.h"

#include <cstdint>
#include <string_view>

// LABEL: the prefix character, then the text, then a 0 byte; format byte 0xFF.
void WriteLabelRecord(Wk1Output& out, std::int16_t column, std::int16_t row, char prefix,
                      std::string_view text);

// Writes the text, cut to the width, as a LABEL cell with the run's label
// prefix, trailing blanks removed (a text of only blanks keeps its first one).
void WriteLabelCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t row,
                    std::int16_t column);

// NUMBER: the format byte and the value as an IEEE 754 double.
void WriteNumberRecord(Wk1Output& out, std::uint8_t format, std::int16_t column,
                       std::int16_t row, double value);

// FORMULA holding the error function, shown as ERR; `format` is the format
// byte the cell would have carried had its data been valid.
void WriteErrorCell(Wk1Output& out, std::int16_t row, std::int16_t column, std::uint8_t format);
