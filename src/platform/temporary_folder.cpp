/*
 * Chooses the folder for temporary files and makes scratch files there.
 */
#include "platform/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  struct stat info;
  if (folder && *folder && stat(folder, &info) == 0 && S_ISDIR(info.st_mode)) return folder;
  return "/tmp";
}

bool OpenScratchFile(OutputFile& file) {
  std::string name = TemporaryFolder() + "/kolverta-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  // mkostemp has put the real name in `name`; once unlinked, the file lasts until its last
  // descriptor closes.
  unlink(name.c_str());
  file.descriptor = fd;
  return true;
}
