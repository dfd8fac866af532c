#include "platform/windows/console_display.h"

#include <windows.h>

#include <algorithm>

#include "platform/pc_charset.h"

namespace z27::windows {

ConsoleDisplay::ConsoleDisplay(ConsoleScreenPort& port, uint16_t normalAttribute,
                               int startCursorSize)
    : port_(port), normalAttribute_(normalAttribute), startCursorSize_(startCursorSize) {}

ConsoleCell ConsoleDisplay::CellOf(const Cell& cell) const {
  char32_t glyph = PcCodeToUnicode(cell.code);
  // Every glyph of the PC character set lies in the Basic Multilingual Plane.
  uint16_t attribute = cell.attribute == kNormalAttribute ? normalAttribute_ : cell.attribute;
  return ConsoleCell{static_cast<char16_t>(glyph), attribute};
}

Cell& ConsoleDisplay::ShownAt(int row, int column) {
  return shown_[static_cast<size_t>((row - 1) * width_ + column - 1)];
}

void ConsoleDisplay::TakeWindow(const Screen& screen, const ConsoleWindow& window) {
  window_ = window;
  rows_ = std::min(screen.Height(), window.rows);
  columns_ = std::min(screen.Width(), window.columns);
  width_ = screen.Width();
  shown_.assign(static_cast<size_t>(screen.Width() * screen.Height()), kUnknownCell);
  cellsKnown_ = false;
  cursorAt_.reset();
  cursorLook_.reset();
}

void ConsoleDisplay::Present(Screen& screen) {
  ConsoleWindow window = port_.Window();
  if (!window_ || !(*window_ == window) || width_ != screen.Width() ||
      shown_.size() != static_cast<size_t>(screen.Width() * screen.Height())) {
    TakeWindow(screen, window);
  }
  for (; pendingBells_ > 0; --pendingBells_) port_.Beep();
  if (cellsKnown_) ApplyScroll(screen);
  WriteChanges(screen);
  ShowCursor(screen);
  cellsKnown_ = true;
  screen.MarkShown();
}

void ConsoleDisplay::AssumeShown(Screen& screen) {
  ConsoleWindow window = port_.Window();
  if (!window_ || !(*window_ == window) || width_ != screen.Width()) TakeWindow(screen, window);
  for (int row = 1; row <= screen.Height(); ++row) {
    for (int column = 1; column <= screen.Width(); ++column) {
      ShownAt(row, column) = screen.At(row, column);
    }
  }
  cellsKnown_ = true;
  cursorAt_.reset();
  cursorLook_.reset();
  screen.MarkShown();
}

// The scrolls of the scroll area since the last Present become one scroll of the
// console: what the window shows there moves as the model moved, the cells that a
// command left included.
void ConsoleDisplay::ApplyScroll(const Screen& screen) {
  int lines = screen.ScrollsSinceShown();
  int top = screen.ScrollTop();
  int bottom = std::min(screen.ScrollBottom(), rows_);
  if (lines <= 0 || top < 1 || top > bottom) return;
  if (lines > bottom - top) {
    // Every row of the area is new: its cells are written like any others.
    return;
  }
  if (!port_.ScrollUp(top, bottom, columns_, lines, CellOf(Cell{}))) {
    // What the window shows is not known any more: every cell is written again.
    std::fill(shown_.begin(), shown_.end(), kUnknownCell);
    return;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int column = 1; column <= width_; ++column) {
      ShownAt(row, column) = row + lines <= bottom ? ShownAt(row + lines, column) : Cell{};
    }
  }
}

void ConsoleDisplay::WriteChanges(const Screen& screen) {
  auto dirty = [&](int row, int column) {
    const Cell& wanted = screen.At(row, column);
    return !(wanted == kUnknownCell) && !(ShownAt(row, column) == wanted);
  };
  std::vector<ConsoleCell> cells;
  // Every cell changed: the whole model in one write.
  bool all = true;
  for (int row = 1; row <= rows_ && all; ++row) {
    for (int column = 1; column <= columns_ && all; ++column) all = dirty(row, column);
  }
  if (all && rows_ > 0 && columns_ > 0) {
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column)
        cells.push_back(CellOf(screen.At(row, column)));
    }
    port_.WriteCells(1, 1, columns_, rows_, cells.data());
  } else {
    // Otherwise each run of changed cells of a row in one write.
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_;) {
        if (!dirty(row, column)) {
          ++column;
          continue;
        }
        int first = column;
        cells.clear();
        for (; column <= columns_ && dirty(row, column); ++column) {
          cells.push_back(CellOf(screen.At(row, column)));
        }
        port_.WriteCells(row, first, column - first, 1, cells.data());
      }
    }
  }
  for (int row = 1; row <= screen.Height(); ++row) {
    for (int column = 1; column <= screen.Width(); ++column) {
      const Cell& wanted = screen.At(row, column);
      if (!(wanted == kUnknownCell) && row <= rows_ && column <= columns_) {
        ShownAt(row, column) = wanted;
      }
    }
  }
}

void ConsoleDisplay::ShowCursor(const Screen& screen) {
  if (screen.cursorVisible) {
    TerminalPosition at{std::clamp(screen.cursor.row, 1, std::max(rows_, 1)),
                        std::clamp(screen.cursor.column, 1, std::max(columns_, 1))};
    if (!cursorAt_ || cursorAt_->row != at.row || cursorAt_->column != at.column) {
      port_.SetCursorPosition(at.row, at.column);
      cursorAt_ = at;
    }
  }
  int size = startCursorSize_;
  if (screen.cursorShape == CursorShape::Underline) size = kUnderlineSize;
  if (screen.cursorShape == CursorShape::Block) size = kBlockSize;
  std::pair<bool, int> look{screen.cursorVisible, size};
  if (!cursorLook_ || *cursorLook_ != look) {
    port_.SetCursorLook(look.first, look.second);
    cursorLook_ = look;
  }
}

// --- The console's own port ---------------------------------------------------------------

ConsoleWindow Win32ScreenPort::Window() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(output_, &info)) {
    window_ = ConsoleWindow{info.srWindow.Bottom - info.srWindow.Top + 1,
                            info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Top,
                            info.srWindow.Left};
  }
  return window_;
}

void Win32ScreenPort::WriteCells(int row, int column, int width, int height,
                                 const ConsoleCell* cells) {
  // Older consoles refuse a write of more than 64 KiB of cells: a tall block goes in
  // parts of whole rows.
  const int rowsPerWrite =
      std::max(1, kMaxWriteBytes / (width * static_cast<int>(sizeof(CHAR_INFO))));
  std::vector<CHAR_INFO> buffer;
  for (int first = 0; first < height; first += rowsPerWrite) {
    int rows = std::min(rowsPerWrite, height - first);
    buffer.resize(static_cast<size_t>(width * rows));
    for (size_t i = 0; i < buffer.size(); ++i) {
      const ConsoleCell& cell = cells[static_cast<size_t>(first * width) + i];
      buffer[i].Char.UnicodeChar = cell.character;
      buffer[i].Attributes = cell.attribute;
    }
    SHORT left = static_cast<SHORT>(window_.left + column - 1);
    SHORT top = static_cast<SHORT>(window_.top + row - 1 + first);
    SMALL_RECT area{left, top, static_cast<SHORT>(left + width - 1),
                    static_cast<SHORT>(top + rows - 1)};
    WriteConsoleOutputW(output_, buffer.data(),
                        COORD{static_cast<SHORT>(width), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &area);
  }
}

bool Win32ScreenPort::ScrollUp(int top, int bottom, int width, int lines, ConsoleCell fill) {
  // The rows that stay are moved to the area's top; the area is the clip, so that the
  // rows they leave at its bottom are filled and nothing outside it changes.
  SHORT left = static_cast<SHORT>(window_.left);
  SHORT right = static_cast<SHORT>(window_.left + width - 1);
  SMALL_RECT area{left, static_cast<SHORT>(window_.top + top - 1), right,
                  static_cast<SHORT>(window_.top + bottom - 1)};
  SMALL_RECT staying{left, static_cast<SHORT>(area.Top + lines), right, area.Bottom};
  CHAR_INFO blank;
  blank.Char.UnicodeChar = fill.character;
  blank.Attributes = fill.attribute;
  return ScrollConsoleScreenBufferW(output_, &staying, &area, COORD{left, area.Top}, &blank) != 0;
}

void Win32ScreenPort::SetCursorPosition(int row, int column) {
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(window_.left + column - 1),
                                          static_cast<SHORT>(window_.top + row - 1)});
}

void Win32ScreenPort::SetCursorLook(bool visible, int size) {
  CONSOLE_CURSOR_INFO info{static_cast<DWORD>(std::clamp(size, 1, 100)), visible ? TRUE : FALSE};
  SetConsoleCursorInfo(output_, &info);
}

void Win32ScreenPort::Beep() {
  DWORD written = 0;
  WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

}  // namespace z27::windows
