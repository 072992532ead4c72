// The line end after an answer: dropped when it is the next key, whenever it
// comes, from a pipe and from a terminal alike.

#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Standard input replaced by the read end of a pipe, or by the terminal side
// of a pseudo-terminal in raw mode, for the life of the object.
class FedInput {
 public:
  explicit FedInput(bool terminal) {
    // Keeps the real standard input under another number, since the dup2 below closes descriptor 0
    // before reusing it.
    saved_ = dup(STDIN_FILENO);
    int readEnd = -1;
    if (terminal) {
      writeEnd_ = posix_openpt(O_RDWR | O_NOCTTY);
      // An early return leaves ready_ false, and the tests check it before they type; the
      // destructor restores standard input in this case as well.
      if (writeEnd_ < 0 || grantpt(writeEnd_) != 0 || unlockpt(writeEnd_) != 0) return;
      readEnd = open(ptsname(writeEnd_), O_RDWR | O_NOCTTY);
      struct termios mode;
      if (readEnd < 0 || tcgetattr(readEnd, &mode) != 0) return;
      // Without raw mode the terminal would hold the keys back until a line end and, by default,
      // turn \r into \n, so the tests could not tell the two apart.
      cfmakeraw(&mode);
      tcsetattr(readEnd, TCSANOW, &mode);
    } else {
      int ends[2];
      if (pipe(ends) != 0) return;
      readEnd = ends[0];
      writeEnd_ = ends[1];
    }
    ready_ = dup2(readEnd, STDIN_FILENO) == STDIN_FILENO;
    // Standard input is now a second descriptor for the same end, so this one is no longer needed.
    close(readEnd);
  }
  ~FedInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    if (writeEnd_ >= 0) close(writeEnd_);
  }
  FedInput(const FedInput&) = delete;
  FedInput& operator=(const FedInput&) = delete;

  bool ready() const { return ready_; }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(writeEnd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void End() {
    // Once the last write end of a pipe is closed, the reader gets the keys still in it and then
    // the end of the input. The -1 keeps the destructor from closing the number again.
    close(writeEnd_);
    writeEnd_ = -1;
  }

 private:
  int saved_ = -1;
  int writeEnd_ = -1;
  bool ready_ = false;
};

// The keys read after an answer, up to the end of the input.
std::vector<int> KeysAfterAnswer(const std::string& typed) {
  FedInput input(false);
  EXPECT_TRUE(input.ready());
  DropLineEndOfAnswer();
  // The pipe holds the few keys until they are read, so one thread can type first and read
  // afterwards.
  input.Type(typed);
  input.End();
  std::vector<int> keys;
  for (int key = ReadKey(); key != kNoKey; key = ReadKey()) keys.push_back(key);
  return keys;
}

struct AnswerEndCase {
  // Becomes part of the test's name, so it may hold letters and digits but no spaces.
  const char* name;
  std::string typed;
  std::vector<int> keys;
};

class AnswerEnd : public ::testing::TestWithParam<AnswerEndCase> {};

TEST_P(AnswerEnd, OnlyTheLineEndRightAfterTheAnswerIsDropped) {
  EXPECT_EQ(KeysAfterAnswer(GetParam().typed), GetParam().keys);
}

// One line end at most is dropped, be it \r, \n or the pair \r\n. In "\r\r\n" the first \r goes,
// and as another \r follows it, that one and the \n both stay. A \n is complete by itself, so the
// \r after it in "\n\r" is a key.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerEnd,
    ::testing::Values(AnswerEndCase{"CarriageReturnAndLineFeed", "\r\nx", {'x'}},
                      AnswerEndCase{"LineFeed", "\nx", {'x'}},
                      AnswerEndCase{"CarriageReturn", "\rx", {'x'}},
                      AnswerEndCase{"TwoEnters", "\r\r\n", {'\r', '\n'}},
                      AnswerEndCase{"LineFeedThenCarriageReturn", "\n\r", {'\r'}},
                      AnswerEndCase{"TwoLineFeeds", "\n\n", {'\n'}},
                      AnswerEndCase{"AnotherKey", "z\n", {'z', '\n'}},
                      AnswerEndCase{"Nothing", "", {}}),
    [](const ::testing::TestParamInfo<AnswerEndCase>& info) { return info.param.name; });

TEST(AnswerEnd, WithoutAnAnswerALineEndIsAKey) {
  FedInput input(false);
  ASSERT_TRUE(input.ready());
  input.Type("\r");
  EXPECT_EQ(ReadKey(), '\r');
}

TEST(AnswerEnd, ALineEndThatComesLaterIsDroppedToo) {
  FedInput input(false);
  ASSERT_TRUE(input.ready());
  DropLineEndOfAnswer();
  // The pause lets ReadKey begin to wait before anything is typed; it then has to pass over the
  // line end and go on waiting for the x.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    input.Type("\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.Type("x");
  });
  EXPECT_EQ(ReadKey(), 'x');
  // The thread uses input by reference, so it must be done before input is destroyed.
  typist.join();
}

TEST(AnswerEnd, ALineEndPolledOnATerminalIsNoKeyWaiting) {
  FedInput input(true);
  if (!input.ready()) GTEST_SKIP() << "no pseudo-terminal";
  DropLineEndOfAnswer();
  EXPECT_FALSE(KeyWaiting());
  input.Type("\r\n");
  // The Enter arrives while the run polls: it is dropped, and it is not
  // taken for a key.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(KeyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The one line end to drop is used up, so this Enter counts as a key.
  input.Type("\r");
  // Asks for up to a second, as the key may take a moment to pass through the terminal.
  for (int i = 0; i < 200 && !KeyWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(KeyWaiting()) << "a second Enter pauses";
  EXPECT_EQ(ReadKey(), '\r');
}

TEST(AnswerEnd, AKeyPolledOnATerminalAfterAnAnswerIsKeptForTheRead) {
  FedInput input(true);
  if (!input.ready()) GTEST_SKIP() << "no pseudo-terminal";
  DropLineEndOfAnswer();
  // Whether a key is the line end shows once it is read, so a poll may have to take it from the
  // terminal; it must still reach ReadKey.
  input.Type("q");
  for (int i = 0; i < 200 && !KeyWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting()) << "asking again does not lose it";
  EXPECT_EQ(ReadKey(), 'q');
}

}  // namespace
