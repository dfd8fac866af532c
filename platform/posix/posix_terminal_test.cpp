#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"

namespace z27::posix {
namespace {

// A pseudo-terminal pair: the test plays the terminal on the master side.
class PosixTerminalTest : public ::testing::Test {
 protected:
  PosixTerminalTest() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PosixTerminalTest() override {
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
    for (int byte; (byte = terminal.ReadByte(timeoutMs)) >= 0;) out.push_back(char(byte));
    return out;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST(ModelSizeTest, FollowsTheTerminalSize) {
  struct Case {
    int rows, columns;
    std::optional<int> width, height;
  } cases[] = {
      {25, 80, 80, 25}, {24, 80, 80, 24},    {50, 200, 80, 50}, {4, 40, 40, 4},
      {30, 79, 40, 30}, {300, 100, 80, 255}, {3, 80, {}, {}},   {25, 39, {}, {}},
  };
  for (const Case& c : cases) {
    auto size = ModelSizeFor(TerminalSize{c.rows, c.columns});
    ASSERT_EQ(size.has_value(), c.width.has_value()) << c.rows << "x" << c.columns;
    if (size) {
      EXPECT_EQ(size->width, *c.width);
      EXPECT_EQ(size->height, *c.height);
    }
  }
}

TEST_F(PosixTerminalTest, RawModeAndBack) {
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
  EXPECT_EQ(read(master_, buffer, sizeof buffer), 3);  // no CR added in raw mode
  EXPECT_STREQ(buffer, "hi\n");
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
      {"ab", std::nullopt, "ab"},
      {"\x1b[3;", std::nullopt, "\x1b[3;"},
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

TEST_F(PosixTerminalTest, DescriptionOfXterm) {
  auto d = TerminfoDescription::Load("xterm-256color", slave_, true);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ClearScreen(), "\x1b[H\x1b[2J");
  EXPECT_EQ(d->CursorAddress(1, 1), "\x1b[1;1H");
  EXPECT_EQ(d->CursorAddress(25, 80), "\x1b[25;80H");
  EXPECT_EQ(d->CursorRight(1), "\x1b[C");
  EXPECT_EQ(d->CursorRight(7), "\x1b[7C");
  EXPECT_EQ(d->CursorLeft(1), "\b");
  EXPECT_EQ(d->CursorDown(1), "\n");
  EXPECT_EQ(d->CursorUp(3), "\x1b[3A");
  EXPECT_EQ(d->EraseCharacters(5), "\x1b[5X");
  EXPECT_EQ(d->ScrollRegion(1, 24), "\x1b[1;24r");
  EXPECT_EQ(d->ScrollForward(), "\n");
  EXPECT_EQ(d->ScrollForward(3), "\x1b[3S");
  EXPECT_EQ(d->CursorShapeString(CursorShape::Underline), "\x1b[4 q");
  EXPECT_EQ(d->CursorShapeString(CursorShape::Block), "\x1b[2 q");
  EXPECT_EQ(d->CursorShapeString(CursorShape::StartUp), "\x1b[2 q");
  EXPECT_EQ(d->CursorInvisible(), "\x1b[?25l");
  EXPECT_EQ(d->NormalAttributes().substr(0, 3), "\x1b(B");
  EXPECT_EQ(d->Bell(), "\a");
  EXPECT_TRUE(d->AutoRightMargin());
  EXPECT_TRUE(d->EatNewlineGlitch());
  EXPECT_EQ(d->KeyString("kcuu1"), "\x1bOA");
  EXPECT_EQ(d->KeyString("kf1"), "\x1bOP");
  EXPECT_EQ(d->KeyString("nosuchkey"), "");
  EXPECT_EQ(d->Glyph(0xB3), "\u2502");
  EXPECT_EQ(d->Glyph(0x01), "\u263A");
  EXPECT_EQ(d->Glyph('A'), "A");
  EXPECT_EQ(d->Glyph(0), " ");
}

TEST_F(PosixTerminalTest, GlyphsOutsideUtf8AreAsciiOrAQuestionMark) {
  auto d = TerminfoDescription::Load("xterm-256color", slave_, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Glyph('~'), "~");
  EXPECT_EQ(d->Glyph(0xB3), "?");
  EXPECT_EQ(d->Glyph(0x01), "?");
  EXPECT_EQ(d->Glyph(0x7F), "?");
  EXPECT_EQ(d->Glyph(0), " ");
  EXPECT_EQ(d->Glyph(' '), " ");
}

TEST_F(PosixTerminalTest, PaddingIsRemovedAndMissingCapabilitiesAreEmpty) {
  auto d = TerminfoDescription::Load("vt100", slave_, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->CursorAddress(2, 3), "\x1b[2;3H");  // vt100's cup carries $<5>
  EXPECT_EQ(d->ClearToEndOfLine(), "\x1b[K");
  EXPECT_EQ(d->CursorShapeString(CursorShape::Block), "");
  EXPECT_EQ(d->EraseCharacters(3), "");
  EXPECT_EQ(TerminfoDescription::Load("no-such-terminal-z27", slave_, false), nullptr);
}

}  // namespace
}  // namespace z27::posix
