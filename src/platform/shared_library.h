#pragma once
// Shared libraries loaded while the program runs, for a library that only
// some runs need: the cost of loading it (and the libraries it needs) is
// then paid by those runs alone.

#include <string>

// Loads the shared library of that name (its soname), with every symbol
// bound at once. Null, with the system's words in `why`, when it cannot
// be loaded. A library stays loaded until the process ends.
void* LoadSharedLibrary(const char* name, std::string& why);

// The address of the symbol in the loaded library; null when it has none.
void* SharedLibrarySymbol(void* library, const char* symbol);
