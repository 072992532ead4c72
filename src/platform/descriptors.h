#pragma once
// Writing to an open descriptor of the process, for the platform layer's own
// use: the terminal drawing and the questions asked on the user's terminal.

#include <cstddef>

// Writes all `size` bytes to `fd`, going on after an interrupted or short
// write; gives up silently when the descriptor refuses. Only
// async-signal-safe calls, so a signal handler may use it.
void WriteWhole(int fd, const char* bytes, std::size_t size);
