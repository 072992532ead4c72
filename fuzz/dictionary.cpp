// Fuzzes the translation of a dictionary: whatever the text, the reader
// either refuses it with a line and a message or gives fields that the
// translation turns into layout lines; those lines keep the layout's rules
// (a label without a comma or control character and within its length, a
// width of 1 to 240, L or N0 to N15), and kolverta's own layout reader
// accepts their text and reads it back as written, or refuses it only for
// the layout as a whole (a record beyond 32000 characters, no field
// included), which kolverta-layout then says instead of writing it.
//
// The first byte of an input chooses the notation used when the text does
// not tell it alone (bits 0 and 1), labels from descriptions (bit 2) and
// the line of a case (bits 3 and 4); the rest is the dictionary.

#include "dictionary/notation.h"
#include "fuzz/harness.h"
#include "layout_tool/layout_writer.h"
#include "layout_tool/translation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckLine(const LayoutLine& line) {
  FUZZ_CHECK(line.width >= 1 && line.width <= 240);
  FUZZ_CHECK(!line.label.empty() && line.label.size() <= 29);
  for (char c : line.label) {
    FUZZ_CHECK(c != ',');
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  FUZZ_CHECK(line.label.front() != ' ' && line.label.back() != ' ');
  if (line.descriptor != "L") {
    FUZZ_CHECK(line.descriptor.size() >= 2 && line.descriptor[0] == 'N');
    long decimals = std::strtol(line.descriptor.c_str() + 1, nullptr, 10);
    FUZZ_CHECK(decimals >= 0 && decimals <= 15);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t settingsByte = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Notation> found = NotationsOfText(text);
  const Notation notation = found.size() == 1 ? found.front() : static_cast<Notation>(settingsByte & 3);

  Translation translation;
  try {
    Dictionary dictionary = ReadDictionary(notation, text, ReadSettings());
    FUZZ_CHECK(!dictionary.fields.empty());
    for (const DictionaryField& field : dictionary.fields) {
      FUZZ_CHECK(field.start >= 1 && field.width >= 1 && field.start + field.width - 1 <= kMaxColumn);
      FUZZ_CHECK(field.line >= 1);
      FUZZ_CHECK(field.sourceLine >= 1);
    }
    TranslationSettings settings;
    settings.descriptions = (settingsByte & 4) != 0;
    settings.line = 1 + ((settingsByte >> 3) & 3);
    translation = TranslateDictionary(dictionary, settings);
  } catch (const DictionaryFault& fault) {
    FUZZ_CHECK(fault.line >= 0);
    FUZZ_CHECK(!fault.message.empty());
    return 0;
  }
  FUZZ_CHECK(!translation.lines.empty());
  for (const LayoutLine& line : translation.lines) CheckLine(line);
  const std::string layout = LayoutText(translation.lines);
  LayoutCheck check = CheckLayout(layout, translation.lines);
  if (!check.accepted) {
    FUZZ_CHECK(check.record == 0);
    FUZZ_CHECK(check.message.rfind("Layout file syntax error: ", 0) == 0);
  }
  return 0;
}
