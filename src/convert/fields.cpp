#include "convert/fields.h"

#include "convert/cell_faults.h"
#include "convert/date_time.h"
#include "convert/label_number.h"
#include "csv/fields.h"
#include "platform/memory.h"
#include "run/code_page.h"
#include "run/leading_integer.h"
#include "run/options.h"
#include "run/utf8.h"
#include "wk1/cells.h"

#include <algorithm>
#include <string_view>

namespace {

// The converter a descriptor names by its first letter, in either case.
bool KindOf(char letter, ConverterKind& kind) {
  switch (letter) {
    case 'L':
    case 'l': kind = ConverterKind::kLabel; return true;
    case 'N':
    case 'n': kind = ConverterKind::kNumber; return true;
    case 'D':
    case 'd': kind = ConverterKind::kDate; return true;
    case 'T':
    case 't': kind = ConverterKind::kTime; return true;
    default: return false;
  }
}

template <typename Cells>
inline void ConvertField(Cells& out, const FieldPlan& plan, const FieldStep& step, std::string_view text,
                         std::int16_t row, std::int64_t lineNumber) {
  const CellAddress cell{step.column, row};
  // Where the field is goes to the converters that can find it invalid.
  switch (step.kind) {
    case ConverterKind::kLabel: WriteLabelCell(out, text, step.width, cell, plan.labelPrefix); break;
    case ConverterKind::kNumber: WriteNumberCell(out, text, step.width, step.decimals, cell, {lineNumber, step.field->label}); break;
    case ConverterKind::kDate: WriteDateCell(out, text, step.width, step.date, cell, {lineNumber, step.field->label}); break;
    case ConverterKind::kTime: WriteTimeCell(out, text, step.width, step.time, cell, {lineNumber, step.field->label}); break;
  }
}

// A field that lies wholly within its line, whose text may be read in
// words past its end, at the cursor `at`; returns the cursor past it.
inline Octet* ConvertWholeField(CellBuffer& out, Octet* at, const FieldPlan& plan, const FieldStep& step,
                                const char* line, std::int16_t row, std::int64_t lineNumber, bool copyLent) {
  switch (step.whole) {
    case WholeStep::kShortLabel:
      return WriteShortLabelCell(at, line + step.start, line + step.lastWord, static_cast<std::size_t>(step.width),
                                 step.labelFirstKept, step.head, row, plan.labelPrefix);
    case WholeStep::kLabel:
      return WriteWholeLabelCell(at, line + step.start, static_cast<std::size_t>(step.width), step.head, row,
                                 plan.labelPrefix);
    case WholeStep::kNumberInWord:
      return WriteWholeNumberCell<WholeStep::kNumberInWord>(out, at, step, line, row, lineNumber, copyLent);
    case WholeStep::kNumberInWords:
      return WriteWholeNumberCell<WholeStep::kNumberInWords>(out, at, step, line, row, lineNumber, copyLent);
    case WholeStep::kNumber:
      return WriteWholeNumberCell<WholeStep::kNumber>(out, at, step, line, row, lineNumber, copyLent);
    case WholeStep::kDateInWord: return WriteWordsDateCell<false>(out, at, step, line, row, lineNumber);
    case WholeStep::kDateInWords: return WriteWordsDateCell<true>(out, at, step, line, row, lineNumber);
    case WholeStep::kDate: return WriteWholeDateCell(out, at, step, line, row, lineNumber);
    case WholeStep::kTimeInWord: return WriteWordsTimeCell<false>(out, at, step, line, row, lineNumber);
    case WholeStep::kTimeInWords: return WriteWordsTimeCell<true>(out, at, step, line, row, lineNumber);
    case WholeStep::kTime: return WriteWholeTimeCell(out, at, step, line, row, lineNumber);
  }
  // The plan holds no other step: the walk need not check for one.
  __builtin_unreachable();
}

// A line that holds every included field whole, into a cell buffer;
// `kCopyLent`: the number fields' working copies would be the thread's kept
// block, lent where it lies (LendsKeptMemory).
template <bool kCopyLent>
inline void ConvertWholeFields(CellBuffer& out, const FieldPlan& plan, const char* line, std::int16_t row,
                               std::int64_t lineNumber) {
  Octet* at = out.bytes + out.used;
  const FieldStep* step = plan.steps;
  for (int left = plan.stepCount; left > 0; --left, ++step) {
    at = ConvertWholeField(out, at, plan, *step, line, row, lineNumber, kCopyLent);
  }
  out.used = static_cast<std::size_t>(at - out.bytes);
}

// The line whose copies are not lent: a thread's first, or one while a
// test counts allocations.
[[gnu::cold, gnu::noinline]] void ConvertWholeFieldsBorrowing(CellBuffer& out, const FieldPlan& plan,
                                                              const char* line, std::int16_t row,
                                                              std::int64_t lineNumber) {
  ConvertWholeFields<false>(out, plan, line, row, lineNumber);
}

// The converters take and give back no memory but the number fields'
// working copies, so that whether each would be the thread's kept block,
// lent where it lies, is the same for every field of the line; a line
// without number fields borrows nothing.
inline void ConvertWholeLine(CellBuffer& out, const FieldPlan& plan, const char* line, std::int16_t row,
                             std::int64_t lineNumber) {
  if (plan.numberCopy == 0 || LendsKeptMemory(plan.numberCopy)) [[likely]] {
    ConvertWholeFields<true>(out, plan, line, row, lineNumber);
  } else {
    ConvertWholeFieldsBorrowing(out, plan, line, row, lineNumber);
  }
}

inline void ConvertWholeLine(Wk1Output& out, const FieldPlan& plan, const char* line, std::int16_t row,
                             std::int64_t lineNumber) {
  for (const FieldStep* step = plan.steps; step < plan.steps + plan.stepCount; ++step) {
    ConvertField(out, plan, *step, std::string_view(line + step->start, static_cast<std::size_t>(step->width)), row,
                 lineNumber);
  }
}

// How the walk of a whole line converts the field.
WholeStep WholeStepOf(const FieldStep& step) {
  switch (step.kind) {
    case ConverterKind::kLabel: return step.labelFirstKept != 0 ? WholeStep::kShortLabel : WholeStep::kLabel;
    case ConverterKind::kNumber:
      if (step.endWordKept != 0) return WholeStep::kNumberInWord;
      return step.leadBytes != 0 ? WholeStep::kNumberInWords : WholeStep::kNumber;
    case ConverterKind::kDate:
      if (!step.groups.inWords) return WholeStep::kDate;
      return step.groups.secondWord == 0 ? WholeStep::kDateInWord : WholeStep::kDateInWords;
    case ConverterKind::kTime:
      if (!step.groups.inWords) return WholeStep::kTime;
      return step.groups.secondWord == 0 ? WholeStep::kTimeInWord : WholeStep::kTimeInWords;
  }
  return WholeStep::kLabel;
}

// The head word of a field's cells.
std::uint64_t HeadOf(const FieldStep& step) {
  switch (step.kind) {
    case ConverterKind::kLabel: return LabelHeadWord(0, step.column);
    case ConverterKind::kNumber: return NumberHeadWord(NumberCellFormat(step.decimals), step.column);
    case ConverterKind::kDate: return NumberHeadWord(DateCellFormat(), step.column);
    case ConverterKind::kTime: return NumberHeadWord(TimeCellFormat(), step.column);
  }
  return 0;
}

template <typename Cells>
[[gnu::flatten]] void ConvertLineTo(Cells& out, const FieldPlan& plan, const char* line, std::size_t length,
                                    std::int16_t row, std::int64_t lineNumber) {
  const FieldStep* step = plan.steps;
  const FieldStep* const end = plan.steps + plan.stepCount;
  // Read as UTF-8 the fields are taken as they are: a width counts
  // characters, which the readers in words do not.
  if (length >= plan.wholeLength && !plan.utf8) {
    ConvertWholeLine(out, plan, line, row, lineNumber);
    return;
  }
  // A short line (or one read as UTF-8): a field is reached exactly when it
  // starts within the line or at its end, since the fields before it then
  // lie wholly within it.
  for (; step < end && step->start <= length; ++step) {
    const std::size_t available = length - step->start;
    const auto width = static_cast<std::size_t>(step->width);
    ConvertField(out, plan, *step, std::string_view(line + step->start, width < available ? width : available),
                 row, lineNumber);
  }
}

// ---- Lines read as UTF-8 (/u) ----
//
// The widths count characters: a field's text is the bytes of its
// characters. A line of plain ASCII is walked as any other; the walk below
// is for a line that holds other characters.

// The widest field, in characters.
constexpr std::size_t kWidestField = 256;

// A label read as UTF-8: not well formed, it is invalid; else in WK1 its
// characters as code page 850 (a character that has no byte there as ?,
// counted), in the other kinds its bytes as they are.
template <typename Cells>
void WriteUtf8LabelCell(Cells& out, const FieldPlan& plan, std::string_view text, CellAddress cell,
                        FieldPlace place) {
  if (!IsValidUtf8(text)) {
    RejectField(out, "\nInvalid text in field ", kLabelFormat, cell, place);
    return;
  }
  if (plan.labelsInUtf8) {
    WriteLabelCell(out, text, static_cast<std::int16_t>(text.size()), cell, plan.labelPrefix);
    return;
  }
  char bytes[kWidestField];
  const char* end = PutUtf8AsCodePage850(bytes, text.substr(0, kWidestField * kMostUtf8Bytes), out.unmappedCharacters);
  const auto size = static_cast<std::size_t>(end - bytes);
  WriteLabelCell(out, std::string_view(bytes, size), static_cast<std::int16_t>(size), cell, plan.labelPrefix);
}

// The text of a date or a time with a byte for each of its characters, so
// that the positions of its digits count characters: a character that is
// not plain ASCII, well formed or not, is no digit and no letter of AM or
// PM, and stands as 0x80.
std::string_view OneBytePerCharacter(std::string_view text, char (&bytes)[kWidestField]) {
  const char* end = text.data() + text.size();
  std::size_t size = 0;
  for (const char* at = text.data(); at < end && size < kWidestField; ++size) {
    const Utf8Character character = ReadUtf8Character(at, end);
    bytes[size] = character.size == 1 && character.valid ? *at : static_cast<char>(0x80);
    at += character.size;
  }
  return std::string_view(bytes, size);
}

template <typename Cells>
void ConvertUtf8Field(Cells& out, const FieldPlan& plan, const FieldStep& step, std::string_view text,
                      std::int16_t row, std::int64_t lineNumber) {
  const CellAddress cell{step.column, row};
  const FieldPlace place{lineNumber, step.field->label};
  char bytes[kWidestField];
  switch (step.kind) {
    case ConverterKind::kLabel: WriteUtf8LabelCell(out, plan, text, cell, place); break;
    case ConverterKind::kNumber:
      WriteNumberCell(out, text, static_cast<std::int16_t>(text.size()), step.decimals, cell, place);
      break;
    case ConverterKind::kDate: {
      const std::string_view characters = OneBytePerCharacter(text, bytes);
      WriteDateCell(out, characters, static_cast<std::int16_t>(characters.size()), step.field->date, cell, place);
      break;
    }
    case ConverterKind::kTime: {
      const std::string_view characters = OneBytePerCharacter(text, bytes);
      WriteTimeCell(out, characters, static_cast<std::int16_t>(characters.size()), step.field->time, cell, place);
      break;
    }
  }
}

// The walk of a line by characters; a field is reached, as in the walk by
// bytes, when it starts within the line or at its end.
template <typename Cells>
[[gnu::cold, gnu::noinline]] void ConvertUtf8LineTo(Cells& out, const FieldPlan& plan, const char* line,
                                                    std::size_t length, std::int16_t row,
                                                    std::int64_t lineNumber) {
  const char* const end = line + length;
  const char* at = line;
  std::size_t position = 0;  // the character `at` begins
  const auto advance = [&](std::size_t to) {
    for (; position < to && at < end; ++position) at += ReadUtf8Character(at, end).size;
  };
  for (const FieldStep* step = plan.steps; step < plan.steps + plan.stepCount; ++step) {
    advance(step->start);
    if (position < step->start) return;
    const char* first = at;
    advance(step->start + static_cast<std::size_t>(step->width));
    ConvertUtf8Field(out, plan, *step, std::string_view(first, static_cast<std::size_t>(at - first)), row,
                     lineNumber);
  }
}

// The most bytes a label field's text takes in the records: read as UTF-8,
// four a character, or as code page 850 in WK1; one a character else.
std::size_t LabelBytes(const FieldSpec& field) {
  const auto width = static_cast<std::size_t>(field.length);
  return options.utf8Input && options.outputKind != OutputKind::kWk1 ? width * kMostUtf8Bytes : width;
}

}  // namespace

void PlanFields(FieldPlan& plan, const FieldSpec* fields, const FileTotals& totals) {
  plan.utf8 = options.utf8Input != 0;
  plan.labelsInUtf8 = plan.utf8 && options.outputKind != OutputKind::kWk1;
  plan.fields = fields;
  plan.fieldCount = totals.fieldCount;
  plan.labelPrefix = options.labelPrefix;
  plan.stepCount = 0;
  plan.wholeLength = 0;
  plan.numberCopy = 0;
  std::size_t start = 0;
  for (int i = 0; i < totals.fieldCount && plan.stepCount < kMostColumns; ++i) {
    const FieldSpec& field = fields[i];
    FieldStep step;
    if (field.include && KindOf(field.descriptor[0], step.kind)) {
      step.start = static_cast<std::uint32_t>(start);
      const auto length = static_cast<std::size_t>(std::max<std::int16_t>(field.length, 0));
      if (start + length >= 8) step.lastWord = static_cast<std::uint32_t>(start + length - 8);
      step.width = field.length;
      // The number after the N, read as the layout reader read it when it
      // checked the range 0 to 15.
      if (step.kind == ConverterKind::kNumber) {
        step.decimals = static_cast<std::int16_t>(LeadingInteger(field.descriptor + 1));
        plan.numberCopy = std::max(plan.numberCopy, length + 1);
        if (field.length <= 8 && start + static_cast<std::size_t>(field.length) >= 8) {
          step.endWordKept = ~std::uint64_t{0} << (8 * (8 - field.length));
        }
        if (field.length > 8 && field.length <= 16) step.leadBytes = ~std::uint64_t{0} >> (8 * (16 - field.length));
      }
      if (step.kind == ConverterKind::kLabel && field.length >= 1 && field.length <= 16) {
        const int first = field.length > 8 ? field.length - 8 : field.length;
        step.labelFirstKept = ~std::uint64_t{0} >> (64 - 8 * first);
      }
      step.column = field.column;
      step.date = field.date;
      step.time = field.time;
      step.field = &field;
      if (step.kind == ConverterKind::kDate) step.groups = PlanDateGroups(field.date, field.length);
      if (step.kind == ConverterKind::kTime) step.groups = PlanTimeGroups(field.time, field.length);
      step.head = HeadOf(step);
      step.whole = WholeStepOf(step);
      plan.steps[plan.stepCount++] = step;
      plan.wholeLength = start + static_cast<std::size_t>(field.length);
    }
    start += static_cast<std::size_t>(field.length);
  }
}

std::size_t MostLineBytes(const FieldSpec* fields, int fieldCount) {
  // A label's record holds its text; the largest record of the other kinds
  // is the error cell.
  static_assert(kErrorRecordSize >= kNumberRecordSize);
  std::size_t bytes = 0;
  for (int i = 0; i < fieldCount; ++i) {
    ConverterKind kind;
    if (!fields[i].include || !KindOf(fields[i].descriptor[0], kind)) continue;
    std::size_t most = kErrorRecordSize;
    if (kind == ConverterKind::kLabel) {
      // Read as UTF-8 a label may be invalid, an error cell.
      most = LabelRecordSize(LabelBytes(fields[i]));
      if (options.utf8Input) most = std::max(most, kErrorRecordSize);
    }
    bytes += most;
  }
  return bytes;
}

std::size_t MostCsvLineBytes(const FieldSpec* fields, int fieldCount, int columns) {
  std::size_t bytes = static_cast<std::size_t>(columns);
  for (int i = 0; i < fieldCount; ++i) {
    ConverterKind kind;
    if (!fields[i].include || !KindOf(fields[i].descriptor[0], kind)) continue;
    const LabelEncoding encoding = options.utf8Input ? LabelEncoding::kUtf8 : LabelEncoding::kCodePage850;
    bytes += kind == ConverterKind::kLabel ? MostCsvLabelBytes(LabelBytes(fields[i]), encoding) : kMostCsvValueBytes;
  }
  return bytes;
}

void ConvertLine(Wk1Output& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber) {
  if (plan.utf8 && !IsAscii(std::string_view(line, length))) [[unlikely]] {
    ConvertUtf8LineTo(out, plan, line, length, row, lineNumber);
    return;
  }
  ConvertLineTo(out, plan, line, length, row, lineNumber);
}

void ConvertLine(CellBuffer& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber) {
  if (plan.utf8 && !IsAscii(std::string_view(line, length))) [[unlikely]] {
    ConvertUtf8LineTo(out, plan, line, length, row, lineNumber);
    return;
  }
  ConvertLineTo(out, plan, line, length, row, lineNumber);
}
