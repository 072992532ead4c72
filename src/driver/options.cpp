/*
 * Defines the one Options object that the run's code shares.
 */
#include "driver/options.h"

Options options;
