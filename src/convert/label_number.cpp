#include "convert/label_number.h"

#include "convert/cell_faults.h"
#include "convert/number_reader.h"
#include "convert/text_words.h"
#include "platform/memory.h"
#include "run/options.h"
#include "wk1/cells.h"

#include <algorithm>
#include <cstring>

namespace {

// The text up to the width; the caller has normally cut it already.
std::string_view UpToWidth(std::string_view text, std::int16_t width) {
  return text.substr(0, static_cast<std::size_t>(std::max<std::int16_t>(width, 0)));
}

// The value of a number field. Without a full stop in the text the decimal
// places are implied: one division by ten per place, each quotient rounded
// before the next (not the same as one division by a power of ten).
inline double NumberValue(double value, bool hasPoint, std::int16_t decimals) {
  if (!hasPoint) {
    for (int places = decimals; places > 0; --places) value /= 10.0;
  }
  return value;
}

// Reads the text with the general reader, from the working copy: blank,
// a number that takes the whole text, or anything else, which is invalid.
[[gnu::cold, gnu::noinline]] PlainNumber ReadCopiedNumber(char* copy, std::string_view text) {
  const std::size_t length = text.size();
  std::memcpy(copy, text.data(), length);
  copy[length] = '\0';
  PlainNumber number;
  if (IsBlankField(std::string_view(copy, length))) {
    number.reading = PlainReading::kBlank;
    return number;
  }
  number.hasPoint = std::find(copy, copy + length, '.') != copy + length;
  if (ReadDecimalNumber(copy, length, number.value) == length) number.reading = PlainReading::kNumber;
  return number;
}

// How a number field's text is read: cut to the width, or as the field's
// whole width, which may be read in words past its end; and then possibly
// as the word of eight characters that ends with it: of a field of up to
// eight characters, the bytes before it made blanks (FieldStep::endWordKept
// as `kept`), of a field of nine to sixteen, when the characters before its
// last eight are blanks (FieldStep::leadBytes as `kept`).
enum class NumberText : unsigned char {
  kCut,
  kWhole,
  kInWord,
  kInLastWord
};

// The plain reading of a number field's text.
template <NumberText kText>
[[gnu::always_inline]] inline PlainNumber ReadPlainField(std::string_view text, std::int16_t width,
                                                         std::uint64_t kept, const char* lastWord) {
  if constexpr (kText == NumberText::kInWord) {
    const std::uint64_t word = LoadEight(lastWord);
    return ReadPlainWordNumber((word & kept) | (kBlanks & ~kept));
  } else if constexpr (kText == NumberText::kInLastWord) {
    if (((LoadEight(text.data()) ^ kBlanks) & kept) == 0) [[likely]] {
      return ReadPlainWordNumber(LoadEight(lastWord));
    }
    return ReadWholePlainNumber(text.data(), text.size());
  } else if constexpr (kText == NumberText::kWhole) {
    return ReadWholePlainNumber(text.data(), text.size());
  } else {
    PlainNumber number;
    text = UpToWidth(text, width);
    number.reading = ReadPlainDecimal(text.data(), text.size(), number.value, number.hasPoint);
    return number;
  }
}

// What the text of a number field reads as: the working copy taken, the
// text read straight from the field in its common forms and from the copy
// by the general reader in every other. False when there is no memory for
// the copy. With `copyLent` the caller has found that the copy would be
// the thread's kept block, lent where it lies (LendsKeptMemory), so that
// it is borrowed only for a text the general reader reads.
template <NumberText kText>
[[gnu::always_inline]] inline bool ReadNumberField(std::string_view text, std::int16_t width,
                                                   std::uint64_t kept, const char* lastWord, bool copyLent,
                                                   PlainNumber& number) {
  if (copyLent) [[likely]] {
    number = ReadPlainField<kText>(text, width, kept, lastWord);
    if (number.reading != PlainReading::kOther) [[likely]]
      return true;
  }
  const std::size_t capacity = static_cast<std::size_t>(std::max<std::int16_t>(width, 0));
  char* copy = static_cast<char*>(BorrowMemory(capacity + 1));
  if (copy == nullptr) [[unlikely]]
    return false;
  if (!copyLent) number = ReadPlainField<kText>(text, width, kept, lastWord);
  if (number.reading == PlainReading::kOther) [[unlikely]]
    number = ReadCopiedNumber(copy, UpToWidth(text, width));
  ReturnBorrowedMemory(copy);
  return true;
}

// The number cell of `text`, written.
template <typename Cells>
inline void WriteNumberCellTo(Cells& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                              std::uint64_t head, std::int16_t row, FieldPlace place) {
  PlainNumber number;
  if (!ReadNumberField<NumberText::kCut>(text, width, 0, nullptr, false, number)) [[unlikely]] {
    FailCellMemory(out);
    return;
  }
  switch (number.reading) {
    case PlainReading::kBlank: return;
    case PlainReading::kNumber:
      WriteNumberRecord(out, head, row, NumberValue(number.value, number.hasPoint, decimals));
      return;
    case PlainReading::kOther:
      RejectField(out, "\nInvalid number in field ", FormatOf(head), AddressOf(head, row), place);
      return;
  }
}

}  // namespace

std::uint8_t NumberCellFormat(std::int16_t decimals) {
  return static_cast<std::uint8_t>(0x80 | options.numberFormat | (decimals & 0x0F));
}

bool IsBlankField(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void WriteNumberCell(Wk1Output& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place) {
  WriteNumberCellTo(out, text, width, decimals, NumberHeadWord(NumberCellFormat(decimals), cell.column), cell.row,
                    place);
}

void WriteNumberCell(CellBuffer& out, std::string_view text, std::int16_t width, std::int16_t decimals,
                     CellAddress cell, FieldPlace place) {
  WriteNumberCellTo(out, text, width, decimals, NumberHeadWord(NumberCellFormat(decimals), cell.column), cell.row,
                    place);
}

template <WholeStep kStep>
Octet* WriteWholeNumberCell(CellBuffer& out, Octet* at, const FieldStep& step, const char* line, std::int16_t row,
                            std::int64_t lineNumber, bool copyLent) {
  constexpr NumberText kText = kStep == WholeStep::kNumberInWord    ? NumberText::kInWord
                               : kStep == WholeStep::kNumberInWords ? NumberText::kInLastWord
                                                                    : NumberText::kWhole;
  const std::string_view text(line + step.start, static_cast<std::size_t>(step.width));
  const std::uint64_t kept = kText == NumberText::kInWord ? step.endWordKept : step.leadBytes;
  PlainNumber number;
  if (!ReadNumberField<kText>(text, step.width, kept, line + step.lastWord, copyLent, number)) [[unlikely]] {
    return WriteAtCursor(out, at, [&] { FailCellMemory(out); });
  }
  switch (number.reading) {
    case PlainReading::kBlank: return at;
    case PlainReading::kNumber:
      return WriteNumberRecordAt(at, step.head, row, NumberValue(number.value, number.hasPoint, step.decimals));
    case PlainReading::kOther: break;
  }
  return WriteAtCursor(out, at, [&] {
    RejectField(out, "\nInvalid number in field ", FormatOf(step.head), AddressOf(step.head, row),
                FieldPlace{lineNumber, step.field->label});
  });
}

template Octet* WriteWholeNumberCell<WholeStep::kNumberInWord>(CellBuffer& out, Octet* at, const FieldStep& step,
                                                               const char* line, std::int16_t row,
                                                               std::int64_t lineNumber, bool copyLent);
template Octet* WriteWholeNumberCell<WholeStep::kNumberInWords>(CellBuffer& out, Octet* at, const FieldStep& step,
                                                                const char* line, std::int16_t row,
                                                                std::int64_t lineNumber, bool copyLent);
template Octet* WriteWholeNumberCell<WholeStep::kNumber>(CellBuffer& out, Octet* at, const FieldStep& step,
                                                         const char* line, std::int16_t row, std::int64_t lineNumber,
                                                         bool copyLent);
