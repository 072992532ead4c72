#include "platform/temporary_folder.h"

#include <cstdlib>
#include <sys/stat.h>

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  struct stat info;
  if (folder && *folder && stat(folder, &info) == 0 && S_ISDIR(info.st_mode)) return folder;
  return "/tmp";
}
