#pragma once
// Where the program keeps files of its own for a while (the copy of an input
// that can be read only once, a workbook written for a device or a pipe, the
// XLSX library's rows), as other Unix tools do.

#include "platform/files.h"

#include <string>

// The folder for temporary files: TMPDIR when it names a folder, else /tmp.
std::string TemporaryFolder();

// Makes a file of the program's own in the temporary folder, removed from
// the folder as soon as it is made, so that no end of the process leaves it
// behind; it is gone once `file` is closed. False with the system's reason
// in file.error when none can be made.
bool OpenScratchFile(OutputFile& file);
