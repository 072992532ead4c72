// The program with its conversion handed to worker threads however short
// the input and whatever the machine has (as many as a pass takes: two for
// the blocks of a worksheet, three worksheets of /s side by side), so that
// the differential check holds what workers convert, with every switch, to
// the reference as well.

#include "convert/workers.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  ForceConversionWorkers(3);
  return RunConversion(argc, argv);
}
