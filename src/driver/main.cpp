// Kolverta: turns a fixed-width text file into a Lotus 1-2-3 worksheet.

#include "driver/driver.h"

#include <new>

int main(int argc, char** argv) {
  // The run ends itself when memory runs out; should an allocation throw all
  // the same, that is reported the same way instead of aborting.
  try {
    return RunConversion(argc, argv);
  } catch (const std::bad_alloc&) {
    FailForMemory();
  }
}
