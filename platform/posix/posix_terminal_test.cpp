#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/posix/window_size.h"

namespace z27::posix {
namespace {

// A pseudo-terminal pair: the test plays the terminal on the master side.
class PosixTerminalTest : public ::testing::Test {
 protected:
  // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps either end from
  // becoming the test process's controlling terminal.
  PosixTerminalTest() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PosixTerminalTest() override {
    // A test that hangs up the terminal closes the master itself and sets it to -1, so it is not
    // closed twice.
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios Mode() {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }
  std::string ReadAll(PosixTerminal& terminal, int timeoutMs) {
    std::string out;
    // Stops at the first negative result, a timeout or a lost terminal. The timeout applies to
    // each byte anew, so a full read ends with one whole timeout of silence.
    for (int byte; (byte = terminal.ReadByte(timeoutMs)) >= 0;) out.push_back(char(byte));
    return out;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PosixTerminalTest, RawModeAndBack) {
  // The terminal reads its start mode in the constructor, so `start` below is the same mode that
  // LeaveRawMode has to put back.
  PosixTerminal terminal(slave_, slave_, -1);
  termios start = Mode();
  terminal.EnterRawMode();
  termios raw = Mode();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  terminal.LeaveRawMode();
  termios back = Mode();
  EXPECT_EQ(back.c_lflag, start.c_lflag);
  EXPECT_EQ(back.c_iflag, start.c_iflag);
  EXPECT_EQ(back.c_oflag, start.c_oflag);
}

TEST_F(PosixTerminalTest, ReadsBytesWithATimeoutAndTellsWhenTheTerminalIsGone) {
  PosixTerminal terminal(slave_, slave_, -1);
  terminal.EnterRawMode();
  EXPECT_EQ(terminal.ReadByte(10), TerminalDevice::kTimedOut);
  Type("a\r");
  EXPECT_EQ(terminal.ReadByte(1000), 'a');
  EXPECT_EQ(terminal.ReadByte(1000), '\r');  // no CR to LF translation
  // Closing the master hangs up the slave. That wakes even the wait without limit below, and the
  // failed or empty read becomes kGone.
  close(master_);
  master_ = -1;
  EXPECT_EQ(terminal.ReadByte(-1), TerminalDevice::kGone);
}

TEST_F(PosixTerminalTest, WritesAndTellsTheSize) {
  PosixTerminal terminal(slave_, slave_, -1);
  winsize size{};
  size.ws_row = 43;
  size.ws_col = 132;
  ioctl(master_, TIOCSWINSZ, &size);
  EXPECT_EQ(terminal.Size().rows, 43);
  EXPECT_EQ(terminal.Size().columns, 132);
  terminal.EnterRawMode();
  EXPECT_TRUE(terminal.Write("hi\n"));
  char buffer[8] = {};
  // With output processing on, the line feed could arrive as CR LF, four bytes instead of three.
  EXPECT_EQ(read(master_, buffer, sizeof buffer), 3);  // no CR added in raw mode
  EXPECT_STREQ(buffer, "hi\n");
}

// Keys typed before raw mode went through cooked input, which made the Enter key's CR an
// LF; in raw mode an LF is Ctrl-Enter. An LF that was waiting is the Enter key again,
// one typed later stays an LF, and a start mode without that translation keeps it too.
TEST_F(PosixTerminalTest, EnterTypedBeforeRawModeStaysTheEnterKey) {
  for (bool translating : {true, false}) {
    termios mode = Mode();
    // Without line editing each byte can be read as soon as it arrives, and without echo nothing
    // typed comes back to the master.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    if (translating) {
      mode.c_iflag |= ICRNL;
    } else {
      mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    }
    tcsetattr(slave_, TCSANOW, &mode);
    // Built only after tcsetattr, since the constructor records the start mode and its ICRNL flag
    // decides whether waiting LFs become CRs.
    PosixTerminal terminal(slave_, slave_, -1);
    Type(translating ? "3\r\n" : "3\n");
    // The bytes are in the terminal's input queue before raw mode is set (waited for,
    // with a bound).
    int waiting = 0;
    // The first look does not sleep and each later one waits a millisecond, so the bound is about
    // a second.
    for (int i = 0; i < 1000 && waiting < (translating ? 3 : 2); ++i) {
      if (i > 0) usleep(1000);
      ioctl(slave_, FIONREAD, &waiting);
    }
    ASSERT_EQ(waiting, translating ? 3 : 2);
    terminal.EnterRawMode();
    // Typed after the waiting bytes were taken, so it must stay an LF. With translation "3\r\n"
    // was queued as "3\n\n", is taken back as "3\r\r", and this byte makes it "3\r\r\n".
    Type("\n");
    std::string expected = translating ? std::string("3\r\r\n") : std::string("3\n\n");
    EXPECT_EQ(ReadAll(terminal, 200), expected) << translating;
    terminal.LeaveRawMode();
  }
}

TEST_F(PosixTerminalTest, KeypadTransmitModeGoesWithRawMode) {
  PosixTerminal terminal(slave_, slave_, -1);
  terminal.SetKeypadStrings("<smkx>", "<rmkx>");
  terminal.EnterRawMode();
  terminal.Write("<frame>");  // smkx goes out with it
  terminal.LeaveRawMode();
  terminal.LeaveRawMode();  // not in raw mode: nothing more
  terminal.EnterRawMode();
  terminal.Write("a");
  terminal.Write("b");
  terminal.LeaveRawMode();
  terminal.EnterRawMode();
  // The pending smkx was never sent, so LeaveRawMode drops it and sends no rmkx either; this third
  // round adds nothing to the expected text.
  terminal.LeaveRawMode();  // nothing written: the mode was never switched
  std::string sent;
  pollfd ready{master_, POLLIN, 0};
  // A tenth of a second without output ends the collection; the master stays open, so no end of
  // input would come.
  while (poll(&ready, 1, 100) == 1) {
    char buffer[64];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    sent.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(sent, "<smkx><frame><rmkx><smkx>ab<rmkx>");
}

TEST_F(PosixTerminalTest, AWindowSizeOfZeroIsTakenFromTheUntoldSize) {
  PosixTerminal terminal(slave_, slave_, -1);
  winsize zero{};
  ioctl(master_, TIOCSWINSZ, &zero);
  EXPECT_EQ(terminal.Size().rows, 25);
  EXPECT_EQ(terminal.Size().columns, 80);
  terminal.SetUntoldSize(TerminalSize{24, 132});
  EXPECT_EQ(terminal.Size().rows, 24);
  EXPECT_EQ(terminal.Size().columns, 132);
  winsize rowsOnly{};
  // Rows and columns fall back separately: 50 comes from the device, while the zero column count
  // still takes 132 from the untold size.
  rowsOnly.ws_row = 50;
  ioctl(master_, TIOCSWINSZ, &rowsOnly);
  EXPECT_EQ(terminal.Size().rows, 50);
  EXPECT_EQ(terminal.Size().columns, 132);
}

TEST(UntoldWindowSize, LinesAndColumnsThenTheDescriptionThen80By25) {
  // Each dimension is settled on its own: with LINES unset, COLUMNS "90" and a description of 24
  // by 0, the rows come from the description and the columns from the environment. Zero, negative,
  // empty and partly numeric values such as "40x" count as unset.
  struct Case {
    const char* lines;  // nullptr: unset
    const char* columns;
    int descriptionLines, descriptionColumns;
    int rows, columnsOut;
  } cases[] = {
      {"30", "100", 24, 80, 30, 100}, {nullptr, nullptr, 24, 80, 24, 80},
      {nullptr, "90", 24, 0, 24, 90}, {nullptr, nullptr, 0, 0, 25, 80},
      {"0", "x", 24, 132, 24, 132},   {"-3", "", 0, 0, 25, 80},
      {"40x", nullptr, 0, 0, 25, 80},
  };
  for (const Case& c : cases) {
    if (c.lines) {
      setenv("LINES", c.lines, 1);
    } else {
      unsetenv("LINES");
    }
    if (c.columns) {
      setenv("COLUMNS", c.columns, 1);
    } else {
      unsetenv("COLUMNS");
    }
    TerminalSize size = UntoldWindowSize(c.descriptionLines, c.descriptionColumns);
    EXPECT_EQ(size.rows, c.rows) << (c.lines ? c.lines : "unset");
    EXPECT_EQ(size.columns, c.columnsOut) << (c.columns ? c.columns : "unset");
  }
  // The environment outlives this test, so the last case's values must not reach later ones.
  unsetenv("LINES");
  unsetenv("COLUMNS");
}

// A device that takes a few bytes at a time and is full in between (a non-blocking
// pipe, drained seven bytes a read): the whole frame still arrives, in order.
TEST(PosixTerminalWriteTest, TheWholeFrameIsWrittenToADeviceThatTakesAFewBytesAtATime) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A full pipe now makes write fail with EAGAIN instead of blocking, which sends WriteAll through
  // its poll and retry.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::string frame;
  for (int i = 0; i < 100000; ++i) frame += static_cast<char>('a' + i % 26);
  std::string got;
  std::thread reader([&] {
    char buffer[7];
    // Stops by count, because the write end is closed only after the join and no end of input
    // comes before that.
    while (got.size() < frame.size()) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
  });
  {
    // A pipe has no terminal mode, so raw mode stays unknown and untouched. With no owned
    // descriptor, the test closes both ends itself.
    PosixTerminal terminal(-1, fds[1], -1);
    EXPECT_TRUE(terminal.Write(frame));
  }
  // `got` belongs to the reader thread until this join; only then may it be compared.
  reader.join();
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(got.size(), frame.size());
  EXPECT_TRUE(got == frame);
}

TEST_F(PosixTerminalTest, CursorPositionQueryKeepsTheKeysAroundTheAnswer) {
  struct Case {
    std::string typed;
    std::optional<TerminalPosition> answer;
    std::string kept;
  } cases[] = {
      {"\x1b[12;34R", TerminalPosition{12, 34}, ""},
      {"x\x1b[5;7R", TerminalPosition{5, 7}, "x"},
      {"\x1b[A\x1b[1;80R", TerminalPosition{1, 80}, "\x1b[A"},
      {"\x1b\x1b[2;3R", TerminalPosition{2, 3}, "\x1b"},
      {"\x1b[1;5D\x1b[24;1R", TerminalPosition{24, 1}, "\x1b[1;5D"},
      {"\x1b[0024;0080R", TerminalPosition{24, 80}, ""},
      {"\x1b[1234;56789R", TerminalPosition{1234, 56789}, ""},
      {"\x1b[0;0R", TerminalPosition{0, 0}, ""},
      {"ab", std::nullopt, "ab"},
      {"\x1b[3;", std::nullopt, "\x1b[3;"},
      // Not answers: kept whole as typed keys.
      {"\x1b[;5R", std::nullopt, "\x1b[;5R"},
      {"\x1b[5;R", std::nullopt, "\x1b[5;R"},
      {"\x1b[5R", std::nullopt, "\x1b[5R"},
      {"\x1b[1;2;3R", std::nullopt, "\x1b[1;2;3R"},
      {"\x1b[1 ;2R", std::nullopt, "\x1b[1 ;2R"},
      {"\x1b[+1;2R", std::nullopt, "\x1b[+1;2R"},
      // More digits than a row and a column take.
      {"\x1b[12345;678901R", std::nullopt, "\x1b[12345;678901R"},
  };
  for (const Case& c : cases) {
    PosixTerminal terminal(slave_, slave_, -1);
    terminal.EnterRawMode();
    Type(c.typed);
    auto answer = terminal.QueryCursorPosition(200);
    ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.typed;
    if (answer) {
      EXPECT_EQ(answer->row, c.answer->row);
      EXPECT_EQ(answer->column, c.answer->column);
    }
    EXPECT_EQ(ReadAll(terminal, 0), c.kept) << c.typed;
    char query[16] = {};
    EXPECT_EQ(read(master_, query, sizeof query), 4);
    EXPECT_STREQ(query, "\x1b[6n");
    terminal.LeaveRawMode();
  }
}

}  // namespace
}  // namespace z27::posix
