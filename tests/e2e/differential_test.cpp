// The program's conversion against the plain reference conversion kept in
// tests/reference (the layout's descriptors read for every field, a heap copy
// of every number read by the general number reader, every record written
// byte by byte), built into a program of its own: the shipped example and a
// few hundred generated layouts, inputs and switches, run through both,
// give the same exit code, the same output and the same files byte for
// byte (a workbook part by part, but for the time it was written in), and
// so does the program with its conversion always on worker threads. Part
// of the cases are also written as a workbook and as comma-separated text.
// The generator is seeded, so every run checks the same cases.

#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// One run of both programs.
struct Case {
  std::string name;
  std::string layout;
  std::string input;
  std::vector<std::string> switches;
};

// A seeded generator whose draws are the same on every platform (the
// standard distributions are not).
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  // A number from 0 to n - 1.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))]; }
  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
  }
  char Character(const std::string& from) { return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))]; }

 private:
  std::mt19937 engine_;
};

// Characters that mean something to one of the readers, and some that do not.
const std::string kAnyCharacter = " 0123456789+-.eEaApPmMINFx,\t\xE9/:";

// Characters of UTF-8 input (/u): some with a WK1 form, some without, and
// a byte that begins no character.
const std::vector<std::string> kUtf8Characters = {"a", "Z", " ", "7", "\xC3\xA9", "\xC3\xBC", "\xC2\xA3",
                                                  "\xE2\x82\xAC", "\xC4\x85", "\xE4\xB8\xAD", "\xF0\x9F\x99\x82", "\xFF"};

std::string Fit(std::string text, int width, bool right) {
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<std::size_t>(width));
  std::string blanks(static_cast<std::size_t>(width) - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

std::string Garbage(Draw& draw, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) text += draw.Character(kAnyCharacter);
  return text;
}

std::string NumberText(Draw& draw, int width) {
  std::string sign = draw.Pick<std::string>({"", "", "", "-", "+"});
  switch (draw.Below(12)) {
    case 0: return std::string(static_cast<std::size_t>(width), ' ');
    case 1: return Garbage(draw, width);
    case 2:  // around the fifteen digits of the plain reader
      return Fit(sign + draw.Digits(draw.Between(13, 18)), width, true);
    case 3: {
      std::string digits = draw.Digits(draw.Between(1, 16));
      std::size_t point = static_cast<std::size_t>(draw.Below(static_cast<int>(digits.size()) + 1));
      return Fit(sign + digits.substr(0, point) + "." + digits.substr(point), width, true);
    }
    case 4:
      return Fit(sign + draw.Digits(draw.Between(1, 4)) + draw.Pick<std::string>({"e", "E", "e-", "E+"}) +
                     draw.Digits(draw.Below(4)),
                 width, true);
    case 5:
      return Fit(draw.Pick<std::string>({"+INF", "-INF", "INF", "+NAN", "-NAN", "inf", "+inf", ".", "-", "+.",
                                         "1.2.3", "1,234", "12-3", "\t12", "1 2", "0x1F", "--1", "1e400",
                                         "-1e-400", "0000000000000000000012", ".000000000000000001"}),
                 width, true);
    case 6: return Fit(sign + draw.Digits(draw.Between(1, 6)), width, false);  // blanks after
    default: {
      std::string digits = draw.Digits(draw.Between(1, std::min(width, 9)));
      if (draw.Chance(40)) {
        std::size_t point = static_cast<std::size_t>(draw.Below(static_cast<int>(digits.size()) + 1));
        digits = digits.substr(0, point) + "." + digits.substr(point);
      }
      return Fit(sign + digits, width, true);
    }
  }
}

// A digit group of a date or time: mostly in range, sometimes not a number
// at all.
std::string GroupText(Draw& draw, int size, int low, int high) {
  switch (draw.Below(10)) {
    case 0: return std::string(static_cast<std::size_t>(size), '0');
    case 1: return Fit(draw.Pick<std::string>({"ab", " 5", "-1", "+3", "9x", "  ", "\t7", "1900", "0000", "2099"}), size, false);
    case 2: return draw.Digits(size);
    default: {
      std::string digits = std::to_string(draw.Between(low, high));
      return std::string(static_cast<std::size_t>(size) - std::min<std::size_t>(digits.size(), size), '0') + digits;
    }
  }
}

// A date or time pattern and a text for it; `letters` are the pattern's
// group letters with their ranges.
struct PatternPart {
  std::string letters;  // as written in the layout
  int size;             // characters in the field
  int low;
  int high;  // range of a valid group; size 1 parts are literal characters
};

std::string PatternText(Draw& draw, const std::vector<PatternPart>& parts) {
  std::string text;
  for (const PatternPart& part : parts) {
    if (part.letters == "am" || part.letters == "pm") {
      text += Fit(draw.Pick<std::string>({"am", "pm", "AM", "PM", "Pm", "pM", "  ", "xx"}), 2, false);
    } else if (part.high == 0) {
      text += draw.Chance(85) ? part.letters : std::string(1, draw.Character(kAnyCharacter));
    } else {
      text += GroupText(draw, part.size, part.low, part.high);
    }
  }
  return text;
}

struct Field {
  std::string descriptor;
  int width;
  std::vector<PatternPart> parts;  // dates and times
};

Field DateField(Draw& draw) {
  // clang-format off
  std::vector<std::vector<std::string>> shapes = {
      {"m", "/", "d", "/", "y"}, {"d", ".", "m", ".", "yy"}, {"d", "/", "m"}, {"m", "-", "y"},
      {"m", "-", "yy"}, {"yy", "m", "d"}, {"d", "m", "y"}, {"y", " ", "m", " ", "d"}, {"m", "d"}};
  // clang-format on
  Field field;
  field.descriptor = draw.Chance(50) ? "D" : "d";
  for (const std::string& letter : draw.Pick(shapes)) {
    PatternPart part{letter, 1, 0, 0};
    if (letter == "d") part = {letter, 2, 1, 31};
    if (letter == "m") part = {letter, 2, 1, 12};
    if (letter == "y") part = {letter, 2, 0, 99};
    if (letter == "yy") part = {letter, 4, 1850, 2110};
    field.parts.push_back(part);
    field.descriptor += letter;
  }
  return field;
}

Field TimeField(Draw& draw) {
  // clang-format off
  std::vector<std::vector<std::string>> shapes = {
      {"h", ":", "m", ":", "s"}, {"h", ":", "m", " ", "am"}, {"h", " ", "pm"}, {"h", ":", "m"},
      {"h", "m", "s"}, {"h", ":", "m", ":", "s", " ", "am"}, {"h"}};
  // clang-format on
  Field field;
  field.descriptor = draw.Chance(50) ? "T" : "t";
  for (const std::string& letter : draw.Pick(shapes)) {
    PatternPart part{letter, 1, 0, 0};
    if (letter == "h") part = {letter, 2, 0, 23};
    if (letter == "m") part = {letter, 2, 0, 59};
    if (letter == "s") part = {letter, 2, 0, 59};
    if (letter == "am" || letter == "pm") part = {letter, 2, 0, 0};
    field.parts.push_back(part);
    field.descriptor += letter;
  }
  return field;
}

int PatternWidth(const Field& field) {
  int width = 0;
  for (const PatternPart& part : field.parts) width += part.size;
  return width;
}

// A label of `width` characters of UTF-8, blanks after some.
std::string Utf8Label(Draw& draw, int width) {
  std::string text;
  const int filled = draw.Between(0, width);
  for (int i = 0; i < filled; ++i) text += draw.Pick(kUtf8Characters);
  return text + std::string(static_cast<std::size_t>(width - filled), ' ');
}

std::string FieldText(Draw& draw, const Field& field, bool utf8) {
  switch (field.descriptor[0]) {
    case 'L':
    case 'l':
      if (draw.Chance(10)) return std::string(static_cast<std::size_t>(field.width), ' ');
      if (utf8) return Utf8Label(draw, field.width);
      return Fit(Garbage(draw, draw.Between(0, field.width)), field.width, draw.Chance(30));
    case 'N':
    case 'n': return NumberText(draw, field.width);
    default:
      if (draw.Chance(8)) return std::string(static_cast<std::size_t>(field.width), ' ');
      if (draw.Chance(5)) return Garbage(draw, field.width);
      return Fit(PatternText(draw, field.parts), field.width, false);
  }
}

// A case of up to `maxFields` fields and `maxLines` lines. In a long input
// the line faults are rare: at most one line too long, so that most long
// inputs are converted to the end.
Case Generate(Draw& draw, int number, int maxFields, int maxLines, bool utf8 = false) {
  Case made;
  made.name = "generated " + std::to_string(number);
  std::vector<Field> fields;
  const int fieldCount = draw.Between(1, maxFields);
  const bool ordered = draw.Chance(20);
  for (int i = 0; i < fieldCount; ++i) {
    Field field;
    switch (draw.Below(4)) {
      case 0:
        field.descriptor = draw.Chance(50) ? "L" : "l";
        field.width = draw.Chance(5) ? draw.Between(17, 240) : draw.Between(1, 16);
        break;
      case 1:
        field.descriptor = std::string(draw.Chance(50) ? "N" : "n") +
                           (draw.Chance(30) ? "" : std::to_string(draw.Between(0, 15)));
        field.width = draw.Chance(10) ? draw.Between(17, 40) : draw.Between(1, 16);
        break;
      case 2:
        field = DateField(draw);
        field.width = PatternWidth(field);
        break;
      default:
        field = TimeField(draw);
        field.width = PatternWidth(field);
        break;
    }
    const bool included = !draw.Chance(15) || i == 0;
    made.layout += "F" + std::to_string(i) + "," + std::to_string(field.width) + "," + field.descriptor;
    if (ordered || !included) made.layout += included ? ",Y" : ",N";
    if (ordered && included) made.layout += "," + std::to_string(fieldCount - i);
    made.layout += "\n";
    fields.push_back(field);
  }

  int recordLength = 0;
  for (const Field& field : fields) recordLength += field.width;
  const int lines = draw.Chance(5) ? 0 : draw.Between(1, maxLines);
  const bool longInput = maxLines > 100;
  const int tooLong = longInput && draw.Chance(25) ? draw.Below(lines + 1) : -1;
  for (int line = 0; line < lines; ++line) {
    std::string text;
    for (const Field& field : fields) text += FieldText(draw, field, utf8);
    if (draw.Chance(10)) text.resize(static_cast<std::size_t>(draw.Below(recordLength + 1)));  // short
    if (longInput ? line == tooLong : draw.Chance(2)) text += draw.Character(kAnyCharacter);   // one too long
    if (draw.Chance(2)) text.insert(static_cast<std::size_t>(draw.Below(static_cast<int>(text.size()) + 1)), "\r");
    if (draw.Chance(1)) text.insert(static_cast<std::size_t>(draw.Below(static_cast<int>(text.size()) + 1)), 1, '\0');
    if (draw.Chance(longInput ? 0 : 1) && lines > 3) text += '\x1A';
    made.input += text;
    if (line + 1 < lines || draw.Chance(70)) made.input += "\n";
  }

  if (draw.Chance(70)) made.switches.push_back("/v-");
  if (draw.Chance(30)) made.switches.push_back("/t-");
  if (draw.Chance(20)) made.switches.push_back("/et");
  if (draw.Chance(30)) made.switches.push_back(std::string("/fl") + draw.Character("lcr"));
  if (draw.Chance(30)) made.switches.push_back(std::string("/fn") + draw.Character("fcps%"));
  if (draw.Chance(30)) made.switches.push_back(std::string("/fd") + draw.Character("123"));
  if (draw.Chance(30)) made.switches.push_back(std::string("/ft") + draw.Character("12"));
  if (draw.Chance(20)) made.switches.push_back("/c" + std::to_string(draw.Between(0, 99)));
  if (draw.Chance(20)) made.switches.push_back("/dd" + std::to_string(draw.Between(1, 28)));
  if (draw.Chance(20)) made.switches.push_back("/dy" + std::to_string(draw.Between(0, 199)));
  if (utf8) made.switches.push_back("/u");
  return made;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  const std::string layout = ReadFile(SourcePath("examples/sales.lay"));
  const std::string input = ReadFile(SourcePath("examples/sales.txt"));
  for (const std::vector<std::string>& switches :
       std::vector<std::vector<std::string>>{{}, {"/v-"}, {"/t-", "/flr", "/fnc"}, {"/et"}, {"/fd3", "/ft2", "/c50"}}) {
    cases.push_back({"example", layout, input, switches});
  }
  Draw draw(20250117);
  int number = 0;
  for (; number < 320; ++number) cases.push_back(Generate(draw, number, 12, 40));
  const std::size_t firstLong = cases.size();
  // Wide layouts and long inputs: worksheets of several buffers, so that
  // records meet the end of the buffer at every offset.
  for (; number < 340; ++number) cases.push_back(Generate(draw, number, 60, 1500));
  // With messages off and error cells for invalid fields a long input is
  // converted in blocks on worker threads: the same bytes in the same order.
  for (; number < 360; ++number) {
    Case made = Generate(draw, number, 30, 3000);
    std::erase(made.switches, "/et");
    std::erase(made.switches, "/v-");
    made.switches.push_back("/v-");
    cases.push_back(made);
  }
  // UTF-8 input (/u): widths in characters, labels of characters with and
  // without a WK1 form, the count of those written as ?; short and long.
  for (; number < 400; ++number) cases.push_back(Generate(draw, number, 12, 40, true));
  for (; number < 410; ++number) cases.push_back(Generate(draw, number, 30, 1500, true));
  // With /s, worksheets converted side by side: the faults, the messages
  // and /et in any worksheet, met in their order; some read as UTF-8.
  for (; number < 426; ++number) {
    Case made = Generate(draw, number, 10, 26000, number % 4 == 0);
    made.switches.push_back("/s");
    cases.push_back(made);
  }
  // Past the row limit.
  Case many = Generate(draw, number, 3, 1);
  many.name = "past the row limit";
  many.input.clear();
  for (int line = 0; line < 8300; ++line) many.input += std::to_string(line % 1000) + "\n";
  many.layout = "Value,3,N\n";
  cases.push_back(many);
  // The same with /s: two worksheets, converted one line at a time and, with
  // messages off, in blocks.
  many.name = "past the row limit with /s";
  many.switches = {"/s"};
  cases.push_back(many);
  many.switches = {"/s", "/v-"};
  cases.push_back(many);
  // Two fields of 240 characters: blocks of a number of lines that does not
  // divide the rows of a worksheet, so that a block would reach over the
  // end of the first worksheet unless it stops there.
  Case wide{"two labels of 240 characters", "First,240,L\nSecond,240,L\n", "", {"/s", "/v-"}};
  for (int line = 1; line <= 8192 + 400; ++line) {
    wide.input += Fit("line " + std::to_string(line), 240, false) + Fit(std::to_string(line % 97), 240, true) + "\n";
  }
  cases.push_back(wide);
  // Sixteen one-character numbers, none of them valid: every field an error
  // cell, the largest cell for the width of its field, so that a block holds
  // as few lines as its buffer allows.
  Case errors{"sixteen invalid one-character numbers", "", "", {"/v-"}};
  for (int field = 1; field <= 16; ++field) errors.layout += "N" + std::to_string(field) + ",1,N\n";
  for (int line = 0; line < 1000; ++line) errors.input += std::string(16, "x-.+"[line % 4]) + "\n";
  cases.push_back(errors);
  Case parts{"three worksheets with /s", "Value,1,N\nLabel,1,L\n", "", {"/s", "/v-", "/t-"}};
  for (int line = 0; line < 2 * 8192 + 700; ++line) {
    parts.input += line % 9 == 4 ? "x\n" : std::to_string(line % 7) + "\n";
  }
  cases.push_back(parts);
  // A workbook and comma-separated text get their cells from the same
  // conversion: every fourth case again with each of them, and the long
  // inputs, the worksheets of many errors and the row limit's all of them.
  const std::size_t wk1Cases = cases.size();
  for (const char* kind : {"/ox", "/oc"}) {
    for (std::size_t i = 0; i < wk1Cases; ++i) {
      if (i % 4 != 0 && i < firstLong) continue;
      Case again = cases[i];
      again.switches.insert(again.switches.begin(), kind);
      cases.push_back(again);
    }
  }
  return cases;
}

// A workbook's parts as text, each named, but for the one that holds the
// time it was written: what the two programs must write alike.
std::string WorkbookParts(const std::string& path) {
  const RunResult listed = RunProgram({"/usr/bin/python3", "-c",
                                       "import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                       "    for n in sorted(z.namelist()):\n"
                                       "        if n != 'docProps/core.xml':\n"
                                       "            sys.stdout.write(n + '\\n' + z.read(n).decode('utf-8', 'replace') + '\\n')\n",
                                       path},
                                      ".");
  if (listed.exitCode != 0) return "not a workbook: " + listed.errors;
  return listed.output;
}

// What one program did with a case: its result and every file it left.
struct Outcome {
  RunResult result;
  std::vector<std::string> files;
  std::vector<std::string> contents;
};

Outcome RunCase(const std::string& program, const Case& test) {
  TempFolder folder;
  WriteFile(folder / "in.txt", test.input);
  WriteFile(folder / "in.lay", test.layout);
  std::vector<std::string> command = {program, "in.txt", "in.lay", "/wout"};
  command.insert(command.end(), test.switches.begin(), test.switches.end());
  Outcome outcome;
  outcome.result = RunProgram(command, folder.path());
  outcome.files = ListFolder(folder.path());
  for (const std::string& name : outcome.files) {
    const std::string path = folder / name;
    const bool workbook = name.ends_with(".xlsx");
    outcome.contents.push_back(workbook ? WorkbookParts(path) : ReadFile(path));
  }
  return outcome;
}

TEST(Differential, ConversionGivesTheBytesOfThePlainReference) {
  const std::vector<Case> cases = AllCases();
  std::vector<Outcome> ours(cases.size());
  std::vector<Outcome> onWorkers(cases.size());
  std::vector<Outcome> reference(cases.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      ours[i] = RunCase(KOLVERTA_BINARY, cases[i]);
      onWorkers[i] = RunCase(KOLVERTA_FORCED_WORKERS_BINARY, cases[i]);
      reference[i] = RunCase(KOLVERTA_REFERENCE_BINARY, cases[i]);
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();

  int converted = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string switches;
    for (const std::string& s : cases[i].switches) switches += " " + s;
    SCOPED_TRACE(cases[i].name + switches + "\nlayout:\n" + cases[i].layout);
    for (const Outcome* outcome : {&ours[i], &onWorkers[i]}) {
      SCOPED_TRACE(outcome == &ours[i] ? "the program" : "the program on worker threads");
      EXPECT_EQ(outcome->result.exitCode, reference[i].result.exitCode);
      EXPECT_EQ(outcome->result.output, reference[i].result.output);
      EXPECT_EQ(outcome->result.errors, reference[i].result.errors);
      EXPECT_EQ(outcome->files, reference[i].files);
      EXPECT_TRUE(outcome->contents == reference[i].contents) << "a file differs";
    }
    if (ours[i].result.exitCode == 0) ++converted;
  }
  // Most cases are converted to the end; the rest end on a fault of their
  // data (an over-long line, an invalid field with /et).
  EXPECT_GT(converted, static_cast<int>(cases.size()) / 2);
}

}  // namespace
