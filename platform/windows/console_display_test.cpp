/*
 * Drives ConsoleDisplay with a fake port that keeps the window's cells in memory and logs its
 * drawing calls as text. A test changes the Screen model, calls Present, and then checks the log
 * for how the drawing was done, the cells for what the window ends up showing, or both. Most tests
 * present once first and clear the log, because that first Present is a full redraw that would
 * hide the calls of the step under test.
 */
#include "platform/windows/console_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace z27::windows {
namespace {

// A console window of cells that records the drawing calls.
class FakeScreenPort : public ConsoleScreenPort {
 public:
  // Every cell starts as "?" in an attribute the tests use nowhere else, so a cell that was never
  // drawn can be told from one drawn as a blank.
  explicit FakeScreenPort(int rows = 25, int columns = 80)
      : window{rows, columns, 0, 0},
        cells(static_cast<size_t>(rows * columns), ConsoleCell{u'?', 0x4F}) {}

  ConsoleWindow Window() override { return window; }
  void WriteCells(int row, int column, int width, int height, const ConsoleCell* written) override {
    // The log gives the place as row,column but the size as width x height: "write 3,10 2x1" is
    // two cells side by side in row 3.
    calls.push_back("write " + std::to_string(row) + "," + std::to_string(column) + " " +
                    std::to_string(width) + "x" + std::to_string(height));
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) At(row + r, column + c) = written[r * width + c];
    }
  }
  // Rows are copied from the top down, so each source row is read before it is overwritten. For
  // 1-24 by 2, row 1 takes row 3, row 22 takes row 24, and rows 23 and 24 get the fill. A refused
  // scroll leaves the cells as they were.
  bool ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) override {
    if (refuseScrolls) {
      calls.push_back("refused scroll");
      return false;
    }
    calls.push_back("scroll " + std::to_string(top) + "-" + std::to_string(bottom) + " by " +
                    std::to_string(lines));
    for (int row = top; row <= bottom; ++row) {
      for (int column = 1; column <= width; ++column) {
        At(row, column) = row + lines <= bottom ? At(row + lines, column) : fill;
      }
    }
    return true;
  }
  void SetCursorPosition(int row, int column) override {
    calls.push_back("cursor " + std::to_string(row) + "," + std::to_string(column));
  }
  void SetCursorLook(bool visible, int size) override {
    calls.push_back(std::string(visible ? "shown " : "hidden ") + std::to_string(size));
  }
  void Beep() override { calls.push_back("beep"); }

  ConsoleCell& At(int row, int column) {
    // The stride is the window's current column count, and top and left play no part. A test may
    // therefore change window.rows or window.top midway, but a change of window.columns would make
    // old cells turn up in other places.
    return cells[static_cast<size_t>((row - 1) * window.columns + column - 1)];
  }
  std::u16string Row(int row, int columns) {
    std::u16string text;
    for (int column = 1; column <= columns; ++column) text += At(row, column).character;
    return text;
  }

  ConsoleWindow window;
  std::vector<ConsoleCell> cells;
  std::vector<std::string> calls;
  bool refuseScrolls = false;
};

// Sets the codes only; each cell keeps the attribute it had. The text has to fit in its row.
void Put(Screen& screen, int row, int column, std::string_view text) {
  for (char c : text) screen.At(row, column++).code = static_cast<uint8_t>(c);
}

TEST(ConsoleDisplayTest, TheFirstPresentWritesTheWholeModelInOneCall) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x1E, 12);
  Screen screen(80, 25);
  Put(screen, 1, 1, "HELLO");
  display.Present(screen);
  ASSERT_GE(port.calls.size(), 1u);
  // Before the first Present every shown cell counts as unknown, so all differ from the model and
  // go out as one block, blanks included.
  EXPECT_EQ(port.calls[0], "write 1,1 80x25");
  EXPECT_EQ(port.Row(1, 6), u"HELLO ");
  // Attribute 07 is the console's attribute found at start.
  EXPECT_EQ(port.At(1, 1).attribute, 0x1E);
  EXPECT_EQ(port.At(25, 80).attribute, 0x1E);
}

TEST(ConsoleDisplayTest, OnlyChangedCellsAreWrittenOneRunPerRow) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  display.Present(screen);
  port.calls.clear();
  Put(screen, 3, 10, "AB");
  Put(screen, 3, 20, "C");
  Put(screen, 7, 1, "D");
  display.Present(screen);
  // A and B are neighbours and share a run; the unchanged columns 12 to 19 separate them from C,
  // which needs a write of its own.
  EXPECT_EQ(port.calls,
            (std::vector<std::string>{"write 3,10 2x1", "write 3,20 1x1", "write 7,1 1x1"}));
  port.calls.clear();
  display.Present(screen);
  // An empty log also proves that the cursor's look is not sent again while it stays the same.
  EXPECT_TRUE(port.calls.empty());
}

TEST(ConsoleDisplayTest, PcCodesShowAsTheirGlyphs) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(40, 4);
  screen.At(1, 1).code = 0x01;
  screen.At(1, 2).code = 0xB3;
  screen.At(1, 3).code = 0x80;
  screen.At(1, 4).code = 0x00;
  display.Present(screen);
  // Code 00 shows as a blank, just like the untouched fifth cell.
  EXPECT_EQ(port.Row(1, 5), u"\u263A\u2502\u00C7  ");
}

TEST(ConsoleDisplayTest, AScrollOfTheScrollAreaIsOneScrollOfTheConsole) {
  FakeScreenPort port(25, 80);
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  for (int row = 1; row <= 24; ++row)
    Put(screen, row, 1, std::string(1, static_cast<char>('A' + row - 1)));
  Put(screen, 25, 1, "KEYS");
  display.Present(screen);
  port.calls.clear();
  screen.ScrollUp(1, 24);
  screen.ScrollUp(1, 24);
  Put(screen, 24, 1, "Z");
  display.Present(screen);
  // Two scrolls by one line reach the console as one scroll by 2. The fill already blanked rows 23
  // and 24, so Z is the only cell left to write.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"scroll 1-24 by 2", "write 24,1 1x1"}));
  EXPECT_EQ(port.Row(1, 1), u"C");
  EXPECT_EQ(port.Row(22, 1), u"X");
  EXPECT_EQ(port.Row(23, 1), u" ");
  EXPECT_EQ(port.Row(24, 1), u"Z");
  // Row 25 lies below the scroll area and must not move.
  EXPECT_EQ(port.Row(25, 4), u"KEYS");
}

TEST(ConsoleDisplayTest, ARefusedScrollWritesEveryCellAgain) {
  FakeScreenPort port(25, 80);
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  for (int row = 1; row <= 24; ++row)
    Put(screen, row, 1, std::string(1, static_cast<char>('A' + row - 1)));
  display.Present(screen);
  port.calls.clear();
  port.refuseScrolls = true;
  screen.ScrollUp(1, 24);
  display.Present(screen);
  EXPECT_EQ(port.calls[0], "refused scroll");
  // After the refusal the shown cells are unknown again, so even cells that the scroll would not
  // have changed are written.
  EXPECT_EQ(port.calls[1], "write 1,1 80x25");
  EXPECT_EQ(port.Row(1, 1), u"B");
  EXPECT_EQ(port.Row(23, 1), u"X");
  EXPECT_EQ(port.Row(24, 1), u" ");
}

TEST(ConsoleDisplayTest, AScrollOfTheWholeAreaIsNoScrollOfTheConsole) {
  FakeScreenPort port(25, 80);
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  Put(screen, 1, 1, "A");
  display.Present(screen);
  port.calls.clear();
  // 24 lines are more than bottom - top = 23, so no row of the area survives and scrolling would
  // gain nothing. The plain comparison then finds one difference, the cell that held A.
  for (int i = 0; i < 24; ++i) screen.ScrollUp(1, 24);
  display.Present(screen);
  EXPECT_EQ(port.calls, (std::vector<std::string>{"write 1,1 1x1"}));
  EXPECT_EQ(port.Row(1, 1), u" ");
}

TEST(ConsoleDisplayTest, CellsThatOnlyTheConsoleKnowsAreLeftAlone) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  display.Present(screen);
  // A command drew on the console; the model forgets, the display takes it as shown.
  port.At(2, 1) = ConsoleCell{u'G', 0x07};
  screen.Forget();
  display.AssumeShown(screen);
  port.calls.clear();
  Put(screen, 5, 1, "X");
  // Put left the attribute of the forgotten cell alone, so it is set here to make the cell a
  // complete one.
  screen.At(5, 1).attribute = kNormalAttribute;
  display.Present(screen);
  EXPECT_EQ(port.calls[0], "write 5,1 1x1");
  // G survives because WriteChanges skips model cells that are unknown; a redraw from the model
  // would have wiped it out.
  EXPECT_EQ(port.Row(2, 1), u"G");
}

TEST(ConsoleDisplayTest, AChangedWindowIsDrawnAgainInFullAndBeyondTheModelNothing) {
  FakeScreenPort port(30, 100);
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  display.Present(screen);
  EXPECT_EQ(port.calls[0], "write 1,1 80x25");
  EXPECT_EQ(port.At(26, 1).character, u'?');
  EXPECT_EQ(port.At(1, 81).character, u'?');
  port.calls.clear();
  // The size is the same, but the place is part of the window comparison, so a move alone forces
  // the full redraw.
  port.window.top = 3;  // the window moved over the buffer
  display.Present(screen);
  EXPECT_EQ(port.calls[0], "write 1,1 80x25");
  port.calls.clear();
  port.window.rows = 20;  // smaller than the model: the part inside the window
  display.Present(screen);
  // The height is min(25, 20) = 20; the model's last five rows are not sent.
  EXPECT_EQ(port.calls[0], "write 1,1 80x20");
}

TEST(ConsoleDisplayTest, CursorShapesAndPlace) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x07, 12);
  Screen screen(80, 25);
  display.Present(screen);
  port.calls.clear();
  screen.cursorVisible = true;
  screen.cursor = TerminalPosition{4, 7};
  screen.cursorShape = CursorShape::Underline;
  display.Present(screen);
  // The place is sent before the look, so the cursor appears where it belongs.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"cursor 4,7", "shown 25"}));
  port.calls.clear();
  screen.cursorShape = CursorShape::Block;
  display.Present(screen);
  // The place has not changed since the last Present and is not sent again.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"shown 100"}));
  port.calls.clear();
  screen.cursorShape = CursorShape::StartUp;
  screen.cursor = TerminalPosition{5, 1};
  display.Present(screen);
  // The start-up shape takes the size given to the constructor, here 12.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"cursor 5,1", "shown 12"}));
}

TEST(ConsoleDisplayTest, TheBellSoundsWithTheNextPresent) {
  FakeScreenPort port;
  ConsoleDisplay display(port, 0x07, 25);
  Screen screen(80, 25);
  display.Present(screen);
  port.calls.clear();
  display.Bell();
  display.Bell();
  // Bell only counts; each counted bell becomes one beep in Present.
  EXPECT_TRUE(port.calls.empty());
  display.Present(screen);
  EXPECT_EQ(port.calls, (std::vector<std::string>{"beep", "beep"}));
}

}  // namespace
}  // namespace z27::windows
