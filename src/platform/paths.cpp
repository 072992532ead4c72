/*
 * Cuts a path from left to right into drive, directory, name and extension without dropping a
 * character, so that joining the parts gives the same path back.
 */
#include "platform/paths.h"

#include <cctype>

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  std::string::size_type rest = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(path[0]))) {
    parts.drive = path.substr(0, 2);
    rest = 2;
  }
  std::string::size_type slash = path.find_last_of("\\/");
  std::string::size_type nameStart = rest;
  if (slash != std::string::npos && slash >= rest) {
    parts.directory = path.substr(rest, slash + 1 - rest);
    nameStart = slash + 1;
  }
  std::string fileName = path.substr(nameStart);
  // Searched after the last slash only, so a dot in a folder name does not count:
  // "C:\a.b\x.tar.gz" gives "x.tar" and ".gz".
  std::string::size_type dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    parts.name = fileName;
  } else {
    parts.name = fileName.substr(0, dot);
    parts.extension = fileName.substr(dot);
  }
  return parts;
}

std::string MergePath(const PathParts& parts) {
  return parts.drive + parts.directory + parts.name + parts.extension;
}
