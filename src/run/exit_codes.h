#pragma once
// The errorlevels the process ends with, and no others.

enum ExitCode : int {
  kExitSuccess = 0,        // the worksheet was written completely
  kExitInvalidData = 250,  // a field held invalid data while stopOnInvalid is set
  kExitCancelled = 251,    // the user cancelled the run
  kExitLayoutFault = 252,  // invalid layout, too many columns, an input line longer than the record
  kExitNoMemory = 253,     // memory was not available
  kExitFileFault = 254,    // opening, measuring, reading, rewinding, creating or writing a file failed
  kExitCommandLine = 255,  // command line missing or wrong, help, or overwrite declined
};
