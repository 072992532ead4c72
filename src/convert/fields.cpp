#include "convert/fields.h"

#include "convert/date_time.h"
#include "convert/label_number.h"
#include "run/leading_integer.h"
#include "run/options.h"
#include "wk1/cells.h"

#include <string_view>

namespace {

// The converter a descriptor names by its first letter, in either case.
bool KindOf(char letter, FieldKind& kind) {
  switch (letter) {
    case 'L':
    case 'l': kind = FieldKind::kLabel; return true;
    case 'N':
    case 'n': kind = FieldKind::kNumber; return true;
    case 'D':
    case 'd': kind = FieldKind::kDate; return true;
    case 'T':
    case 't': kind = FieldKind::kTime; return true;
    default: return false;
  }
}

template <typename Cells>
inline void ConvertField(Cells& out, const FieldPlan& plan, const FieldStep& step, std::string_view text,
                         std::int16_t row, std::int64_t lineNumber) {
  const CellAddress cell{step.column, row};
  // Where the field is goes to the converters that can find it invalid.
  switch (step.kind) {
    case FieldKind::kLabel: WriteLabelCell(out, text, step.width, cell, plan.labelPrefix); break;
    case FieldKind::kNumber: WriteNumberCell(out, text, step.width, step.decimals, cell, {lineNumber, step.field->label}); break;
    case FieldKind::kDate: WriteDateCell(out, text, step.width, step.field->date, cell, {lineNumber, step.field->label}); break;
    case FieldKind::kTime: WriteTimeCell(out, text, step.width, step.field->time, cell, {lineNumber, step.field->label}); break;
  }
}

template <typename Cells>
[[gnu::flatten]] void ConvertLineTo(Cells& out, const FieldPlan& plan, const char* line, std::size_t length,
                                    std::int16_t row, std::int64_t lineNumber) {
  const FieldStep* step = plan.steps;
  const FieldStep* const end = plan.steps + plan.stepCount;
  if (length >= plan.wholeLength) {
    for (; step < end; ++step) {
      ConvertField(out, plan, *step,
                   std::string_view(line + step->start, static_cast<std::size_t>(step->width)), row, lineNumber);
    }
    return;
  }
  // A short line: a field is reached exactly when it starts within the line
  // or at its end, since the fields before it then lie wholly within it.
  for (; step < end && step->start <= length; ++step) {
    const std::size_t available = length - step->start;
    const auto width = static_cast<std::size_t>(step->width);
    ConvertField(out, plan, *step, std::string_view(line + step->start, width < available ? width : available),
                 row, lineNumber);
  }
}

}  // namespace

void PlanFields(FieldPlan& plan, const FieldSpec* fields, const FileTotals& totals) {
  plan.fields = fields;
  plan.fieldCount = totals.fieldCount;
  plan.labelPrefix = options.labelPrefix;
  plan.stepCount = 0;
  plan.wholeLength = 0;
  std::size_t start = 0;
  for (int i = 0; i < totals.fieldCount && plan.stepCount < kMaxColumns; ++i) {
    const FieldSpec& field = fields[i];
    FieldStep step;
    if (field.include && KindOf(field.descriptor[0], step.kind)) {
      step.start = start;
      step.width = field.length;
      // The number after the N, read as the layout reader read it when it
      // checked the range 0 to 15.
      if (step.kind == FieldKind::kNumber) {
        step.decimals = static_cast<std::int16_t>(LeadingInteger(field.descriptor + 1));
      }
      step.column = field.column;
      step.field = &field;
      plan.steps[plan.stepCount++] = step;
      plan.wholeLength = start + static_cast<std::size_t>(field.length);
    }
    start += static_cast<std::size_t>(field.length);
  }
}

std::size_t MostLineBytes(const FieldPlan& plan) {
  // A label's record holds its text; the largest record of the other kinds
  // is the error cell.
  static_assert(kErrorRecordSize >= kNumberRecordSize);
  std::size_t bytes = 0;
  for (int i = 0; i < plan.stepCount; ++i) {
    const FieldStep& step = plan.steps[i];
    bytes += step.kind == FieldKind::kLabel ? LabelRecordSize(static_cast<std::size_t>(step.width)) : kErrorRecordSize;
  }
  return bytes;
}

void ConvertLine(Wk1Output& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber) {
  ConvertLineTo(out, plan, line, length, row, lineNumber);
}

void ConvertLine(CellBuffer& out, const FieldPlan& plan, const char* line, std::size_t length, std::int16_t row,
                 std::int64_t lineNumber) {
  ConvertLineTo(out, plan, line, length, row, lineNumber);
}
