// Fuzzes the walk over the command line: arguments separated by NUL bytes
// either give settings that all lie in their ranges, or are refused with
// 255, or end with 0 for the --help and --version that were asked for.

#include "driver/command_line.h"
#include "fuzz/harness.h"
#include "platform/files.h"
#include "run/options.h"
#include "run/output_kinds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxArguments = 24;

// The name ends with the extension of the kind the switches chose.
bool EndsWithKindExtension(const std::string& name) {
  const std::string extension = RunKind().extension;
  return name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

void CheckOptions() {
  FUZZ_CHECK(options.verbose <= 1 && options.titles <= 1 && options.stopOnInvalid <= 1 &&
             options.listLayout <= 1 && options.splitInput <= 1 && options.utf8Input <= 1);
  FUZZ_CHECK(options.outputKind == OutputKind::kWk1 || options.outputKind == OutputKind::kXlsx ||
             options.outputKind == OutputKind::kCsv);
  FUZZ_CHECK(options.defaultDay >= 1 && options.defaultDay <= 28);
  FUZZ_CHECK(options.defaultYear == -1 || (options.defaultYear >= 0 && options.defaultYear <= 199));
  FUZZ_CHECK(options.centuryMin >= 0 && options.centuryMin <= 99);
  FUZZ_CHECK(options.dateFormat >= 2 && options.dateFormat <= 4);
  FUZZ_CHECK(options.timeFormat == 7 || options.timeFormat == 8);
  FUZZ_CHECK(std::strchr("'^\"", options.labelPrefix) != nullptr && options.labelPrefix != '\0');
  FUZZ_CHECK(options.numberFormat <= 0x40 && (options.numberFormat & 0x0F) == 0);
  // A name written as it is (a device, a FIFO, /dev/stdout) keeps its own.
  FUZZ_CHECK(options.outputName.empty() || EndsWithKindExtension(options.outputName) ||
             LookAtWriteTarget(options.outputName).asItIs);
  FUZZ_CHECK(!options.standardInput || options.inputName == "-");
}

// Whether an argument before "--" asks for the help or the version.
bool AsksForHelpOrVersion(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--help" || arguments[i] == "--version") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = {"kolverta"};
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t start = 0;
  for (std::size_t at = 0; at <= size && arguments.size() < kMaxArguments; ++at) {
    if (at == size || text[at] == '\0') {
      arguments.emplace_back(text + start, at - start);
      start = at + 1;
    }
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  options = Options();
  try {
    ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
  } catch (const RunFault& ended) {
    FUZZ_CHECK(ended.errorlevel == 255 || (ended.errorlevel == 0 && AsksForHelpOrVersion(arguments)));
    return 0;
  }
  CheckOptions();
  return 0;
}
