#pragma once
// The layout lines of a guess (kolverta-layout --guess): a line a field of
// the guess, its label made from the field's name as the translation of a
// dictionary makes labels (fitted to what a label holds, the mark of a part
// kept whole, the included labels made unique), and the fields outside a
// range left out.

#include "guess/layout_guess.h"
#include "layout_tool/translation.h"

#include <string>
#include <vector>

// The lines of the guess's fields. The labels go back into the guess's
// fields (for its report), and so does a field left out by the range of
// included fields, `includeFirst` to `includeLast` counted from 1 (0 and 0:
// all). `remarks` gets a remark for every name written otherwise than given,
// and for more included fields than a worksheet holds.
std::vector<LayoutLine> GuessLines(LayoutGuess& guess, long includeFirst, long includeLast, std::vector<std::string>& remarks);
