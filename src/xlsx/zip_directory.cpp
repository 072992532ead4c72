/*
 * Reads the directory at the end of a zip file into a list of members and checks, without
 * decompressing anything, that the file is whole. The end record is found by searching back from
 * the end of the file; it, or the ZIP64 record it defers to, gives the directory's place, size and
 * count. The directory's entries are then walked, and lastly each member's local header and data
 * are checked against the space up to the next member. Each step relies on bounds the one before
 * it has proved, so their order matters.
 */
#include "xlsx/zip_directory.h"

#include "platform/library_support.h"

#include <algorithm>
#include <cstddef>

namespace {

// Signatures as Number reads them, lowest byte first: 0x06054B50 lies in the file as 50 4B 05 06.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kMemberSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
// The sizes of the fixed parts only; names, extra fields and comments of varying length come on
// top.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMemberSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::size_t kLongestComment = 0xFFFF;

// Little-endian numbers of `size` bytes at `at` in `bytes`, which the caller
// has made sure are there.
std::uint64_t Number(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  // Goes from the last byte to the first, so that the bytes 34 12 give 0x1234.
  for (std::size_t i = size; i > 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
  return value;
}

// The sizes and the offset of a member in its directory entry; those that
// do not fit 32 bits stand at their all-ones value, and their real values
// follow in the ZIP64 extra field, in this order.
bool ReadZip64Extra(const std::string& extra, ZipMember& member) {
  // The uncompressed size comes first here, while in the directory entry the compressed size does.
  std::uint64_t* const fields[] = {&member.size, &member.compressedSize, &member.offset};
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::uint64_t id = Number(extra, at, 2);
    const std::size_t length = Number(extra, at + 2, 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == kZip64Extra) {
      std::size_t field = at + 4;
      for (std::uint64_t* value : fields) {
        // Only fields at all ones have a value in the extra field, so one that fits takes up no
        // space there: when the offset alone is all ones, its value is the first 8 bytes.
        if (*value != 0xFFFFFFFF) continue;
        if (field + 8 > at + 4 + length) return false;
        *value = Number(extra, field, 8);
        field += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  // Without a ZIP64 field the entry is good only if no value was deferred to one.
  return std::none_of(std::begin(fields), std::end(fields), [](const std::uint64_t* value) { return *value == 0xFFFFFFFF; });
}

}  // namespace

// On failure `why` is set and `members` may hold the entries read so far; on success `why` is left
// as it was.
bool ReadZipDirectory(const std::string& name, std::vector<ZipMember>& members, std::string& why) {
  members.clear();
  const std::int64_t fileSize = FileSizeOf(name);
  // This also keeps tailSize at kEndSize or more, which the search below needs for its unsigned
  // start value.
  if (fileSize < static_cast<std::int64_t>(kEndSize)) {
    why = "the file is too short for a zip file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(fileSize);
  // The end record is the last thing in the file but for its comment.
  const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kLongestComment));
  std::string tail;
  if (!ReadFileRange(name, fileSize - static_cast<std::int64_t>(tailSize), tailSize, tail)) {
    why = "the end of the file cannot be read";
    return false;
  }
  std::size_t end = std::string::npos;
  // Starts at the last place a whole record fits; a 22-byte file gets one try, at 0. The comment
  // length must reach exactly to the end of the file, which passes over most chance signatures
  // inside a comment.
  for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
    if (Number(tail, at, 4) == kEndSignature && at + kEndSize + Number(tail, at + 20, 2) == tailSize) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) {
    why = "the file has no zip end record";
    return false;
  }
  const std::uint64_t endOffset = size - tailSize + end;
  std::uint64_t count = Number(tail, end + 10, 2);
  std::uint64_t directorySize = Number(tail, end + 12, 4);
  std::uint64_t directoryOffset = Number(tail, end + 16, 4);
  std::uint64_t directoryEnd = endOffset;
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    std::string record;
    // The size test comes first because the unsigned subtractions after it would otherwise wrap.
    if (endOffset < kZip64LocatorSize + kZip64EndSize ||
        !ReadFileRange(name, static_cast<std::int64_t>(endOffset - kZip64LocatorSize), kZip64LocatorSize, record) ||
        Number(record, 0, 4) != kZip64LocatorSignature) {
      why = "the file has no ZIP64 end locator";
      return false;
    }
    const std::uint64_t zip64End = Number(record, 8, 8);
    if (zip64End + kZip64EndSize > endOffset - kZip64LocatorSize ||
        !ReadFileRange(name, static_cast<std::int64_t>(zip64End), kZip64EndSize, record) ||
        Number(record, 0, 4) != kZip64EndSignature) {
      why = "the file has no ZIP64 end record";
      return false;
    }
    count = Number(record, 32, 8);
    directorySize = Number(record, 40, 8);
    directoryOffset = Number(record, 48, 8);
    directoryEnd = zip64End;
  }
  // The directory must touch the record that follows it: one of 300 bytes at 1000 has to end at
  // 1300. The first test keeps the subtraction from wrapping.
  if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize) {
    why = "the zip directory does not end where the end record begins";
    return false;
  }
  std::string directory;
  if (!ReadFileRange(name, static_cast<std::int64_t>(directoryOffset), static_cast<std::size_t>(directorySize), directory)) {
    why = "the zip directory cannot be read";
    return false;
  }
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at + kMemberSize > directory.size() || Number(directory, at, 4) != kMemberSignature) {
      why = "the zip directory holds fewer members than its end record counts";
      return false;
    }
    const std::size_t nameSize = Number(directory, at + 28, 2);
    const std::size_t extraSize = Number(directory, at + 30, 2);
    const std::size_t commentSize = Number(directory, at + 32, 2);
    if (at + kMemberSize + nameSize + extraSize + commentSize > directory.size()) {
      why = "a zip directory entry runs past the directory";
      return false;
    }
    ZipMember member;
    member.compressedSize = Number(directory, at + 20, 4);
    member.size = Number(directory, at + 24, 4);
    member.offset = Number(directory, at + 42, 4);
    member.name = directory.substr(at + kMemberSize, nameSize);
    if (!ReadZip64Extra(directory.substr(at + kMemberSize + nameSize, extraSize), member)) {
      why = "the zip directory entry of " + member.name + " lacks its ZIP64 sizes";
      return false;
    }
    members.push_back(std::move(member));
    at += kMemberSize + nameSize + extraSize + commentSize;
  }
  // Bytes left over mean that the count and the directory disagree, even if each entry was sound.
  if (at != directory.size()) {
    why = "the zip directory holds more than its end record counts";
    return false;
  }
  // Each member's local header and data, in the order they lie in the file,
  // end before the next one begins and the last before the directory.
  std::vector<const ZipMember*> byOffset;
  byOffset.reserve(members.size());
  // The pointers stay valid because `members` no longer grows; the caller's list keeps the
  // directory's order.
  for (const ZipMember& member : members) byOffset.push_back(&member);
  std::sort(byOffset.begin(), byOffset.end(), [](const ZipMember* a, const ZipMember* b) { return a->offset < b->offset; });
  for (std::size_t i = 0; i < byOffset.size(); ++i) {
    const ZipMember& member = *byOffset[i];
    // Two entries with the same offset leave the first no room, and so fail the next test.
    const std::uint64_t limit = i + 1 < byOffset.size() ? byOffset[i + 1]->offset : directoryOffset;
    std::string local;
    if (member.offset + kLocalSize > limit ||
        !ReadFileRange(name, static_cast<std::int64_t>(member.offset), kLocalSize, local) ||
        Number(local, 0, 4) != kLocalSignature) {
      why = "the zip member " + member.name + " has no local header";
      return false;
    }
    // The local header's own name and extra lengths are used, as its extra field can differ from
    // the directory's. At offset 0, with a 19-byte name and no extra, the data starts at 49.
    const std::uint64_t dataStart = member.offset + kLocalSize + Number(local, 26, 2) + Number(local, 28, 2);
    // Spare bytes before the limit are accepted, since a data descriptor may follow the data.
    if (dataStart > limit || limit - dataStart < member.compressedSize) {
      why = "the zip member " + member.name + " is cut short";
      return false;
    }
  }
  return true;
}
