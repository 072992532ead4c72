#pragma once
// Files the program creates, and questions about files by name.

#include <cstddef>
#include <string>

// A file opened for binary writing.
struct OutputFile {
  int descriptor = -1;
  int error = 0;  // the system's error number of the last call on it that failed; 0 when the
                  // system gave none, or the program refused the file itself (a FIFO)
};

// Creates the file, or cuts an existing one to length 0. False when it cannot
// be opened for writing (a directory of that name, no permission, ...) or is
// a FIFO, which is refused without waiting for a reader.
bool CreateOutputFile(OutputFile& file, const std::string& name);

// Writes all `size` bytes. False when the transfer fails (a full disk, a file
// size limit, an I/O error).
bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size);

// Writes all `firstSize` bytes of `first` and then all `secondSize` of
// `second` as one transfer (one write of both where the system takes them
// whole). False as WriteOutputFile.
bool WriteOutputFileParts(OutputFile& file, const void* first, std::size_t firstSize, const void* second,
                          std::size_t secondSize);

// Closes the file. False when the close reports a failure.
bool CloseOutputFile(OutputFile& file);

// The standard output of the process, to write to as to a file; it is never
// closed.
OutputFile StandardOutputFile();

// A file written beside the one it is to replace and put in its place in one
// step once it is complete, so that a run that does not complete leaves the
// earlier file exactly as it was. Several may be open at a time.
struct StagedFile {
  OutputFile file;
  std::string name;        // the name the file was asked for by
  std::string finalName;   // where it goes: `name`, or the file its symbolic links lead to
  std::string stagedName;  // the file written; empty when `name` is written in place
  bool removable = false;  // what was written may be removed (an ordinary file, not a device)
  bool asItIs = false;     // written as it is (a device, a FIFO, a descriptor of the process)
};

// What a name that is to be written leads to, looked at before anything is
// written.
struct WriteTarget {
  bool asItIs = false;          // it is written as it is, never staged or removed: it exists and
                                // is no ordinary file or folder (a device, a FIFO), or it names a
                                // descriptor the process was given (/dev/stdout, /dev/fd/N)
  bool terminal = false;        // a terminal
  bool standardOutput = false;  // the same file as standard output
};
WriteTarget LookAtWriteTarget(const std::string& name);

// The descriptor the process was started with that `name` names
// (/dev/stdin, /dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one of
// them); -1 when it names none. The process's own descriptors, which it
// opened itself, are never meant.
int DescriptorNamed(const std::string& name);

// Opens `name` for writing (the system's reason of a failure in
// file.error). The file is created beside its final place as
// .NAME.XXXXXX, in the folder of `name` or of the file its symbolic links
// lead to, with the earlier file's permission bits and, where the process may
// set it, its owner; a new file gets 0666 less the umask. When no file can be
// created in that folder, an existing file is written in place, cut to length
// 0. A name written as it is (LookAtWriteTarget) is written so: a device, a
// FIFO that has a reader (one without is refused, never waited on), a
// descriptor of the process from where it stands. False, with nothing
// touched, when none of that can be written, when an existing file may not
// be written, or for a folder.
bool OpenStagedFile(StagedFile& staged, const std::string& name);

// Empties the file, to be written again from its start. False when that
// fails (the reason in file.error).
bool EmptyStagedFile(StagedFile& staged);

// Closes the file and puts it in its final place in one step. False when the
// close or the rename fails (the reason in file.error); DiscardStagedFile
// then removes what was written.
bool CommitStagedFile(StagedFile& staged);

// Closes the file without looking at the result and removes what was written:
// the staged file, which leaves an earlier file as it was, or a file written
// in place. Safe to call after a failed CommitStagedFile.
void DiscardStagedFile(StagedFile& staged);

// The file a termination signal should remove while `staged` is open: the
// staged file, or the file written in place; empty when nothing may be
// removed.
const std::string& StagedFileToRemove(const StagedFile& staged);

// A name by which the open file can be opened again, the same file even
// once its own name is gone or another file took it: /proc/self/fd/N.
// For a library that writes a file it opens by name.
std::string ReopenablePath(const OutputFile& file);

// Seams for the tests: the next close of an output file, or the next rename
// of a staged file into place, fails as an I/O error (EIO) would.
void FailNextOutputClose();
void FailNextStagedRename();
// The same for the rename after the next `passing` ones, which succeed.
void FailStagedRenameAfter(int passing);

// Creates the first name of the form TMP<n>.$$$ that does not exist in the
// current directory, counting n from 1. An existing file is never opened or
// overwritten. False when no such file can be created (the reason in
// file.error).
bool CreateTempFile(OutputFile& file, std::string& name);

// Removes the file of that name; the result is not reported.
void DeleteFileNamed(const std::string& name);

// True when the name is that of an ordinary file (not a directory or device).
bool FileExists(const std::string& name);

// True when anything of that name exists: a file, a folder, a device.
bool AnythingExists(const std::string& name);

// True when both names exist and are the same file on disk, however spelt.
bool SameFile(const std::string& first, const std::string& second);
