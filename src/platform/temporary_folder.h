#pragma once
// Where the program keeps files of its own for a while (the copy of an input
// that can be read only once), as other Unix tools do.

#include <string>

// The folder for temporary files: TMPDIR when it names a folder, else /tmp.
std::string TemporaryFolder();
