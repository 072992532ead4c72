/*
 * Loads libraries and finds their symbols through the dynamic loader.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

void* LoadSharedLibrary(const char* name, std::string& why) {
  // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded later.
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* words = dlerror();
    why = words ? words : name;
  }
  return library;
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  return dlsym(library, symbol);
}
