#pragma once
// Files the program creates, and questions about files by name.

#include <cstddef>
#include <string>

// A file opened for binary writing.
struct OutputFile {
  int descriptor = -1;
};

// Creates the file, or cuts an existing one to length 0. False when it cannot
// be opened for writing (a directory of that name, no permission, ...) or is
// a FIFO, which is refused without waiting for a reader.
bool CreateOutputFile(OutputFile& file, const std::string& name);

// Writes all `size` bytes. False when the transfer fails (a full disk, a file
// size limit, an I/O error).
bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size);

// Closes the file. False when the close reports a failure.
bool CloseOutputFile(OutputFile& file);

// Creates the first name of the form TMP<n>.$$$ that does not exist in the
// current directory, counting n from 1. An existing file is never opened or
// overwritten. False when no such file can be created.
bool CreateTempFile(OutputFile& file, std::string& name);

// Removes the file of that name; the result is not reported.
void DeleteFileNamed(const std::string& name);

// True when the name is that of an ordinary file (not a directory or device).
bool FileExists(const std::string& name);

// True when both names exist and are the same file on disk, however spelt.
bool SameFile(const std::string& first, const std::string& second);
