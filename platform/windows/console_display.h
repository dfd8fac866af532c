// The screen on the Windows console: the screen model shown in the console window with
// the console API (cells, scrolls, the cursor), never with escape sequences.
//
// ConsoleDisplay is the Display: it keeps what the window shows and writes only the
// cells that differ, a scroll of the scroll area as one scroll of the console, a whole
// redraw as one write (a very tall one in parts). The model sits in the top-left corner of the
// window (the visible part of the screen buffer); what lies beyond it is not touched. A change of
// the window's size or place makes the next Present a full redraw. It draws through a
// ConsoleScreenPort; Win32ScreenPort is the console's own, tests use a double.
//
// Not for: the console's modes (console_device.h) or its keys (console_keys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace z27::windows {

// A cell as the console holds it: a UTF-16 character and a console attribute.
struct ConsoleCell {
  char16_t character = u' ';
  uint16_t attribute = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The visible part of the screen buffer: its size and where it lies in the buffer.
struct ConsoleWindow {
  int rows = 25;
  int columns = 80;
  int top = 0;   // buffer row of the window's first row
  int left = 0;  // buffer column of the window's first column
  friend bool operator==(const ConsoleWindow&, const ConsoleWindow&) = default;
};

// The drawing calls of the console, in window coordinates (row and column 1-based, from
// the window's top-left corner).
class ConsoleScreenPort {
 public:
  virtual ~ConsoleScreenPort() = default;
  virtual ConsoleWindow Window() = 0;
  // Writes a block of width x height cells, row by row, at row, column.
  virtual void WriteCells(int row, int column, int width, int height, const ConsoleCell* cells) = 0;
  // Moves rows top + lines to bottom (columns 1 to width) up by `lines` and fills the
  // rows uncovered at the bottom with `fill`. False when the console refused.
  virtual bool ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) = 0;
  virtual void SetCursorPosition(int row, int column) = 0;
  // size: the part of the cell the cursor fills, 1 to 100 percent.
  virtual void SetCursorLook(bool visible, int size) = 0;
  virtual void Beep() = 0;
};

class ConsoleDisplay : public Display {
 public:
  // normalAttribute: the console attribute that shows attribute 07 (the one found at
  // start); startCursorSize: the cursor's size found at start.
  ConsoleDisplay(ConsoleScreenPort& port, uint16_t normalAttribute, int startCursorSize);

  void Present(Screen& screen) override;
  void Bell() override { ++pendingBells_; }
  void AssumeShown(Screen& screen) override;

  // Cursor sizes of the answer line: an underline in overwrite mode, a block in insert
  // mode.
  static constexpr int kUnderlineSize = 25;
  static constexpr int kBlockSize = 100;

  // The console cell that shows a model cell.
  ConsoleCell CellOf(const Cell& cell) const;

 private:
  void TakeWindow(const Screen& screen, const ConsoleWindow& window);
  void ApplyScroll(const Screen& screen);
  void WriteChanges(const Screen& screen);
  void ShowCursor(const Screen& screen);
  Cell& ShownAt(int row, int column);

  ConsoleScreenPort& port_;
  uint16_t normalAttribute_;
  int startCursorSize_;
  int pendingBells_ = 0;

  std::optional<ConsoleWindow> window_;  // the window as last seen
  int rows_ = 0;                         // the part of the model inside the window
  int columns_ = 0;
  int width_ = 0;            // the model's width, the stride of shown_
  std::vector<Cell> shown_;  // what the window shows; kUnknownCell where unknown
  bool cellsKnown_ = false;
  std::optional<TerminalPosition> cursorAt_;
  std::optional<std::pair<bool, int>> cursorLook_;  // visible, size
};

// The console's own screen port over an output handle (CONOUT$).
class Win32ScreenPort : public ConsoleScreenPort {
 public:
  explicit Win32ScreenPort(void* output) : output_(output) {}
  ConsoleWindow Window() override;
  void WriteCells(int row, int column, int width, int height, const ConsoleCell* cells) override;
  bool ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) override;
  void SetCursorPosition(int row, int column) override;
  void SetCursorLook(bool visible, int size) override;
  void Beep() override;

  // The most bytes of cells that one WriteConsoleOutputW is given.
  static constexpr int kMaxWriteBytes = 32 * 1024;

 private:
  void* output_;
  ConsoleWindow window_;
};

}  // namespace z27::windows
