/*
 * Carries out a Reading on one field: it changes the field in place, adds a remark to the
 * dictionary for what is lost, or throws. The field itself is not added here; that is left to the
 * caller.
 */
#include "dictionary/reading.h"

namespace {

void KeepAsText(DictionaryField& field) {
  field.kind = FieldKind::kText;
  field.decimals = 0;
}

}  // namespace

void ApplyReading(Dictionary& dictionary, DictionaryField& field, Reading reading, const std::string& written) {
  // With a format the messages read `AGE (COMMA8.)`; without one, as for plain columns, just
  // `AGE`.
  const std::string what = field.name + (written.empty() ? std::string() : " (" + written + ")");
  const long line = field.sourceLine;
  switch (reading) {
    case Reading::kText: KeepAsText(field); break;
    // The kind is left as it came, so the caller must have set it beforehand; the same holds for
    // the two cases below.
    case Reading::kNumber: break;
    case Reading::kOverpunch:
      AddRemark(dictionary, line, what + " has its sign in its last digit, which Kolverta does not read: negative values will become error cells");
      break;
    case Reading::kBlanksAsZeros:
      AddRemark(dictionary, line,
                what + " reads blanks as zeros, which Kolverta does not: a value with blanks among its digits will become an error cell");
      break;
    case Reading::kTextForm:
      KeepAsText(field);
      AddRemark(dictionary, line, what + " is a number written in a form Kolverta does not read as a number: kept as text");
      break;
    case Reading::kDate:
      KeepAsText(field);
      AddRemark(dictionary, line,
                what + " holds dates or times: kept as text; a D or T descriptor reads it as a date or time (see kolverta-layout(1))");
      break;
    // FailDictionary does not return, so this case needs no break and cannot run into the next.
    case Reading::kBinary: FailDictionary(line, what + " is binary: its bytes are not text, which Kolverta cannot read");
    case Reading::kVarying: FailDictionary(line, what + " has a width that varies from record to record");
    case Reading::kUnknown:
      KeepAsText(field);
      AddRemark(dictionary, line, what + " is read with a format kolverta-layout does not know: kept as text");
      break;
  }
}
