#pragma once
// The text of a label as the workbook holds it. The workbook holds Unicode
// in XML, where some characters need an escape of the form _xHHHH_ (HHHH the
// character's code in hexadecimal), which spreadsheet programs read back as
// the character. The library escapes the control characters from U+0001 to
// U+001F itself (all but tab and line feed); what it cannot or does not
// escape is escaped here.

#include "run/code_page.h"

#include <cstddef>
#include <string>
#include <string_view>

// The most characters a cell's text may hold.
inline constexpr std::size_t kLongestCellText = 32767;

// The label's bytes as the text handed to the library, in `text` (emptied
// first), in UTF-8: bytes below 128 as themselves, bytes from 128 up read
// as code page 850, or, for UTF-8 (which the caller has checked), as they
// are, but for U+FFFE and U+FFFF, which XML cannot hold: they become
// _xFFFE_ and _xFFFF_. A zero byte, which the library's C strings cannot
// carry, becomes _x0000_, and the _ of a text that would itself read as an
// escape (_x0041_, or _x0041 before a byte that becomes an escape) becomes
// _x005F_, so that the text comes back as written. Cut to
// kLongestCellText characters where the escapes made it longer, never
// inside an escape.
void MakeWorkbookText(std::string_view bytes, std::string& text,
                      LabelEncoding encoding = LabelEncoding::kCodePage850);
