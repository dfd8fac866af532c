// The screen model: the grid of character cells, the cursor and how the cursor looks,
// and the Display that shows it. It is the single source of truth of what the screen
// shows; tests read it directly. It stands beside the platform interfaces because every
// display reads it: the console's terminal renderer and the Windows console alike.
//
// Screen holds no rules of its own beyond keeping its cells and remembering, for the
// display, the scrolls of the scroll area since the last time it was shown. The
// console's rules (wrap, new line, function-key line) belong to the text console.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/terminal.h"

namespace z27 {

inline constexpr uint8_t kNormalAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t code = ' ';
  uint8_t attribute = kNormalAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell whose content only the terminal knows: what a launched command left there.
// The program itself never writes attribute 0.
inline constexpr Cell kUnknownCell{0, 0};

class Screen {
 public:
  // REQUIRES: 1 <= width <= 255, 2 <= height <= 255.
  Screen(int width, int height)
      : width_(width), height_(height), cells_(static_cast<size_t>(width * height)) {
    assert(width >= 1 && width <= 255 && height >= 2 && height <= 255);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  // REQUIRES: 1 <= row <= Height(), 1 <= column <= Width().
  Cell& At(int row, int column) {
    assert(row >= 1 && row <= height_ && column >= 1 && column <= width_);
    return cells_[static_cast<size_t>((row - 1) * width_ + (column - 1))];
  }
  const Cell& At(int row, int column) const { return const_cast<Screen*>(this)->At(row, column); }

  // Marks every cell as unknown (kUnknownCell).
  void Forget() {
    for (Cell& cell : cells_) cell = kUnknownCell;
  }

  // Blanks the cells of rows first to last, all columns, with the normal attribute.
  void ClearRows(int first, int last) {
    for (int row = first; row <= last; ++row) BlankRow(row);
  }

  // Moves rows top + 1 to bottom up by one row and blanks row bottom.
  void ScrollUp(int top, int bottom) {
    assert(top >= 1 && bottom <= height_);
    auto rowStart = [&](int row) { return cells_.begin() + (row - 1) * width_; };
    if (top < bottom) std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
    BlankRow(bottom);
    if (scrollTop_ == 0) {
      scrollTop_ = top;
      scrollBottom_ = bottom;
    }
    if (scrollTop_ == top && scrollBottom_ == bottom) {
      ++scrollsSinceShown_;
    } else {
      scrollsMixed_ = true;
    }
  }

  // The display's cursor: where it stands (row 1 to Height(), column 1 to Width()),
  // whether it is shown, and its shape.
  TerminalPosition cursor;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::StartUp;

  // What happened since the renderer last showed the screen; the renderer reads these
  // and then calls MarkShown().
  int ScrollsSinceShown() const { return scrollsMixed_ ? 0 : scrollsSinceShown_; }
  int ScrollTop() const { return scrollTop_; }
  int ScrollBottom() const { return scrollBottom_; }
  void MarkShown() {
    scrollsSinceShown_ = 0;
    scrollTop_ = scrollBottom_ = 0;
    scrollsMixed_ = false;
  }

 private:
  void BlankRow(int row) {
    assert(row >= 1 && row <= height_);
    auto start = cells_.begin() + (row - 1) * width_;
    std::fill(start, start + width_, Cell{});
  }

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int scrollsSinceShown_ = 0;
  int scrollTop_ = 0;
  int scrollBottom_ = 0;
  bool scrollsMixed_ = false;
};

// Where the screen model is shown: the renderer on a terminal, or nothing at all when
// the program has no terminal.
class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal up to date with the screen (cells, cursor position, cursor
  // visibility and shape), in one write where possible, then calls screen.MarkShown().
  virtual void Present(Screen& screen) = 0;
  // Sounds the bell with the next Present, in order with the output around it.
  virtual void Bell() = 0;
  // Takes the screen, as it is now, for what the terminal shows, without sending
  // anything. Used after a command has drawn on the terminal: the console then marks
  // every cell as unknown (kUnknownCell) and the display stops caring what is there.
  virtual void AssumeShown(Screen& screen) = 0;
};

}  // namespace z27
