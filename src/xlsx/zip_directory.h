#pragma once
// The directory of a zip file, read back from its end: what a check of a
// written workbook looks at, since the library that wrote it may report
// success for a file that is cut short or incomplete.

#include <cstdint>
#include <string>
#include <vector>

// One member of the zip file as its directory names it.
struct ZipMember {
  std::string name;
  std::uint64_t size = 0;            // uncompressed
  std::uint64_t compressedSize = 0;  // as stored
  std::uint64_t offset = 0;          // of its local header
};

// Reads the directory at the end of the file `name` into `members`. False,
// with `why` saying what is wrong, unless the file ends in one complete end
// record (also in its ZIP64 form), its directory lies whole just before it,
// and every member's local header and stored data lie whole before the
// directory, none overlapping another.
bool ReadZipDirectory(const std::string& name, std::vector<ZipMember>& members, std::string& why);
