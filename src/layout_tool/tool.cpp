#include "layout_tool/tool.h"

#include "dictionary/notation.h"
#include "guess/layout_guess.h"
#include "layout/layout.h"
#include "layout_tool/guess_lines.h"
#include "layout_tool/layout_writer.h"
#include "layout_tool/tool_options.h"
#include "layout_tool/translation.h"
#include "platform/files.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kProgram = "kolverta-layout";

// No dictionary is this large; a larger file (or a line of a gigabyte) is
// refused before it takes more memory.
constexpr std::size_t kMaxDictionarySize = std::size_t{16} << 20;

// A message on standard error: `kolverta-layout: FILE:LINE: text`, without
// the line when it is 0, without the file when it is empty. Control
// characters, which a dictionary's names could carry to the terminal as
// escape sequences, are written as question marks.
void Say(const std::string& file, long line, const std::string& text) {
  std::string message = std::string(kProgram) + ": ";
  if (!file.empty()) message += file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
  message += text;
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  message += '\n';
  std::fwrite(message.data(), 1, message.size(), stderr);
}

int UsageError(const std::string& error) {
  Say("", 0, error);
  std::fputs("Try 'kolverta-layout --help' for more information.\n", stderr);
  return kToolFailed;
}

struct DictionaryText {
  bool read = false;
  std::string text;
  long line = 0;  // where the reading stopped, when it did
  std::string failure;
};

// Reads the whole file as text (carriage returns dropped, a Ctrl-Z ending
// it), at most kMaxDictionarySize characters.
DictionaryText ReadDictionaryFile(const std::string& name) {
  static TextFile file;
  DictionaryText result;
  if (!OpenTextFile(file, name)) {
    result.failure = "cannot be opened: no ordinary file of that name can be read";
    return result;
  }
  static char piece[1 << 16];
  long line = 1;
  for (;;) {
    std::size_t count = ReadTextLine(file, piece, sizeof piece - 1);
    if (count == 0) break;
    if (result.text.size() + count > kMaxDictionarySize) {
      CloseTextFile(file);
      result.line = line;
      result.failure = "the dictionary is larger than " + std::to_string(kMaxDictionarySize >> 20) +
                       " MiB, which no dictionary is: reading stopped here";
      return result;
    }
    result.text.append(piece, count);
    if (piece[count - 1] == '\n') ++line;
  }
  const bool failed = file.failed;
  CloseTextFile(file);
  if (failed) {
    result.line = line;
    result.failure = "reading failed here";
    return result;
  }
  result.read = true;
  return result;
}

std::string NotationList(const std::vector<Notation>& notations) {
  std::string list;
  for (std::size_t i = 0; i < notations.size(); ++i) {
    list += std::string(i == 0 ? "" : i + 1 == notations.size() ? " and "
                                                                : ", ") +
            NotationName(notations[i]);
  }
  return list;
}

// The notation of the dictionary: --from, else its content, else its
// extension; false, with the reason said, when none can be told.
bool ChooseNotation(const ToolOptions& options, std::string_view text, Notation& notation) {
  if (options.from) {
    notation = *options.from;
    return true;
  }
  std::vector<Notation> found = NotationsOfText(text);
  std::optional<Notation> byExtension = NotationOfExtension(options.dictionary);
  if (found.size() == 1) {
    notation = found.front();
    return true;
  }
  if (found.size() > 1) {
    for (Notation candidate : found) {
      if (byExtension == candidate) {
        notation = candidate;
        return true;
      }
    }
    Say(options.dictionary, 0, "reads as " + NotationList(found) + " alike: name its notation with --from");
    return false;
  }
  if (byExtension) {
    notation = *byExtension;
    return true;
  }
  Say(options.dictionary, 0, "not a SAS setup, an SPSS DATA LIST, a Stata dictionary or a COBOL copybook: name its notation with --from");
  return false;
}

// Writes the layout to the file, in place of an earlier one only once it is
// complete, or to standard output.
bool WriteLayout(const ToolOptions& options, const std::string& text) {
  if (options.output.empty()) {
    OutputFile out = StandardOutputFile();
    if (WriteOutputFile(out, text.data(), text.size())) return true;
    Say("", 0, "cannot write the layout to standard output");
    return false;
  }
  StagedFile staged;
  if (!OpenStagedFile(staged, options.output)) {
    Say(options.output, 0, "cannot be written");
    return false;
  }
  if (!WriteOutputFile(staged.file, text.data(), text.size()) || !CommitStagedFile(staged)) {
    DiscardStagedFile(staged);
    Say(options.output, 0, "writing failed; the file is as it was");
    return false;
  }
  return true;
}

// The dictionary line a refusal of the layout concerns: that of the field
// whose layout line the reader names; for a record longer than kolverta
// reads, that of the first field that reaches beyond it; 0 otherwise.
long RefusedLine(const LayoutCheck& check, const std::vector<LayoutLine>& lines) {
  const std::size_t record = static_cast<std::size_t>(check.record);
  if (record >= 1 && record <= lines.size()) return lines[record - 1].sourceLine;
  long end = 0;
  for (const LayoutLine& line : lines) {
    end += line.width;
    if (end > kMaxRecordLength && line.sourceLine > 0) return line.sourceLine;
  }
  return 0;
}

// --guess: the layout drafted from the data file, checked and written as a
// translation is; the report goes to standard error, a line a field.
int RunGuess(const ToolOptions& options) {
  const std::string& data = options.dictionary;
  if (!options.output.empty() && SameFile(options.output, data)) {
    Say(options.output, 0, "is the data file itself: the layout goes to another file");
    return kToolFailed;
  }
  GuessSettings settings;
  settings.header = options.header;
  settings.sample = options.sample;
  LayoutGuess guess;
  std::string failure;
  const GuessOutcome outcome = GuessLayout(data, settings, guess, failure);
  if (outcome == GuessOutcome::kNothing) {
    Say(data, 0, "no layout: the file " + failure);
    return kToolFailed;
  }
  std::vector<std::string> labelRemarks;
  const std::vector<LayoutLine> lines = GuessLines(guess, options.includeFirst, options.includeLast, labelRemarks);
  if (std::none_of(lines.begin(), lines.end(), [](const LayoutLine& line) { return line.include; })) {
    Say(data, 0, "--include=" + std::to_string(options.includeFirst) + "-" + std::to_string(options.includeLast) + " keeps no field");
    return kToolFailed;
  }
  const std::string text = LayoutText(lines);
  const LayoutCheck check = CheckLayout(text, lines);
  if (!check.accepted) {
    Say(data, 0, "no layout written: kolverta would refuse it (" + check.message + ")");
    return kToolFailed;
  }
  for (const std::string& line : ReportLines(guess)) Say(data, 0, line);
  for (const std::string& remark : labelRemarks) Say(data, 0, remark);
  if (!WriteLayout(options, text)) return kToolFailed;
  return outcome == GuessOutcome::kSure && labelRemarks.empty() ? kToolExact : kToolWithRemarks;
}

int Run(const ToolOptions& options) {
  if (options.guess) return RunGuess(options);
  if (!options.output.empty() && SameFile(options.output, options.dictionary)) {
    Say(options.output, 0, "is the dictionary itself: the layout goes to another file");
    return kToolFailed;
  }
  DictionaryText dictionaryText = ReadDictionaryFile(options.dictionary);
  if (!dictionaryText.read) {
    Say(options.dictionary, dictionaryText.line, dictionaryText.failure);
    return kToolFailed;
  }
  Notation notation = Notation::kSas;
  if (!ChooseNotation(options, dictionaryText.text, notation)) return kToolFailed;

  Translation translation;
  try {
    ReadSettings readSettings;
    readSettings.record = options.record;
    if (!options.record.empty() && notation != Notation::kCobol) {
      return UsageError("--record picks a record of a COBOL copybook; this dictionary is " + std::string(NotationName(notation)));
    }
    Dictionary dictionary = ReadDictionary(notation, dictionaryText.text, readSettings);
    TranslationSettings settings;
    settings.line = options.line;
    settings.descriptions = options.descriptions;
    settings.includeFirst = options.includeFirst;
    settings.includeLast = options.includeLast;
    translation = TranslateDictionary(dictionary, settings);
  } catch (const DictionaryFault& fault) {
    Say(options.dictionary, fault.line, fault.message);
    return kToolFailed;
  }

  const std::string text = LayoutText(translation.lines);
  LayoutCheck check = CheckLayout(text, translation.lines);
  if (!check.accepted) {
    Say(options.dictionary, RefusedLine(check, translation.lines), "no layout written: kolverta would refuse it (" + check.message + ")");
    return kToolFailed;
  }
  for (const Remark& remark : translation.remarks) Say(options.dictionary, remark.sourceLine, remark.text);
  if (!WriteLayout(options, text)) return kToolFailed;
  return translation.remarks.empty() ? kToolExact : kToolWithRemarks;
}

}  // namespace

int RunLayoutTool(const std::vector<std::string>& arguments) {
  try {
    ToolOptions options;
    std::string error;
    if (!ParseToolOptions(arguments, options, error)) return UsageError(error);
    if (options.help) {
      OutputFile out = StandardOutputFile();
      return WriteOutputFile(out, kToolUsage, std::char_traits<char>::length(kToolUsage)) ? kToolExact : kToolFailed;
    }
    if (options.version) {
      const std::string version = std::string(kProgram) + " (Kolverta) " + KOLVERTA_VERSION + "\n";
      OutputFile out = StandardOutputFile();
      return WriteOutputFile(out, version.data(), version.size()) ? kToolExact : kToolFailed;
    }
    return Run(options);
  } catch (const std::bad_alloc&) {
    Say("", 0, "memory exhausted");
    return kToolFailed;
  }
}
