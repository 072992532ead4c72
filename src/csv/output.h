#pragma once
// The comma-separated file (.csv) of a run: its text goes out through a
// buffer, and the file is written beside its name and put in place only
// when complete, as a worksheet is, so that a run that does not complete
// leaves an earlier file of that name as it was.

#include "platform/files.h"

#include <cstddef>
#include <string>

struct CsvOutput {
  StagedFile file;
  bool open = false;
  bool failed = false;                   // a transfer to the file failed
  std::size_t used = 0;                  // bytes waiting in the buffer
  std::size_t capacity = sizeof buffer;  // bytes gathered before a transfer, 1 to sizeof buffer
                                         // (tests lower it to make every byte a transfer)
  char buffer[1 << 16];
};

// Opens `name` for writing beside it (OpenStagedFile) and adds it to what a
// termination signal removes. False when it cannot be opened.
bool OpenCsvOutput(CsvOutput& out, const std::string& name);

// Writes the text, sending the buffer each time it fills. False once a
// transfer to the file has failed.
bool PutCsvText(CsvOutput& out, const char* text, std::size_t size);

// Writes out what is buffered, closes the file and puts it in place. False
// when any of that fails; DiscardCsvOutput then removes what was written.
bool CommitCsvOutput(CsvOutput& out);

// Closes the file and removes what was written of it; an earlier file of
// that name stays as it was. Does nothing when none is open.
void DiscardCsvOutput(CsvOutput& out);
