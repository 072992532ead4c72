#include "platform/text_file.h"

#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCtrlZ = 26;

// Read and counted down by every thread that reads.
std::atomic<long> readsUntilFailure{0};
std::size_t readSize = kTextBufferSize;

ssize_t ReadFile(int descriptor, void* into, std::size_t size, std::int64_t position) {
  if (readsUntilFailure.load(std::memory_order_relaxed) > 0 && readsUntilFailure.fetch_sub(1) == 1) {
    errno = EIO;
    return -1;
  }
  const std::size_t most = size < readSize ? size : readSize;
  // A stream is read where it stands; a file at the reading's own place.
  return position < 0 ? read(descriptor, into, most) : pread(descriptor, into, most, position);
}

// The first carriage return or Ctrl-Z of the buffer at or after `from`;
// the end of what it holds when there is none.
std::size_t NextSpecial(const TextFile& file, std::size_t from) {
  const std::size_t size = file.end - from;
  const void* carriageReturn = std::memchr(file.buffer + from, kCarriageReturn, size);
  const void* ctrlZ = std::memchr(file.buffer + from, kCtrlZ, size);
  std::size_t special = file.end;
  if (carriageReturn) special = static_cast<std::size_t>(static_cast<const unsigned char*>(carriageReturn) - file.buffer);
  if (ctrlZ) special = std::min(special, static_cast<std::size_t>(static_cast<const unsigned char*>(ctrlZ) - file.buffer));
  return special;
}

// The first NUL of the buffer at or after `from`; the end of what it holds
// when there is none.
std::size_t NextNul(const TextFile& file, std::size_t from) {
  const void* nul = std::memchr(file.buffer + from, '\0', file.end - from);
  return nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - file.buffer) : file.end;
}

// Copies the bytes of the buffer taken since the last copy, up to `upTo`.
bool CopyTaken(TextFile& file, std::size_t upTo) {
  while (file.copied < upTo) {
    const ssize_t put = write(file.copy, file.buffer + file.copied, upTo - file.copied);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.error = put < 0 ? errno : 0;
      file.copyFailed = true;
      return false;
    }
    file.copied += static_cast<std::size_t>(put);
  }
  return true;
}

// Fills the buffer with the next bytes of the file. False at the end of the
// file or when the read fails; either way nothing more is read.
bool Refill(TextFile& file) {
  if (file.atEnd) return false;
  if (file.text) {
    std::size_t size = file.textSize - file.textRead;
    if (size > kTextBufferSize) size = kTextBufferSize;
    if (size == 0) {
      file.atEnd = true;
      return false;
    }
    std::memcpy(file.buffer, file.text + file.textRead, size);
    file.textRead += size;
    file.start = 0;
    file.end = size;
    file.looked = false;
    return true;
  }
  // What the buffer held has been taken whole, and copied: nothing of it is
  // left for the copy, also when the file ends here.
  if (file.copy >= 0 && !CopyTaken(file, file.end)) {
    file.atEnd = true;
    return false;
  }
  file.copied = 0;
  file.start = file.end = 0;
  for (;;) {
    ssize_t got = ReadFile(file.descriptor, file.buffer, kTextBufferSize, file.stream ? -1 : file.position);
    if (got > 0) {
      file.start = 0;
      file.end = static_cast<std::size_t>(got);
      file.position += got;
      file.looked = false;
      return true;
    }
    // A stream may keep the read waiting for long: a signal that breaks into
    // it is acted on before the read goes on.
    if (got < 0 && errno == EINTR) {
      PollBreak();
      continue;
    }
    if (got < 0) {
      file.failed = true;
      file.error = errno;
    }
    file.atEnd = true;
    return false;
  }
}

}  // namespace

bool OpenTextFile(TextFile& file, const std::string& name) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; such a
  // file is refused right after, since it cannot be read twice.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    // A folder cannot be read as text (its read fails so); a FIFO or a
    // device is the program's own refusal.
    file.error = !known ? errno : (S_ISDIR(info.st_mode) ? EISDIR : 0);
    close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = fd;
  file.text = nullptr;
  file.atEnd = false;
  file.failed = false;
  file.position = 0;
  file.stream = false;
  file.error = 0;
  file.copy = -1;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
  return true;
}

void OpenTextInMemory(TextFile& file, std::string_view text) {
  file.descriptor = -1;
  file.text = reinterpret_cast<const unsigned char*>(text.data());
  file.textSize = text.size();
  file.textRead = 0;
  file.atEnd = false;
  file.failed = false;
  file.position = 0;
  file.stream = false;
  file.error = 0;
  file.copy = -1;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
}

bool OpenTextFileAt(TextFile& file, const TextFile& of, std::int64_t offset) {
  const int fd = of.stream ? -1 : fcntl(of.descriptor, F_DUPFD_CLOEXEC, 0);
  file.descriptor = fd;
  file.text = nullptr;
  file.atEnd = false;
  file.failed = false;
  file.stream = false;
  file.error = fd < 0 ? (of.stream ? ESPIPE : errno) : 0;
  file.copy = -1;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
  // The buffer that holds the offset is read whole, as from the start.
  const auto whole = static_cast<std::int64_t>(readSize);
  file.position = offset / whole * whole;
  const auto skip = static_cast<std::size_t>(offset - file.position);
  if (fd >= 0 && skip > 0 && Refill(file)) file.start = skip < file.end ? skip : file.end;
  return fd >= 0;
}

void ReadTextFrom(TextFile& file, int descriptor, int copy) {
  file.descriptor = descriptor;
  file.text = nullptr;
  file.atEnd = false;
  file.failed = false;
  // A file is read from where the descriptor stands, at places of the
  // reading's own; what cannot seek is read as it comes.
  const off_t at = lseek(descriptor, 0, SEEK_CUR);
  file.stream = at < 0;
  file.position = at < 0 ? 0 : at;
  file.error = 0;
  file.copy = copy;
  file.copied = 0;
  file.copyFailed = false;
  file.start = file.end = 0;
}

bool FinishTextCopy(TextFile& file) {
  if (file.copy < 0 || file.copyFailed) return !file.copyFailed;
  return CopyTaken(file, file.start);
}

std::size_t ReadTextLine(TextFile& file, char* into, std::size_t limit, bool* holdsNul) {
  std::size_t count = 0;
  bool nul = false;
  while (count < limit) {
    if (file.start == file.end && !Refill(file)) break;
    // What a buffer holds is looked at where it is first read line by line
    // (the scan counts its lines without it).
    if (!file.looked || file.special < file.start) file.special = NextSpecial(file, file.start);
    if (!file.looked || file.nul < file.start) file.nul = NextNul(file, file.start);
    file.looked = true;
    const unsigned char* from = file.buffer + file.start;
    std::size_t span = file.end - file.start;
    if (span > limit - count) span = limit - count;
    // Copy the run of ordinary characters in one go, then deal with the
    // character that stopped it: the line feed, or the carriage return or
    // Ctrl-Z the buffer holds first.
    const unsigned char* lineFeed =
        static_cast<const unsigned char*>(std::memchr(from, kLineFeed, span));
    const std::size_t run = lineFeed ? static_cast<std::size_t>(lineFeed - from) + 1 : span;
    const std::size_t plain = std::min(run, file.special - file.start);
    nul = nul || file.nul < file.start + plain;
    std::memcpy(into + count, from, plain);
    count += plain;
    file.start += plain;
    if (plain == run) {
      if (lineFeed) break;
      continue;
    }
    unsigned char stop = file.buffer[file.start];
    if (stop == kCtrlZ) {
      file.atEnd = true;
      file.start = file.end;
      break;
    }
    ++file.start;  // a carriage return: dropped
  }
  into[count] = '\0';
  if (holdsNul) *holdsNul = nul;
  return count;
}

const char* FindPlainLine(TextFile& file, std::size_t limit, std::size_t& length) {
  if (!file.looked || file.special < file.start || file.nul < file.start) return nullptr;
  const std::size_t plain = std::min({file.end, file.special, file.nul}) - file.start;
  const unsigned char* from = file.buffer + file.start;
  const void* lineFeed = std::memchr(from, kLineFeed, std::min(plain, limit));
  if (!lineFeed) return nullptr;
  length = static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - from);
  file.start += length + 1;
  return reinterpret_cast<const char*>(from);
}

long TakePlainLine(TextFile& file, char* into, std::size_t limit) {
  std::size_t length = 0;
  const char* line = FindPlainLine(file, limit, length);
  if (!line) return -1;
  std::memcpy(into, line, length);
  into[length] = '\0';
  into[length + 1] = '\0';
  return static_cast<long>(length);
}

void CountLineFeeds(const TextFile& of, std::int64_t from, std::int64_t to, std::int64_t sampleEvery,
                    unsigned char* into, LineFeedFacts& facts) {
  std::int64_t* const after = facts.after;
  const std::size_t afterRoom = facts.afterRoom;
  const bool firstOnly = facts.firstOnly;
  facts = LineFeedFacts{};
  facts.after = after;
  facts.afterRoom = afterRoom;
  facts.firstOnly = firstOnly;
  std::int64_t lineStart = -1;  // the byte the current line began at, once a line feed was met
  std::int64_t untilSample = sampleEvery;
  for (std::int64_t at = from; at < to;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, kTextBufferSize));
    const ssize_t got = ReadFile(of.descriptor, into, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      facts.failed = true;
      return;
    }
    const auto size = static_cast<std::size_t>(got);
    if (std::memchr(into, kCtrlZ, size)) facts.ctrlZ = true;
    const unsigned char* const end = into + size;
    for (const unsigned char* p = into; p < end;) {
      const void* found = std::memchr(p, kLineFeed, static_cast<std::size_t>(end - p));
      if (!found) break;
      const auto lineFeed = static_cast<const unsigned char*>(found);
      const std::int64_t place = at + (lineFeed - into);
      if (facts.lineFeeds == 0) {
        facts.firstLineFeed = place;
      } else {
        facts.longestLine = std::max(facts.longestLine, place + 1 - lineStart);
      }
      lineStart = place + 1;
      facts.lastLineFeed = place;
      ++facts.lineFeeds;
      if (--untilSample == 0) {
        untilSample = sampleEvery;
        if (facts.afterCount < facts.afterRoom) {
          facts.after[facts.afterCount++] = place + 1;
        } else if (!facts.firstOnly) {
          facts.failed = true;
          return;
        }
      }
      p = lineFeed + 1;
    }
    at += got;
  }
}

std::int64_t PlaceAfterLineFeeds(const TextFile& of, std::int64_t from, std::int64_t count, unsigned char* into) {
  for (std::int64_t at = from;;) {
    const ssize_t got = ReadFile(of.descriptor, into, kTextBufferSize, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return -1;
    const unsigned char* const end = into + got;
    for (const unsigned char* p = into; p < end;) {
      const void* found = std::memchr(p, kLineFeed, static_cast<std::size_t>(end - p));
      if (!found) break;
      const auto lineFeed = static_cast<const unsigned char*>(found);
      if (--count == 0) return at + (lineFeed - into) + 1;
      p = lineFeed + 1;
    }
    at += got;
  }
}

bool RewindTextFile(TextFile& file) {
  return SeekTextFile(file, 0);
}

bool SeekTextFile(TextFile& file, std::int64_t offset) {
  if (offset < 0) return false;
  if (file.text) {
    file.textRead = std::min(static_cast<std::size_t>(offset), file.textSize);
  } else if (file.descriptor < 0 || file.stream) {
    file.error = file.stream ? ESPIPE : EBADF;
    return false;
  } else {
    file.position = offset;
  }
  file.atEnd = false;
  file.failed = false;
  file.start = file.end = 0;
  return true;
}

std::int64_t TextFilePosition(const TextFile& file) {
  const std::int64_t read = file.text ? static_cast<std::int64_t>(file.textRead) : file.position;
  return read - static_cast<std::int64_t>(file.end - file.start);
}

namespace {

// Counts one piece more, whose next character is at `next` of the buffer;
// false once `most` are counted.
bool CountPiece(TextFile& file, TextPieces& pieces, std::size_t next, std::int64_t most) {
  ++pieces.count;
  pieces.pending = 0;
  if (pieces.count == pieces.nextMark && pieces.marks) [[unlikely]] {
    const std::int64_t read = file.text ? static_cast<std::int64_t>(file.textRead) : file.position;
    pieces.marks->push_back(read - static_cast<std::int64_t>(file.end - next));
    pieces.nextMark = pieces.markUntil - pieces.nextMark >= pieces.markEvery ? pieces.nextMark + pieces.markEvery
                                                                             : INT64_MAX;
  }
  return pieces.count < most;
}

// The same one character at a time, from `at` up to `end` of the buffer, a
// Ctrl-Z there ending the file: the way of the lines that are no piece of
// their own, and of the buffers with a Ctrl-Z.
bool CountPiecesSlowly(TextFile& file, std::size_t limit, std::int64_t most, TextPieces& pieces, std::size_t at,
                       std::size_t end) {
  for (; at < end; ++at) {
    const unsigned char c = file.buffer[at];
    if (c == kCarriageReturn) continue;
    if (c == kCtrlZ) {
      file.atEnd = true;
      file.start = file.end;
      if (pieces.pending > 0) CountPiece(file, pieces, at, most);
      return false;
    }
    ++pieces.pending;
    if (c == kLineFeed || pieces.pending == limit) {
      if (!CountPiece(file, pieces, at + 1, most)) {
        file.start = at + 1;
        return false;
      }
    }
  }
  file.start = end;
  return true;
}

}  // namespace

bool CountTextPieces(TextFile& file, std::size_t limit, std::int64_t most, TextPieces& pieces) {
  if (pieces.count >= most) return false;
  // The next piece marked is worked out once, not a division a piece.
  if (pieces.nextMark == 0) {
    const std::int64_t next =
        pieces.markEvery > 0 && pieces.marks ? (pieces.count / pieces.markEvery + 1) * pieces.markEvery : INT64_MAX;
    pieces.nextMark = next <= pieces.markUntil ? next : INT64_MAX;
  }
  if (file.start == file.end && !Refill(file)) {
    if (pieces.pending > 0) CountPiece(file, pieces, file.end, most);
    return false;
  }
  const unsigned char* buffer = file.buffer;
  std::size_t end = file.end;
  // A Ctrl-Z ends the file: the characters before it are all there is.
  const void* ctrlZ = std::memchr(buffer + file.start, kCtrlZ, end - file.start);
  if (ctrlZ) end = static_cast<std::size_t>(static_cast<const unsigned char*>(ctrlZ) - buffer);
  std::size_t at = file.start;
  while (at < end) {
    const void* found = std::memchr(buffer + at, kLineFeed, end - at);
    if (!found) break;
    const auto lineFeed = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer);
    // A line that is one piece with its line feed, whatever carriage
    // returns it holds, is counted as one.
    if (pieces.pending + (lineFeed - at) + 1 <= limit) {
      if (!CountPiece(file, pieces, lineFeed + 1, most)) {
        file.start = lineFeed + 1;
        return false;
      }
    } else if (!CountPiecesSlowly(file, limit, most, pieces, at, lineFeed + 1)) {
      return false;
    }
    at = lineFeed + 1;
  }
  // The rest, up to the end of the buffer or the Ctrl-Z: the start of a
  // line that goes on in the next buffer, taken whole when it holds no
  // carriage return and is no piece of its own yet.
  if (pieces.pending + (end - at) < limit && !std::memchr(buffer + at, kCarriageReturn, end - at)) {
    pieces.pending += end - at;
    file.start = end;
  } else if (!CountPiecesSlowly(file, limit, most, pieces, at, end)) {
    return false;
  }
  if (ctrlZ) return CountPiecesSlowly(file, limit, most, pieces, end, end + 1);
  return true;
}

bool TextFileLength(TextFile& file, std::int64_t& length) {
  if (file.text) {
    length = static_cast<std::int64_t>(file.textSize);
    return true;
  }
  struct stat info;
  if (fstat(file.descriptor, &info) != 0) {
    file.error = errno;
    return false;
  }
  length = static_cast<std::int64_t>(info.st_size);
  return true;
}

void CloseTextFile(TextFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  file.text = nullptr;
}

void FailTextReadNumber(long failingRead, std::size_t size) {
  readsUntilFailure.store(failingRead);
  readSize = size < 1 ? 1 : size > kTextBufferSize ? kTextBufferSize
                                                   : size;
}
