#pragma once
// What a library that writes a file of its own needs of the system, and what
// the program checks behind it: a count of the writes that met the
// file-size limit, the library's standard-error stream caught (so that
// nothing it prints reaches the user's terminal), and a written file's size
// and bytes. The folder for the library's temporary files is the program's
// own (TemporaryFolder, platform/temporary_folder.h).

#include <cstddef>
#include <cstdint>
#include <string>

// From now on every file-size limit signal (SIGXFSZ) is counted as it
// arrives, on whichever thread met the limit; the write that met it still
// fails as an ordinary write error, and the process goes on. Replaces the
// ignoring of the signal that InstallBreakHandler sets up, so it is called
// after it. A thread that writes files must not block the signal.
void CountFileSizeSignals();

// The file-size limit signals counted so far.
std::uint64_t FileSizeSignalCount();

// From now on the C stream stderr, which libraries print their complaints
// to, writes into a buffer of the program's instead; descriptor 2 stays as
// it was, for the program's own use. False when no buffer could be made:
// the stream is then unchanged. Caught until ReleaseErrorStream; catching it
// again empties the buffer.
bool CatchErrorStream();

// What was printed to the caught stream since it was caught (its first few
// kilobytes), without the line end at its end; several lines stay apart.
std::string CaughtErrorText();

// The stream writes where it wrote before it was caught.
void ReleaseErrorStream();

// The size of the ordinary file `name`; -1 when it is no ordinary file or
// cannot be asked.
std::int64_t FileSizeOf(const std::string& name);

// Reads `size` bytes from `offset` of the file `name` into `bytes`. False
// when it cannot be opened or fewer bytes can be read.
bool ReadFileRange(const std::string& name, std::int64_t offset, std::size_t size, std::string& bytes);
