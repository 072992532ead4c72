// The program with an input that changes between the scan and the
// conversion, for the tests of the blocks read from the scan's marks:
//
//     kolverta_input_changed WORKERS NEW-INPUT INPUT LAYOUT [SWITCHES...]
//
// converts as kolverta converts INPUT with LAYOUT and the switches, its
// conversion handed to WORKERS worker threads (0: none), and once the scan
// has counted INPUT it copies NEW-INPUT over it, in place.

#include "convert/scan.h"
#include "convert/workers.h"
#include "driver/driver.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

const char* newInput = nullptr;
const char* input = nullptr;

void ReplaceInput() {
  std::ifstream from(newInput, std::ios::binary);
  std::ofstream to(input, std::ios::binary | std::ios::trunc);
  to << from.rdbuf();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 99;
  ForceConversionWorkers(std::atoi(argv[1]));
  newInput = argv[2];
  input = argv[3];
  RunAfterScan(ReplaceInput);
  std::vector<const char*> arguments{argv[0]};
  for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
  return RunConversion(static_cast<int>(arguments.size()), arguments.data());
}
