// Kolverta: turns a fixed-width text file into a Lotus 1-2-3 worksheet.

#include "driver/driver.h"

int main(int argc, char** argv) {
  return RunConversion(argc, argv);
}
