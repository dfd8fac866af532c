/*
 * Checks which bytes a Renderer sends for a given change of the model, and that those bytes draw
 * the model exactly. The fixture tests present a small screen, change it, present again and
 * compare the last write byte for byte, which pins both the choice of moves and the order inside a
 * frame. The property tests make seeded random changes and feed the recorded writes to an emulated
 * terminal, which is then compared with the model cell by cell. The emulator has to get the writes
 * in order with none left out, because a frame is normally only the difference from the one
 * before. The description is set up before the Renderer is built, since the Renderer takes its
 * strings and glyphs once.
 */
#include "platform/posix/renderer.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/fake_description.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/reduced_description.h"
#include "tests/support/terminal_model.h"

namespace z27::posix {
namespace {

// Takes what the renderer sent; the terminal must understand all of it.
void Show(TerminalModel& terminal, std::string_view bytes) {
  terminal.Feed(bytes);
  // A fatal assertion returns from this helper only, not from the test that called it; the long
  // loops therefore look at HasFailure themselves to stop at the first bad step.
  ASSERT_EQ(terminal.error(), "");
}

class RendererTest : public ::testing::Test {
 protected:
  // Rows come first here, while Screen takes its width first: SetTerminal(4, 10) and Screen(10, 4)
  // are the same size.
  void SetTerminal(int rows, int columns) { device.size = TerminalSize{rows, columns}; }
  // Sets only the codes of the cells and leaves screen.cursor alone, so a test places the cursor
  // itself. Nothing wraps: the text has to fit between the column and the end of the row.
  void Write(Screen& screen, int row, int column, std::string_view text) {
    for (char c : text) screen.At(row, column++).code = static_cast<uint8_t>(c);
  }
  FakeDescription description;
  RecordingDevice device;
};

TEST_F(RendererTest, FirstPresentClearsAndWritesTheNonBlankCells) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 1, 1, "Hi");
  Write(screen, 3, 4, "there");
  screen.cursor = TerminalPosition{1, 3};
  renderer.Present(screen);
  ASSERT_EQ(device.writes.size(), 1u);
  // After "Hi" the cursor is at row 1, column 3. Two line feeds keep that column and reach row 3,
  // and one blank steps to column 4, where "there" starts. For the way back, home (3 bytes) and
  // "Hi" make 5 bytes against 6 for a cup to 1;3.
  EXPECT_EQ(device.Last(),
            "\x1b(B\x1b[m"
            "\x1b[?25l"
            "\x1b[H\x1b[2J"
            "Hi"
            "\n\n there"
            "\x1b[HHi");  // home and "Hi" again are cheaper than cup
}

TEST_F(RendererTest, NothingChangedSendsNothingAndHidingAndShowingTheCursorCostsNothing) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 2, 2, "menu");
  screen.cursorVisible = true;
  renderer.Present(screen);
  size_t writes = device.writes.size();
  renderer.Present(screen);
  // The cursor is hidden and the text overwritten, but both are put back before the next Present.
  // Only the state at Present counts, so the steps between leave no trace in the output.
  screen.cursorVisible = false;
  Write(screen, 2, 2, "mask");
  Write(screen, 2, 2, "menu");
  screen.cursorVisible = true;
  renderer.Present(screen);
  EXPECT_EQ(device.writes.size(), writes);
}

// Each case starts with "abcdefg" in row 1 and the cursor at row 1, column 3, makes one change and
// gives the whole second frame. In the second case the move to column 8 takes 4 bytes, where
// writing the five cells from column 3 again would take 5. In the first, a line feed and two
// blanks reach row 2, column 5 in 3 bytes, and the blanks fall on cells that are already blank.
TEST_F(RendererTest, SmallChangesTakeTheCheapestMoves) {
  struct Case {
    const char* name;
    TerminalPosition cell;
    std::string text;
    TerminalPosition cursor;
    std::string bytes;
  } cases[] = {
      {"one down, two blanks written", {2, 5}, "X", {1, 3}, "\n  X\x1b[Hab"},
      {"same row, right", {1, 8}, "Y", {1, 9}, "\x1b[5CY"},
      {"start of next row", {2, 1}, "Z", {2, 2}, "\r\nZ"},
      {"a short gap is written again", {1, 1}, "AbC", {1, 4}, "\rAbC"},
      {"cr and line feeds", {1, 1}, "A", {3, 1}, "\rA\r\n\n"},
  };
  for (const Case& c : cases) {
    SetTerminal(4, 10);
    // A new renderer for each case draws everything at its first Present, so no case depends on
    // what the one before left on the terminal.
    Renderer renderer(device, description);
    Screen screen(10, 4);
    Write(screen, 1, 1, "abcdefg");
    screen.cursor = TerminalPosition{1, 3};
    renderer.Present(screen);
    Write(screen, c.cell.row, c.cell.column, c.text);
    screen.cursor = c.cursor;
    renderer.Present(screen);
    EXPECT_EQ(device.Last(), c.bytes) << c.name;
  }
}

TEST_F(RendererTest, AShortUnchangedGapIsWrittenAgainInsteadOfAMove) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 1, 1, "abcdefg");
  screen.cursor = TerminalPosition{1, 1};
  renderer.Present(screen);
  Write(screen, 1, 1, "A");
  Write(screen, 1, 3, "C");
  screen.cursor = TerminalPosition{1, 4};
  renderer.Present(screen);
  // The unchanged "b" costs one byte, less than an escape sequence that skips it. After "C" the
  // cursor is already in column 4, so no closing move follows.
  EXPECT_EQ(device.Last(), "AbC");
}

TEST_F(RendererTest, TheScrollAreaScrollsOnTheTerminal) {
  SetTerminal(6, 10);
  Renderer renderer(device, description);
  Screen screen(10, 6);
  const char* lines[] = {"alpha", "bravo", "charlie", "delta", "echo"};
  for (int row = 1; row <= 5; ++row) Write(screen, row, 1, lines[row - 1]);
  screen.cursor = TerminalPosition{5, 5};
  renderer.Present(screen);
  // The rows move up within 1 to 5 and only the new row 5 is written afterwards; the four lines
  // that moved are not sent again.
  screen.ScrollUp(1, 5);
  Write(screen, 5, 1, "foxtrot");
  screen.cursor = TerminalPosition{5, 8};
  renderer.Present(screen);
  // The line feed scrolls because the cursor stands on the bottom row of the region. Setting a
  // scroll region moves the cursor, so it is addressed anew after each of the two csr strings,
  // even though it stood in row 5 before the second.
  EXPECT_EQ(device.Last(), "\x1b[1;5r\x1b[5;1H\n\x1b[1;6r\x1b[5;1Hfoxtrot");
}

TEST_F(RendererTest, TheLastColumnIsFollowedByCrOrAnAbsoluteMove) {
  struct Case {
    bool am, xenl;
    std::string bytes;
  } cases[] = {
      {true, true, "abcdefghij\r\nk"},    // the wrap is pending: cr first
      {true, false, "abcdefghijk"},       // wrapped at once to the next row
      {false, false, "abcdefghij\r\nk"},  // stays in the last column
  };
  for (const Case& c : cases) {
    description.am = c.am;
    description.xenl = c.xenl;
    SetTerminal(4, 10);
    Renderer renderer(device, description);
    Screen screen(10, 4);
    Write(screen, 1, 1, "abcdefghij");
    Write(screen, 2, 1, "k");
    screen.cursor = TerminalPosition{2, 2};
    // With the cursor shown from the start, no civis comes before the clear, and the expected
    // bytes hold only the attributes, the clear and the cells.
    screen.cursorVisible = true;
    renderer.Present(screen);
    EXPECT_EQ(device.Last(), "\x1b(B\x1b[m\x1b[H\x1b[2J" + c.bytes) << c.am << c.xenl;
  }
}

TEST_F(RendererTest, TheBottomRightCellIsNeverWrittenWhenItWouldScroll) {
  description.am = true;
  description.xenl = false;
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 4, 8, "xyz");
  screen.cursor = TerminalPosition{1, 1};
  screen.cursorVisible = true;
  renderer.Present(screen);
  // Only "xy" of "xyz" is sent: "z" belongs in row 4, column 10, where writing it would wrap at
  // once and scroll the whole screen up by a line.
  EXPECT_EQ(device.Last(), "\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[4;8Hxy\x1b[H");
}

// On a terminal with fewer rows than the model, its bottom-right cell can lie in the
// scroll area: a scroll moves the cell that was never written into reach, and it is
// drawn there.
TEST_F(RendererTest, TheUnwrittenBottomRightCellIsDrawnOnceAScrollMovesIt) {
  description.am = true;
  description.xenl = false;
  SetTerminal(3, 10);
  TerminalModel terminal(3, 10, true, false);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 1, 1, "abcdefghij");
  Write(screen, 2, 1, "klmnopqrst");
  Write(screen, 3, 1, "uvwxyzABCD");
  renderer.Present(screen);
  Show(terminal, device.Last());
  // The "D" is held back, so the clear's blank still stands in this cell. The renderer has to
  // remember that blank rather than the model's "D", or it would take the cell for correct after
  // the scroll.
  EXPECT_EQ(terminal.At(3, 10), " ");
  screen.ScrollUp(1, 3);
  renderer.Present(screen);
  Show(terminal, device.Last());
  EXPECT_EQ(terminal.At(2, 10), "D");
  // Counts scrolls caused by writing in the bottom-right cell; the scroll of the region itself is
  // not one of them, or this would not be 0.
  EXPECT_EQ(terminal.wrapScrolls, 0);
}

TEST_F(RendererTest, TrailingBlanksAreErasedWithElOnlyWhenItTouchesNothingBeyond) {
  struct Case {
    int terminalColumns;
    // The nine letters fill columns 2 to 10. On 10 columns el ends exactly at the model's edge; on
    // 12 it would reach columns 11 and 12 too, so ech with a count of 9 is used. Neither moves the
    // cursor, which already stands at column 2.
    std::string bytes;
  } cases[] = {{10, "\x1b[K"}, {12, "\x1b[9X"}};
  for (const Case& c : cases) {
    SetTerminal(4, c.terminalColumns);
    Renderer renderer(device, description);
    Screen screen(10, 4);
    Write(screen, 2, 2, "abcdefghi");
    screen.cursor = TerminalPosition{2, 2};
    renderer.Present(screen);
    screen.ClearRows(2, 2);
    renderer.Present(screen);
    EXPECT_EQ(device.Last(), c.bytes) << c.terminalColumns;
  }
}

TEST_F(RendererTest, BellsAndCursorLooksGoWithTheNextPresent) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  renderer.Present(screen);
  renderer.Bell();
  renderer.Bell();
  screen.cursorVisible = true;
  screen.cursorShape = CursorShape::Underline;
  renderer.Present(screen);
  // Both bells come first, then the shape, then cnorm, so that the cursor already has its new
  // shape when it appears.
  EXPECT_EQ(device.Last(), "\a\a\x1b[4 q\x1b[?12l\x1b[?25h");
  screen.cursorShape = CursorShape::Block;
  renderer.Present(screen);
  EXPECT_EQ(device.Last(), "\x1b[2 q");
  screen.cursorVisible = false;
  screen.cursorShape = CursorShape::StartUp;
  renderer.Present(screen);
  EXPECT_EQ(device.Last(), "\x1b[?25l");  // the shape waits until the cursor is shown
  // The second renderer is built after the shape strings are taken away. The cursor counts as
  // visible at the start and the Underline shape cannot be sent, so its first frame has nothing
  // after the clear.
  description.hasShapes = false;
  Renderer plain(device, description);
  screen.cursorVisible = true;
  screen.cursorShape = CursorShape::Underline;
  plain.Present(screen);
  EXPECT_EQ(device.Last(), "\x1b(B\x1b[m\x1b[H\x1b[2J");
}

TEST_F(RendererTest, AClearIsSentWhenItIsCheaperThanTheChanges) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  for (int row = 1; row <= 4; ++row) Write(screen, row, 1, "abcdefghi");
  renderer.Present(screen);
  screen.ClearRows(1, 4);
  Write(screen, 3, 1, "z");
  screen.cursor = TerminalPosition{3, 2};
  renderer.Present(screen);
  // Home, clear and "\n\nz" take 10 bytes. Without the clear, the blank ends of four rows would
  // cost four el strings, 12 bytes before a single move is counted.
  EXPECT_EQ(device.Last(), "\x1b[H\x1b[2J\n\nz");
}

TEST_F(RendererTest, AfterAResizeEverythingIsDrawnAgain) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 1, 1, "ab");
  renderer.Present(screen);
  // The size itself stays 4 by 10: the flag alone brings the full redraw. The attributes and the
  // cursor's look are not sent again, unlike after a stop.
  device.resized = true;
  renderer.Present(screen);
  EXPECT_EQ(device.Last(), "\x1b[H\x1b[2Jab\r");
}

// After a stop the shell has written on the terminal and shown its cursor: the next
// frame draws every cell and sets the attributes and the cursor's looks again.
TEST_F(RendererTest, AfterAStopEverythingIsDrawnAgainTheCursorsLooksIncluded) {
  SetTerminal(4, 10);
  Renderer renderer(device, description);
  Screen screen(10, 4);
  Write(screen, 1, 1, "ab");
  screen.cursorVisible = true;
  screen.cursorShape = CursorShape::Underline;
  renderer.Present(screen);
  device.resumed = true;
  renderer.Present(screen);
  EXPECT_EQ(device.Last(),
            "\x1b(B\x1b[m"
            "\x1b[1;4r"  // the scroll region whole
            "\x1b[H\x1b[2Jab\r"
            "\x1b[4 q"
            "\x1b[?12l\x1b[?25h");  // the cursor shown in its shape again
}

// Random changes of the model, each followed by a Present: the emulated terminal must
// then show exactly the model, with its cursor where the model's is, and nothing beyond
// the model may change.
struct PropertyCase {
  // The first four decide which moves and erasures the renderer may use and what happens after the
  // last column; utf8 decides the bytes of the glyphs.
  bool am, xenl, el, ech, utf8;
  int terminalRows, terminalColumns;
  int width, height;
};

void CheckShows(const TerminalModel& terminal, const Screen& screen, const TerminalDescription& d) {
  for (int row = 1; row <= screen.Height(); ++row) {
    for (int column = 1; column <= screen.Width(); ++column) {
      // On a terminal that wraps at once, the bottom-right cell is left unwritten, so it may
      // differ from the model; on a 25 by 80 terminal that is row 25, column 80. Cells the model
      // does not know are skipped as well. The others are compared by glyph, since two codes can
      // look the same.
      bool protectedCell = d.AutoRightMargin() && !d.EatNewlineGlitch() && row == terminal.rows &&
                           column == terminal.columns;
      if (protectedCell || screen.At(row, column) == kUnknownCell) continue;
      ASSERT_EQ(terminal.At(row, column), d.Glyph(screen.At(row, column).code))
          << "row " << row << " column " << column;
    }
  }
  // The position is checked even while the cursor is hidden.
  EXPECT_EQ(terminal.row, screen.cursor.row);
  EXPECT_EQ(terminal.column, screen.cursor.column);
  EXPECT_EQ(terminal.visible, screen.cursorVisible);
}

void MarkBeyond(TerminalModel& terminal, const Screen& screen) {
  for (int row = 1; row <= terminal.rows; ++row) {
    for (int column = 1; column <= terminal.columns; ++column) {
      // Columns to the right of the model count only in its last row. The random scrolls cover
      // rows 1 to Height() - 1 and move whole terminal rows, so marks beside those rows would move
      // too. For an 80 by 25 model on 30 rows of 100 columns, the marks fill columns 81 to 100 of
      // row 25 and all of rows 26 to 30.
      bool beyond = row > screen.Height() || (row == screen.Height() && column > screen.Width());
      if (beyond) terminal.At(row, column) = "#";
    }
  }
}

void CheckBeyond(TerminalModel& terminal, const Screen& screen) {
  for (int row = 1; row <= terminal.rows; ++row) {
    for (int column = 1; column <= terminal.columns; ++column) {
      // Has to stay the same condition as in MarkBeyond, or cells that were never marked would be
      // reported as changed.
      bool beyond = row > screen.Height() || (row == screen.Height() && column > screen.Width());
      if (beyond) {
        ASSERT_EQ(terminal.At(row, column), "#") << row << "," << column;
      }
    }
  }
}

void RandomChange(Screen& screen, std::mt19937& random) {
  // Three of the eleven entries are blanks, so blank runs and cells rewritten with what they
  // already show come up often. The entries are one byte each, which lets sizeof serve as their
  // count.
  static const uint8_t kCodes[] = {' ', ' ', ' ', 'a', 'b', 'Z', 0, 0x01, 0xB3, 0xC4, 0x7F};
  // Gives 0 to n - 1; n must be at least 1. The generator's sequence is fixed by the standard and
  // a plain remainder is taken, so a seed gives the same changes with any standard library.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int row = 1 + pick(screen.Height());
  int column = 1 + pick(screen.Width());
  switch (pick(10)) {
    case 0:
      // Leaves the last row out, which gives the renderer a region smaller than the screen to
      // scroll. MarkBeyond relies on this row staying in place.
      screen.ScrollUp(1, screen.Height() - 1);
      break;
    case 1:
      // A full clear comes about once in 40 changes; more of them would leave little text for the
      // other changes to work on.
      if (pick(4) == 0) screen.ClearRows(1, screen.Height());
      break;
    case 2:
      screen.ClearRows(row, row);
      break;
    case 3:
      screen.cursorVisible = !screen.cursorVisible;
      screen.cursorShape = static_cast<CursorShape>(pick(3));
      break;
    default:
      // Six picks in ten land here. The run has 0 to Width() - 1 cells and is cut at the right
      // edge, so it can be empty and can also end in the last column, where the wrap rules matter.
      for (int n = pick(screen.Width()); n > 0 && column <= screen.Width(); --n) {
        screen.At(row, column++).code = kCodes[pick(sizeof kCodes)];
      }
  }
  screen.cursor = TerminalPosition{1 + pick(screen.Height()), 1 + pick(screen.Width())};
}

// Presents random changes of a model of width x height on a terminal of the size
// given, described by `description`, and checks after every Present that the terminal
// shows the model exactly.
void PresentRandomChanges(const TerminalDescription& description, int terminalRows,
                          int terminalColumns, int width, int height, unsigned seed) {
  RecordingDevice device;
  device.size = TerminalSize{terminalRows, terminalColumns};
  // The emulator gets the same margin behaviour as the description promises; otherwise the cursor
  // position the renderer reckons with after the last column would not be the emulator's.
  TerminalModel terminal(terminalRows, terminalColumns, description.AutoRightMargin(),
                         description.EatNewlineGlitch());
  Renderer renderer(device, description);
  Screen screen(width, height);
  std::mt19937 random(seed);
  for (int step = 0; step < 400; ++step) {
    // Makes 1 to 6 changes before each Present, so a scroll and later writes can meet in a single
    // frame.
    for (int n = static_cast<int>(random() % 6); n >= 0; --n) RandomChange(screen, random);
    renderer.Present(screen);
    // A frame is one write, or none when the terminal already shows the model.
    ASSERT_LE(device.writes.size(), 1u);
    // Only a clear may blank what lies beyond the model.
    bool cleared = false;
    for (const std::string& bytes : device.writes) {
      Show(terminal, bytes);
      cleared = cleared || bytes.find(description.ClearScreen()) != std::string::npos;
    }
    device.writes.clear();
    SCOPED_TRACE("step " + std::to_string(step));
    CheckShows(terminal, screen, description);
    // A clear wipes the marks, so they are set again before the check. In a frame without a clear,
    // the marks from the last one must have survived. The first frame contains a clear, so there
    // are marks from step 0 on.
    if (cleared) MarkBeyond(terminal, screen);
    CheckBeyond(terminal, screen);
    ASSERT_EQ(terminal.wrapScrolls, 0);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(RendererPropertyTest, TheTerminalShowsExactlyTheModel) {
  const PropertyCase cases[] = {
      {true, true, true, true, true, 25, 80, 80, 25},
      {true, false, true, true, true, 25, 80, 80, 25},
      {false, false, true, true, false, 25, 80, 80, 25},
      {true, true, false, false, true, 30, 100, 80, 25},
      {true, false, true, false, true, 12, 40, 40, 12},
      {true, true, true, true, false, 6, 45, 40, 4},
  };
  for (const PropertyCase& c : cases) {
    FakeDescription description;
    description.am = c.am;
    description.xenl = c.xenl;
    description.hasEl = c.el;
    description.hasEch = c.ech;
    description.utf8 = c.utf8;
    // Comes after utf8 is set and before the renderer is built, which keeps its own table of the
    // glyphs.
    description.SetGlyphs();
    // The seed follows from the case, so a failure can be repeated: 80 columns with am and xenl
    // give 80011, and the same size without xenl gives 80010.
    PresentRandomChanges(description, c.terminalRows, c.terminalColumns, c.width, c.height,
                         static_cast<unsigned>(c.terminalColumns * 1000 + c.am * 10 + c.xenl));
    if (HasFailure()) return;
  }
}

// The same on terminals that lack a capability: each comes out exact, on a terminal as
// large as the model and on a larger one.
TEST(RendererPropertyTest, TerminalsWithoutACapabilityShowExactlyTheModel) {
  FakeDescription full;
  for (const Reduction& reduction : TerminalReductions()) {
    ReducedDescription description(full, reduction.without);
    SCOPED_TRACE(reduction.name);
    // The arguments are terminal rows and columns, then model width and height: here both are 25
    // rows of 80. The next call leaves two rows and five columns of the terminal beyond the model.
    PresentRandomChanges(description, 25, 80, 80, 25, 11);
    PresentRandomChanges(description, 14, 45, 40, 12, 12);
    if (HasFailure()) return;
  }
}

// A terminal that cannot move its cursor to the left (no cub, cub1 or bs): every move
// to the left goes by cr, home or cup, and the screen still comes out exact.
TEST(RendererPropertyTest, WithoutCursorLeftTheTerminalStillShowsExactlyTheModel) {
  struct NoLeft : FakeDescription {
    std::string CursorLeft(int) const override { return ""; }
  } description;
  RecordingDevice device;
  device.size = TerminalSize{25, 80};
  TerminalModel terminal(25, 80, true, true);
  Renderer renderer(device, description);
  Screen screen(80, 25);
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    for (int n = static_cast<int>(random() % 6); n >= 0; --n) RandomChange(screen, random);
    renderer.Present(screen);
    for (const std::string& bytes : device.writes) {
      // Catches a backspace that the renderer might send on its own account although the
      // description offers no way to the left.
      ASSERT_EQ(bytes.find('\b'), std::string::npos);
      Show(terminal, bytes);
    }
    device.writes.clear();
    SCOPED_TRACE("step " + std::to_string(step));
    CheckShows(terminal, screen, description);
    if (HasFailure()) return;
  }
}

// A device whose writes fail now and then, after the terminal took the frame in part
// (up to a control sequence) or not at all.
class FailingDevice : public RecordingDevice {
 public:
  explicit FailingDevice(unsigned seed) : random_(seed) {}
  bool Write(std::string_view bytes) override {
    // About one write in three fails.
    if (random_() % 3 != 0) return RecordingDevice::Write(bytes);
    // Cutting only where an escape sequence starts keeps the emulator from getting half a
    // sequence. For "\x1b[HHi\x1b[K" the starts are 0, 0 and 5, so the terminal gets either
    // nothing or "\x1b[HHi". A frame without an escape is lost whole.
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\x1b') starts.push_back(i);
    }
    // The part that arrived is recorded like a normal write, so the test can feed it to the
    // emulator before the next frame.
    writes.emplace_back(bytes.substr(0, starts[random_() % starts.size()]));
    ++failures;
    return false;
  }
  int failures = 0;

 private:
  std::mt19937 random_;
};

TEST(RendererPropertyTest, AfterAFailedWriteTheNextFrameDrawsEverything) {
  FakeDescription description;
  FailingDevice device(5);
  device.size = TerminalSize{25, 80};
  TerminalModel terminal(25, 80, true, true);
  Renderer renderer(device, description);
  Screen screen(80, 25);
  std::mt19937 random(3);
  bool failed = false;
  for (int step = 0; step < 300; ++step) {
    for (int n = static_cast<int>(random() % 6); n >= 0; --n) RandomChange(screen, random);
    int failuresBefore = device.failures;
    renderer.Present(screen);
    // The cut frame is shown too. It may end between the two csr strings of a scroll and leave a
    // narrowed region behind, which the next frame has to undo before it draws.
    for (const std::string& bytes : device.writes) Show(terminal, bytes);
    device.writes.clear();
    if (device.failures != failuresBefore) {
      failed = true;
      continue;  // the terminal shows what it got; the next frame must mend it
    }
    SCOPED_TRACE("step " + std::to_string(step) + (failed ? ", after a failed write" : ""));
    CheckShows(terminal, screen, description);
    if (HasFailure()) return;
    failed = false;
  }
  // Makes sure the failing path was really taken: with a third of the writes failing, 300 steps
  // give far more than 10.
  EXPECT_GT(device.failures, 10);
}

TEST(RendererPropertyTest, WhatACommandLeftStaysWhereTheModelDoesNotKnowTheCells) {
  FakeDescription description;
  RecordingDevice device;
  device.size = TerminalSize{25, 80};
  TerminalModel terminal(25, 80, true, true);
  Renderer renderer(device, description);
  Screen screen(80, 25);
  for (int row = 1; row <= 24; ++row) screen.At(row, 1).code = 'm';
  renderer.Present(screen);
  // The command writes over the screen and leaves its cursor somewhere.
  Show(terminal, device.writes.back());
  Show(terminal, "\x1b[3;3Hgame over\x1b[25;1Hbye\x1b[10;10H");
  // The order matters: the cells are made unknown first, then AssumeShown takes them as what the
  // terminal shows. Only after that is row 25 cleared, which makes its cells known blanks that
  // differ from the unknown ones and have to be sent.
  screen.Forget();
  screen.cursor = TerminalPosition{10, 10};
  renderer.AssumeShown(screen);
  screen.ClearRows(25, 25);
  screen.cursor = TerminalPosition{24, 1};
  screen.cursorVisible = true;
  renderer.Present(screen);
  Show(terminal, device.writes.back());
  // The command's "g" and the earlier "m" are still there, so the frame held no clear, although a
  // clear might have been shorter. Row 25 has lost its "bye" all the same.
  EXPECT_EQ(terminal.At(3, 3), "g");
  EXPECT_EQ(terminal.At(1, 1), "m");
  EXPECT_EQ(terminal.At(25, 1), " ");
  EXPECT_EQ(terminal.At(25, 3), " ");
  // The renderer counts the cursor's place and visibility as unknown after AssumeShown, so both
  // must be set outright to come out right here.
  EXPECT_EQ(terminal.row, 24);
  EXPECT_EQ(terminal.column, 1);
  EXPECT_TRUE(terminal.visible);
}

}  // namespace
}  // namespace z27::posix
