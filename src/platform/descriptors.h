#pragma once
// Writing to an open descriptor of the process, for the platform layer's own
// use: the terminal drawing and the questions asked on the user's terminal.

#include <cstddef>

// Writes all `size` bytes to `fd`, going on after an interrupted or short
// write; gives up silently when the descriptor refuses. A write interrupted
// by a termination signal ends the process as a poll would
// (EndOnTerminationSignal), so that a run blocked on its terminal (output
// stopped, or a reader that reads no more) still ends. While the process
// ends so, the bytes go out only as fast as the descriptor takes them: a
// descriptor that takes nothing for a moment is given up.
void WriteWhole(int fd, const char* bytes, std::size_t size);
