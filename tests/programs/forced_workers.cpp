// The program with its conversion handed to worker threads however short
// the input and whatever the machine has (as many as a pass takes: two for
// the blocks of a worksheet, three worksheets of /s side by side), and an
// input read to its end counted by stretches side by side however short,
// so that the differential check holds what workers count and convert, with
// every switch, to the reference as well.

#include "convert/scan.h"
#include "convert/workers.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  ForceConversionWorkers(3);
  CountInStretchesFrom(0);
  return RunConversion(argc, argv);
}
