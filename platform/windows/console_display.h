// The screen on the Windows console: a frame of the screen model shown in the console
// window with the console API (cells, scrolls, the cursor), never with escape sequences.
//
// ConsoleDisplay shows frames: it keeps what the window shows and writes only the
// cells that differ, a scroll of the scroll area as one scroll of the console, a whole
// redraw as one write. The model sits in the top-left corner of the window (the visible
// part of the screen buffer); what lies beyond it is not touched. A change of the
// window's size or place makes the next Present a full redraw. It draws through a
// ConsoleScreenPort; Win32ScreenPort is the console's own, tests use a double. The
// composition root makes it the program's Display, a frame from the screen model at
// every Present.
//
// Not for: the console's modes (console_device.h) or its keys (console_keys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/terminal.h"

namespace z27::windows {

// A cell of the screen model: a PC character code and an attribute. The cell {0, 0} is
// one whose content only the console knows (what a command left there).
struct FrameCell {
  uint8_t code = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const FrameCell&, const FrameCell&) = default;
};
inline constexpr FrameCell kUnknownFrameCell{0, 0};
inline constexpr uint8_t kNormalFrameAttribute = 0x07;  // the console's own attribute

// The screen model as it is to be shown.
struct ConsoleFrame {
  int width = 80;
  int height = 25;
  const FrameCell* cells = nullptr;  // width x height, row by row
  TerminalPosition cursor;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::StartUp;
  // The scrolls of rows scrollTop to scrollBottom since the last frame shown; 0 when
  // there were none or they were not all of one area.
  int scrolls = 0;
  int scrollTop = 0;
  int scrollBottom = 0;
  const FrameCell& At(int row, int column) const {
    return cells[static_cast<size_t>((row - 1) * width + column - 1)];
  }
};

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
  // rows uncovered at the bottom with `fill`.
  virtual void ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) = 0;
  virtual void SetCursorPosition(int row, int column) = 0;
  // size: the part of the cell the cursor fills, 1 to 100 percent.
  virtual void SetCursorLook(bool visible, int size) = 0;
  virtual void Beep() = 0;
};

class ConsoleDisplay {
 public:
  // normalAttribute: the console attribute that shows attribute 07 (the one found at
  // start); startCursorSize: the cursor's size found at start.
  ConsoleDisplay(ConsoleScreenPort& port, uint16_t normalAttribute, int startCursorSize);

  // Brings the window up to date with the frame: its cells, the cursor's place and
  // look, the bells asked for since.
  void Present(const ConsoleFrame& frame);
  // Sounds the bell with the next Present.
  void Bell() { ++pendingBells_; }
  // Takes the frame for what the window shows, without drawing anything.
  void AssumeShown(const ConsoleFrame& frame);

  // Cursor sizes of the answer line: an underline in overwrite mode, a block in insert
  // mode.
  static constexpr int kUnderlineSize = 25;
  static constexpr int kBlockSize = 100;

  // The console cell that shows a model cell.
  ConsoleCell CellOf(const FrameCell& cell) const;

 private:
  void TakeWindow(const ConsoleFrame& frame, const ConsoleWindow& window);
  void ApplyScroll(const ConsoleFrame& frame);
  void WriteChanges(const ConsoleFrame& frame);
  void ShowCursor(const ConsoleFrame& frame);
  FrameCell& ShownAt(int row, int column);

  ConsoleScreenPort& port_;
  uint16_t normalAttribute_;
  int startCursorSize_;
  int pendingBells_ = 0;

  std::optional<ConsoleWindow> window_;  // the window as last seen
  int rows_ = 0;                         // the part of the model inside the window
  int columns_ = 0;
  int width_ = 0;                 // the model's width, the stride of shown_
  std::vector<FrameCell> shown_;  // what the window shows; kUnknownFrameCell where unknown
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
  void ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) override;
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
