#include "platform/errors.h"

#include <cstring>

const char* SystemErrorText(int error) {
  // Called on the run's own thread only; the program never sets a locale,
  // so the texts are the C library's English ones.
  return std::strerror(error);
}
