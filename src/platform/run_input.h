#pragma once
// The run's input as its two readings see it, the scan and the conversion.
// A file by name is opened by name each time. Standard input ("-") and the
// descriptors a name leads to (/dev/stdin, /dev/fd/N) are read from the
// descriptor: an ordinary file from where it stood, each time; a stream
// that can be read only once (a pipe, a socket, a terminal) is copied, as
// the scan reads it, into a file in the temporary folder that is removed as
// soon as it is made, so that no end of the process leaves it behind, and
// the conversion reads the copy. The copy holds what the scan read and no
// more: past the row limit the rest of a stream is never read.

#include "platform/text_file.h"

#include <string>

// Settles how the input `name` is read: `standardInput` when it stands for
// standard input ("-" before "--"). Until the next call the questions below
// are about it, and OpenRunInput reads it. False, with the system's reason
// in `error`, when its descriptor cannot be looked at (standard input
// closed).
bool SettleRunInput(const std::string& name, bool standardInput, int& error);

// The input is read from standard input, through "-" or a name that leads to
// it: the keyboard is then not standard input.
bool RunInputIsStandardInput();

// The input is read from a descriptor (standard input, /dev/fd/N): it has no
// name a worksheet name can be made from.
bool RunInputIsDescriptor();

// True when `name` is the same file as the input (however spelt, or the file
// standard input was given).
bool IsRunInput(const std::string& name);

// Opens `name`, the settled input, for reading: the first time a stream
// with its copy made on the way (FinishRunInputCopy ends it), after that
// the copy from its start; any other name is opened as a text file by name.
// False with the reason in file.error; when the copy could not be made,
// file.copyFailed too.
bool OpenRunInput(TextFile& file, const std::string& name);

// Ends the copy of a stream where `file`, the first reading, stopped. False
// when a write of the copy failed: file.copyFailed and file.error say so.
bool FinishRunInputCopy(TextFile& file);

// The name the copy was made under in the temporary folder, for a message
// that says it could not be written.
const std::string& RunInputCopyName();

// Lets go of the settled input and its copy: the end of a run.
void ForgetRunInput();
