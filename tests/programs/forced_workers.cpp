// The program with its conversion handed to three worker threads however
// short the input and whatever the machine has, so that the differential
// check holds the blocks converted on workers, with every switch, to the
// reference as well.

#include "convert/workers.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  ForceConversionWorkers(3);
  return RunConversion(argc, argv);
}
