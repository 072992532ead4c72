/*
 * Defines the one settings record, starting from its declared defaults.
 */
#include "run/options.h"

Options options;
