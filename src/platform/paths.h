#pragma once
// File names by DOS path rules: a name splits into drive, directory, file
// name and extension, and merges back from those parts.

#include <string>

struct PathParts {
  std::string drive;      // a letter and a colon, or empty
  std::string directory;  // up to and including the last \ or /, or empty
  std::string name;       // the file name without its extension
  std::string extension;  // the last dot of the file-name part and what follows, or empty
};

PathParts SplitPath(const std::string& path);
std::string MergePath(const PathParts& parts);
