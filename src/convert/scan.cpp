#include "convert/scan.h"

#include "console/screen.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/run_input.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "run/exit_codes.h"
#include "run/options.h"
#include "run/output_kinds.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

TextFile scanFile;
constexpr char kSpinner[] = "-\\|/";
void (*afterScan)() = nullptr;

// ---- Counting by stretches side by side ----
//
// An input of kStretchesFrom bytes or more is counted on several
// processors at once: each of as many stretches of it as there are
// processors (up to kMostStretches) is read by a thread of its own for its
// line feeds. When every line, its carriage returns and line feed
// included, fits the reading's limit and there is no Ctrl-Z, each line is
// one piece and the count is the line feeds (and a last line without one).
// The marks are found from the line feeds noted: every kSampleEvery-th for
// marks as far apart as that or more (the worksheets of /s), else each of
// the first ones, as many as the marks reach (the lines of the first
// worksheet).
// Anything else (a longer line, a Ctrl-Z, a read that failed or came short,
// no thread or memory to be had) leaves the count to the one reading, from
// the start.
//
// A count that stops at the row limit reads the whole input so only when
// the one reading might have had to: when the input holds no more bytes
// than the pieces it stops at could. An input that goes on past the row
// limit for long is read up to it only, by the one reading.

constexpr std::int64_t kStretchesFrom = std::int64_t{4} << 20;
std::int64_t stretchesFrom = kStretchesFrom;
long countsByStretches = 0;
constexpr std::int64_t kStretchesUpTo = std::int64_t{4} << 30;
constexpr int kMostStretches = 16;
constexpr std::int64_t kSampleEvery = 512;
// The most line feeds the stretches note one by one in all, for marks
// closer than kSampleEvery (1 MiB of notes): each stretch has room for as
// many as the marks reach, since it may hold all of them.
constexpr std::int64_t kMostNotedOneByOne = std::int64_t{1} << 17;

struct Stretch {
  std::int64_t from = 0;
  std::int64_t to = 0;
  LineFeedFacts facts;
  unsigned char* buffer = nullptr;
  WorkerThread thread;
  struct Counting* counting = nullptr;
};

// A share of the marks, found once the count is known: the places after
// line feeds number `first`, `first` + the count's markEvery and so on,
// `count` of them, each read on from the line feed noted before it.
struct MarkShare {
  struct Counting* counting = nullptr;
  std::int64_t first = 0;
  std::int64_t count = 0;
  std::int64_t* places = nullptr;
  unsigned char* buffer = nullptr;
  bool failed = false;
};

struct Counting {
  std::mutex lock;
  std::condition_variable finished;
  int done = 0;
  std::int64_t noteEvery = kSampleEvery;  // every stretch notes a line feed every so many
  Stretch stretches[kMostStretches];
  int count = 0;
  // The marks found on the stretches' threads, and where they go: kept
  // until the threads are joined, however the count ends.
  std::int64_t markEvery = 0;
  std::int64_t lineFeeds = 0;  // the input's line feeds
  std::int64_t size = 0;       // the input's bytes
  MarkShare shares[kMostStretches];
  std::vector<std::int64_t> places;
  ~Counting() {
    for (int i = 0; i < count; ++i) {
      JoinWorkerThread(stretches[i].thread);
      ReleaseMemory(stretches[i].buffer);
      ReleaseMemory(stretches[i].facts.after);
    }
  }
};

void CountStretch(void* argument) {
  Stretch& stretch = *static_cast<Stretch*>(argument);
  CountLineFeeds(scanFile, stretch.from, stretch.to, stretch.counting->noteEvery, stretch.buffer, stretch.facts);
  std::lock_guard<std::mutex> hold(stretch.counting->lock);
  ++stretch.counting->done;
  stretch.counting->finished.notify_one();
}

// The byte after line feed number `lineFeed` (from 1) of the input, from
// the line feeds noted; -1 when it cannot be found.
std::int64_t PlaceOfLineFeed(const Counting& counting, std::int64_t lineFeed, unsigned char* buffer) {
  const std::int64_t noteEvery = counting.noteEvery;
  int i = 0;
  while (lineFeed > counting.stretches[i].facts.lineFeeds) lineFeed -= counting.stretches[i++].facts.lineFeeds;
  const Stretch& stretch = counting.stretches[i];
  const std::int64_t note = lineFeed / noteEvery;
  if (note > static_cast<std::int64_t>(stretch.facts.afterCount)) return -1;
  const std::int64_t from = note > 0 ? stretch.facts.after[note - 1] : stretch.from;
  const std::int64_t rest = lineFeed - note * noteEvery;
  return rest == 0 ? from : PlaceAfterLineFeeds(scanFile, from, rest, buffer);
}

// Waits until `count` stretches are done, with the spinner turning and
// breaks acted on meanwhile.
void AwaitStretches(Counting& counting, int count) {
  std::unique_lock<std::mutex> hold(counting.lock);
  for (int turn = 0; counting.done < count; ++turn) {
    counting.finished.wait_for(hold, std::chrono::milliseconds(20));
    hold.unlock();
    PollBreak();
    if (options.verbose) ShowSpinner(kSpinner[turn % 4]);
    hold.lock();
  }
}

void PlaceShare(MarkShare& share) {
  const Counting& counting = *share.counting;
  for (std::int64_t i = 0; i < share.count; ++i) {
    const std::int64_t piece = share.first + i * counting.markEvery;
    // A last line without a line feed ends at the end of the input.
    const std::int64_t place =
        piece > counting.lineFeeds ? counting.size : PlaceOfLineFeed(counting, piece, share.buffer);
    if (place < 0) {
      share.failed = true;
      return;
    }
    share.places[i] = place;
  }
}

void PlaceShareOnStretch(void* argument) {
  MarkShare& share = *static_cast<MarkShare*>(argument);
  PlaceShare(share);
  std::lock_guard<std::mutex> hold(share.counting->lock);
  ++share.counting->done;
  share.counting->finished.notify_one();
}

// Fewer marks than this a stretch are found on the run's thread alone: a
// thread started costs about as much as reading on to a few of them.
constexpr std::int64_t kMarksAStretch = 4;

// Finds the places of `count` marks, one every `every` pieces, into the
// count's `places`. Where each needs a read (the line feeds are noted
// kSampleEvery apart), they are shared out among the stretches' threads,
// the run's thread taking the first share; false when one cannot be found.
bool PlaceMarks(Counting& counting, std::int64_t every, std::int64_t count, std::int64_t lineFeeds,
                std::int64_t size) {
  counting.markEvery = every;
  counting.lineFeeds = lineFeeds;
  counting.size = size;
  counting.places.assign(static_cast<std::size_t>(count), 0);
  const int stretches = counting.count;
  const bool read = counting.noteEvery > 1 && count >= kMarksAStretch * stretches;
  const int shares = read ? stretches : 1;
  std::int64_t from = 0;
  for (int i = 0; i < shares; ++i) {
    const std::int64_t share = count / shares + (i < count % shares ? 1 : 0);
    counting.shares[i] =
        MarkShare{&counting, (from + 1) * every, share, counting.places.data() + from, counting.stretches[i].buffer};
    from += share;
  }
  {
    std::lock_guard<std::mutex> hold(counting.lock);
    counting.done = 0;
  }
  int started = 0;
  for (int i = 1; i < shares; ++i) {
    WorkerThread& thread = counting.stretches[i].thread;
    JoinWorkerThread(thread);
    // A share no thread takes is the run's thread's.
    if (StartWorkerThread(thread, PlaceShareOnStretch, &counting.shares[i])) {
      ++started;
    } else {
      PlaceShare(counting.shares[i]);
    }
  }
  PlaceShare(counting.shares[0]);
  AwaitStretches(counting, started);
  for (int i = 0; i < shares; ++i) {
    if (counting.shares[i].failed) return false;
  }
  return true;
}

// Counts the input by stretches side by side into `pieces`, `most` at the
// most, with the spinner turning and breaks acted on meanwhile; false, with
// nothing counted or read of the input, when it is left to the one reading.
bool CountInStretches(std::int64_t size, std::size_t limit, std::int64_t most, TextPieces& pieces) {
  const int processors = AvailableProcessors();
  const bool oneByOne = pieces.marks && pieces.markEvery > 0 && pieces.markEvery < kSampleEvery;
  const std::int64_t mostRead = most == INT64_MAX ? kStretchesUpTo
                                                  : std::min(kStretchesUpTo, most * static_cast<std::int64_t>(limit));
  // A stretch is half of stretchesFrom or more: a thread more for less
  // costs about as much as it saves.
  const std::int64_t leastStretch = std::max<std::int64_t>(1, stretchesFrom / 2);
  const int stretches = static_cast<int>(std::min<std::int64_t>({processors, kMostStretches, size / leastStretch}));
  if (stretches < 2 || size < stretchesFrom || size > mostRead || scanFile.stream || scanFile.text ||
      scanFile.copy >= 0 || pieces.count != 0 || TextFilePosition(scanFile) != 0 ||
      (oneByOne && pieces.markUntil > kMostNotedOneByOne / stretches)) {
    return false;
  }
  Counting counting;
  counting.noteEvery = oneByOne ? 1 : kSampleEvery;
  for (int i = 0; i < stretches; ++i) {
    Stretch& stretch = counting.stretches[i];
    stretch.from = size / stretches * i;
    stretch.to = i + 1 == stretches ? size : size / stretches * (i + 1);
    stretch.counting = &counting;
    stretch.buffer = static_cast<unsigned char*>(AllocateMemory(kTextBufferSize));
    // Room for a note every kSampleEvery lines, a line being a byte at
    // least, or for the first line feeds as far as the marks reach: only
    // what is noted is touched.
    const std::int64_t bytes = stretch.to - stretch.from;
    stretch.facts.afterRoom =
        static_cast<std::size_t>(oneByOne ? std::min(bytes, pieces.markUntil) + 1 : bytes / kSampleEvery + 1);
    stretch.facts.firstOnly = oneByOne;
    stretch.facts.after = static_cast<std::int64_t*>(AllocateMemory(stretch.facts.afterRoom * sizeof(std::int64_t)));
    counting.count = i + 1;
    if (!stretch.buffer || !stretch.facts.after || !StartWorkerThread(stretch.thread, CountStretch, &stretch)) {
      // What was started finishes before the one reading begins.
      counting.count = i;
      return false;
    }
  }
  AwaitStretches(counting, stretches);
  // Each line must be one piece: no line longer than the limit, also
  // where a line goes on from one stretch into the next.
  std::int64_t lineFeeds = 0;
  std::int64_t pending = 0;  // bytes of the line that goes on past the stretches so far
  for (int i = 0; i < stretches; ++i) {
    const Stretch& stretch = counting.stretches[i];
    const LineFeedFacts& facts = stretch.facts;
    if (facts.failed || facts.ctrlZ) return false;
    if (facts.lineFeeds == 0) {
      pending += stretch.to - stretch.from;
      continue;
    }
    if (pending + (facts.firstLineFeed - stretch.from) + 1 > static_cast<std::int64_t>(limit)) return false;
    if (facts.longestLine > static_cast<std::int64_t>(limit)) return false;
    pending = stretch.to - (facts.lastLineFeed + 1);
    lineFeeds += facts.lineFeeds;
  }
  if (pending > static_cast<std::int64_t>(limit)) return false;
  // The one reading stops once it has counted `most`.
  const std::int64_t count = std::min(lineFeeds + (pending > 0 ? 1 : 0), most);
  if (pieces.markEvery > 0 && pieces.marks) {
    const std::int64_t marks = std::min(count, pieces.markUntil) / pieces.markEvery;
    if (!PlaceMarks(counting, pieces.markEvery, marks, lineFeeds, size)) return false;
    pieces.marks->insert(pieces.marks->end(), counting.places.begin(), counting.places.end());
  }
  pieces.count = count;
  ++countsByStretches;
  return true;
}

}  // namespace

std::int16_t ScanInput(const std::string& inputName, FileTotals& totals, ScanFault& fault,
                       InputMarks* marks) {
  fault = ScanFault{};
  if (options.verbose) {
    WriteOutput("Preprocessing input file\n");
    HideCursor();
  }
  // The input, closed however the scan ends (a break may end the run).
  struct InputClose {
    ~InputClose() { CloseTextFile(scanFile); }
  };
  const bool opened = OpenRunInput(scanFile, inputName);
  InputClose closesInput;
  if (!opened || !TextFileLength(scanFile, totals.inputSize)) {
    fault = ScanFault{scanFile.error, scanFile.copyFailed};
    return kExitFileFault;
  }
  // The lines are counted as a reading of `limit` characters at most at a
  // time would count them (an over-long line is as many pieces as that
  // reading gives), but a buffer of the file at a time, without copying
  // them. The line buffer of such a reading is still taken, so that memory
  // that has run out is met here as before.
  const std::size_t limit = LineBytesOf(static_cast<std::size_t>(totals.recordLength)) + 2;
  const std::unique_ptr<char, MemoryRelease> line(static_cast<char*>(AllocateMemory(limit + 2)));
  if (!line) return kExitNoMemory;
  // Past the row limit nothing is converted or shown, so without /s the
  // count stops once it is known to be over the limit.
  const std::int64_t kept = LinesPerWorksheet();
  const std::int64_t enough = options.splitInput || kept == INT64_MAX ? INT64_MAX : kept + 1;
  TextPieces pieces;
  pieces.count = totals.rowCount;
  // The worksheets of /s are read from their first lines only in WK1
  // (convert/side_by_side.h); the lines of the first worksheet in blocks.
  if (marks && options.splitInput && options.outputKind == OutputKind::kWk1) {
    pieces.markEvery = kept;
    pieces.marks = &marks->worksheetStarts;
  } else if (marks) {
    pieces.markEvery = kMarkedLines;
    pieces.markUntil = std::min(kept, kMarkedLines * kMostLineMarks);
    pieces.marks = &marks->lineStarts;
  }
  bool more = !CountInStretches(totals.inputSize, limit, enough, pieces);
  while (more) {
    more = CountTextPieces(scanFile, limit, enough, pieces);
    PollBreak();
    if (options.verbose && more) ShowSpinner(kSpinner[pieces.count % 4]);
  }
  // The spinner stops on the character of the last line counted.
  if (options.verbose && pieces.count > totals.rowCount) EndSpinner(kSpinner[pieces.count % 4]);
  totals.rowCount = pieces.count;
  // A read that fails is no end of the file: the count would be short. A
  // stream read once is copied up to where the count stopped.
  if (scanFile.failed || !FinishRunInputCopy(scanFile)) {
    fault = ScanFault{scanFile.error, scanFile.copyFailed};
    return kExitFileFault;
  }
  if (options.verbose) ShowNormalCursor();
  if (afterScan) afterScan();
  return 0;
}

void RunAfterScan(void (*hook)()) {
  afterScan = hook;
}

void CountInStretchesFrom(std::int64_t bytes) {
  stretchesFrom = bytes < 0 ? kStretchesFrom : bytes;
}

long CountsByStretches() {
  return countsByStretches;
}
