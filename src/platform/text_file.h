#pragma once
// Text-mode reading of a file, the way the layout reader, the input scan and
// the row conversion see their files: carriage returns are dropped wherever
// they stand, a line feed ends a line and a Ctrl-Z ends the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most bytes a read puts into a text file's buffer.
inline constexpr std::size_t kTextBufferSize = 1 << 16;
// Room after the bytes a buffer may hold, never read into: a line left
// where it lies in the buffer (FindPlainLine) may be read in words up to
// this many bytes past its end.
inline constexpr std::size_t kTextBufferSlack = 16;

struct TextFile {
  int descriptor = -1;
  const unsigned char* text = nullptr;  // text read from memory (OpenTextInMemory), else null
  std::size_t textSize = 0;
  std::size_t textRead = 0;   // how much of the text went into the buffer
  bool atEnd = false;         // end of file, a Ctrl-Z or a read failure was met
  bool failed = false;        // a read failed (the reading stopped there)
  std::int64_t position = 0;  // the byte of the file the next read begins at
  bool stream = false;        // read as it comes (a pipe, a socket, a terminal): no place of its own
  int error = 0;              // the system's error number of the last call that failed; 0 when the
                              // program refused the file itself (a FIFO or a device)
  int copy = -1;              // where the bytes read are copied as they are taken; -1 nowhere
  std::size_t copied = 0;     // bytes of the buffer copied so far
  bool copyFailed = false;    // a write of the copy failed (the reading stopped there; `error`)
  std::size_t start = 0;
  std::size_t end = 0;
  bool looked = false;      // the buffer was looked at for the characters below since it was filled
  std::size_t special = 0;  // the first carriage return or Ctrl-Z of the buffer from where it was last looked for
  std::size_t nul = 0;      // the first NUL character of the buffer from where it was last looked for
  unsigned char buffer[kTextBufferSize + kTextBufferSlack];
};

// Opens an ordinary file for reading. A directory (EISDIR), a FIFO or a
// device is refused, as is a file that cannot be read; the reason goes to
// `error`.
bool OpenTextFile(TextFile& file, const std::string& name);

// Opens text held in memory, which must stay in place until the file is
// closed, to be read as a file's text is read.
void OpenTextInMemory(TextFile& file, std::string_view text);

// A second reading of the open file `of`, from its byte `offset` on,
// through a descriptor of its own onto the same open file (so that it reads
// the file `of` reads, whatever is renamed meanwhile). The reads are those
// a reading from the start makes: of whole buffers from where the buffer
// holding `offset` begins. False when no descriptor can be had (or `of`
// is a stream, which has no places); the reading then fails at its first
// read.
bool OpenTextFileAt(TextFile& file, const TextFile& of, std::int64_t offset);

// Reads the open `descriptor` from where it stands (a stream, a pipe, a
// socket, a terminal, or a file), which the file takes over; when `copy` is
// not -1 every byte taken from it is copied there (the descriptor stays the
// caller's). A read interrupted by a signal acts on it (PollBreak) before
// it goes on, so that a run waiting for its input can be ended.
void ReadTextFrom(TextFile& file, int descriptor, int copy);

// Copies the bytes taken since the last copy: the copy then ends where the
// reading stopped. False when the write fails (`error`).
bool FinishTextCopy(TextFile& file);

// Reads characters up to and including the next line feed, but never more
// than `limit`, into `into`, which has room for `limit` + 1 characters; the
// characters read are followed by a NUL. Returns how many were read; 0 means
// that nothing could be read (the end of the file or a read failure). When
// `holdsNul` is given it tells whether the characters read hold a NUL.
std::size_t ReadTextLine(TextFile& file, char* into, std::size_t limit, bool* holdsNul = nullptr);

// The next line, taken as ReadTextLine with `limit` would take it, when
// the buffer holds it whole with fewer than `limit` characters before its
// line feed and no carriage return, Ctrl-Z or NUL among them: copied into
// `into` without its line feed and followed by two NULs, and its length
// given. -1, with nothing taken, for every other line.
long TakePlainLine(TextFile& file, char* into, std::size_t limit);

// The same line left where it lies in the buffer: its first character,
// with its length (without the line feed) in `length`; nullptr, with
// nothing taken, for every other line. It stays there until the file is
// read further by ReadTextLine or CountTextPieces, and the bytes after it
// may be read, meaning nothing, up to kTextBufferSlack past its end.
const char* FindPlainLine(TextFile& file, std::size_t limit, std::size_t& length);

// The pieces a reading with ReadTextLine and `limit` gives, counted without
// being copied, and where some of them begin.
struct TextPieces {
  std::int64_t count = 0;              // pieces counted
  std::size_t pending = 0;             // characters read of the piece after them
  std::int64_t markEvery = 0;          // when not 0: the byte every piece counted from 0 whose number is a
                                       // multiple of it begins at (the first excepted) goes to `marks`,
  std::int64_t markUntil = INT64_MAX;  // up to the piece of this number
  std::vector<std::int64_t>* marks = nullptr;
  std::int64_t nextMark = 0;  // the number of the next piece marked (0: not yet worked out)
};

// Counts the pieces in what the buffer holds, reading once when it is
// empty, until `most` are counted; false once they are, or once the file
// has ended (a read that fails ends it; its last piece is then counted). The
// reads, and where the reading stands after them, are those ReadTextLine
// gives for the same pieces.
bool CountTextPieces(TextFile& file, std::size_t limit, std::int64_t most, TextPieces& pieces);

// What a stretch of an open file holds, for counting its lines by stretches
// side by side: its line feeds, where the first and the last of them are,
// the longest line that begins and ends within it, and whether it holds a
// Ctrl-Z. Its bytes are taken as they are (a carriage return is a byte).
struct LineFeedFacts {
  std::int64_t lineFeeds = 0;
  std::int64_t firstLineFeed = -1;  // the byte of the first line feed; -1 when there is none
  std::int64_t lastLineFeed = -1;
  std::int64_t longestLine = 0;  // bytes, with its line feed, of the longest line between two line feeds
  bool ctrlZ = false;
  bool failed = false;            // a read failed or ended before the stretch did, or `after` was full
  std::int64_t* after = nullptr;  // the byte after every `sampleEvery`-th line feed, room for afterRoom
  std::size_t afterRoom = 0;
  std::size_t afterCount = 0;
  bool firstOnly = false;  // given by the caller: a full `after` holds the first afterRoom of them, and
                           // the count goes on; else a full `after` fails the stretch
};

// Reads bytes `from` to `to` of the file `of` (a file, not a stream) at
// places of its own, in buffers of `into` (room for kTextBufferSize bytes), and
// tells what they hold in `facts`, whose `after`, afterRoom and firstOnly
// the caller gives. Safe to call for several stretches at once, from as
// many threads.
void CountLineFeeds(const TextFile& of, std::int64_t from, std::int64_t to, std::int64_t sampleEvery,
                    unsigned char* into, LineFeedFacts& facts);

// The byte after the `count`-th line feed from byte `from` of the file `of`
// on (`count` at least 1), read at places of its own; -1 when the file ends
// first or a read fails.
std::int64_t PlaceAfterLineFeeds(const TextFile& of, std::int64_t from, std::int64_t count, unsigned char* into);

// Goes back to the start of the file. False when that is not possible.
bool RewindTextFile(TextFile& file);

// Goes to byte `offset` of the file, counted from its start: the next read
// begins there. False when that is not possible.
bool SeekTextFile(TextFile& file, std::int64_t offset);

// The byte of the file that the next read begins at; -1 when not known.
std::int64_t TextFilePosition(const TextFile& file);

// The length of the file in bytes as the file system reports it, carriage
// returns and anything after a Ctrl-Z included. False when it is not known.
bool TextFileLength(TextFile& file, std::int64_t& length);

void CloseTextFile(TextFile& file);

// Seam for the tests: from now on every read from a text file takes at most
// `readSize` bytes (at least 1), and read number `failingRead`, counted from
// 1 over all text files and the threads that read them, fails as an I/O
// error would; 0 fails none.
void FailTextReadNumber(long failingRead, std::size_t readSize = kTextBufferSize);
