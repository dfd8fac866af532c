/*
 * Plays the bytes sent to a terminal onto a grid of cells and a cursor, both counted from 1. Feed
 * handles the control characters itself, gives glyphs to Put and hands sequences to Escape, which
 * cuts them into parts for Control to carry out. Put and Control change the same cursor, scroll
 * region and wrapPending, so the order of the bytes decides where a glyph lands.
 */
#include "tests/support/terminal_model.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace z27 {
namespace {

// Parameters beyond this are taken as this: no terminal of a test is so large.
constexpr int kLargestParameter = 9999;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The numbers of "n;m;...", -1 for an empty one; no sequence of a test has more than
// kMostParameters (a longer one is reported).
constexpr size_t kMostParameters = 4;
struct Numbers {
  std::array<int, kMostParameters> values{};
  size_t count = 0;
  bool tooMany = false;
};

// Starting at -1 tells an empty parameter from a 0: "5;;12" gives 5, -1, 12, and an empty text
// gives a count of 0.
Numbers Parameters(std::string_view text) {
  Numbers numbers;
  if (text.empty()) return numbers;
  int value = -1;
  auto keep = [&numbers](int number) {
    if (numbers.count == kMostParameters) {
      numbers.tooMany = true;
    } else {
      numbers.values[numbers.count++] = number;
    }
  };
  for (char c : text) {
    if (c == ';') {
      keep(value);
      value = -1;
    } else {
      // Capping at every digit also keeps a long run of digits from overflowing int.
      value = std::min(kLargestParameter, std::max(value, 0) * 10 + (c - '0'));
    }
  }
  keep(value);
  return numbers;
}

}  // namespace

TerminalModel::TerminalModel(int height, int width, bool autoMargin, bool newlineGlitch)
    : rows(height),
      columns(width),
      am(autoMargin),
      xenl(newlineGlitch),
      bottom(height),
      cells_(static_cast<size_t>(height * width), "~") {
  assert(height >= 1 && width >= 1);
}

void TerminalModel::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

// Rows are copied from the top down, so each is read before it is overwritten. The cursor stays
// where it is.
void TerminalModel::ScrollUp(int n) {
  for (int i = 0; i < n; ++i) {
    for (int r = top; r < bottom; ++r) {
      for (int c = 1; c <= columns; ++c) At(r, c) = At(r + 1, c);
    }
    for (int c = 1; c <= columns; ++c) At(bottom, c) = " ";
  }
}

void TerminalModel::LineFeed() {
  // A cursor below the region on the last row of the screen meets neither condition and stays
  // there.
  if (row == bottom) {
    ScrollUp(1);
  } else if (row < rows) {
    ++row;
  }
}

void TerminalModel::Put(std::string_view glyph) {
  // The waiting wrap comes first: with 80 columns, the 80th glyph leaves the cursor in column 80
  // and the 81st lands in column 1 of the next row.
  if (wrapPending) {
    column = 1;
    LineFeed();
    wrapPending = false;
  }
  At(row, column) = glyph;
  if (column < columns) {
    ++column;
  } else if (am && xenl) {
    wrapPending = true;
  } else if (am) {
    // Counted before LineFeed, because afterwards a cursor that merely moved down onto the bottom
    // row would look the same.
    if (row == bottom) ++wrapScrolls;
    column = 1;
    LineFeed();
  }
}

void TerminalModel::Control(std::string_view params, char final, bool question, bool space) {
  Numbers p = Parameters(params);
  if (p.tooMany) return Fail("a control sequence with more than four parameters");
  // A missing or empty parameter takes the fallback, but an explicit 0 stays 0.
  auto arg = [&](size_t i, int fallback) {
    return i < p.count && p.values[i] >= 0 ? p.values[i] : fallback;
  };
  wrapPending = false;
  if (question) {
    // Other private modes are accepted without effect, as the ?12l that CursorVisible sends ahead
    // of ?25h needs.
    if (arg(0, 0) == 25) visible = final == 'h';
    return;
  }
  if (space) {
    if (final != 'q') return Fail(std::string("unknown sequence ending in space ") + final);
    shape = arg(0, 0);
    return;
  }
  switch (final) {
    case 'H':
      row = std::clamp(arg(0, 1), 1, rows);
      column = std::clamp(arg(1, 1), 1, columns);
      break;
    case 'J':
      if (arg(0, 0) != 2) return Fail("a clear of part of the screen");
      for (auto& cell : cells_) cell = " ";
      break;
    case 'K':
      for (int c = column; c <= columns; ++c) At(row, c) = " ";
      break;
    case 'X':
      // From column 78 of 80, a count of 5 blanks columns 78 to 80; the cursor does not move.
      for (int c = column; c <= std::min(columns, column + arg(0, 1) - 1); ++c) At(row, c) = " ";
      break;
    case 'C':
      column = std::min(columns, column + arg(0, 1));
      break;
    case 'D':
      column = std::max(1, column - arg(0, 1));
      break;
    case 'A':
      row = std::max(1, row - arg(0, 1));
      break;
    case 'B':
      row = std::min(rows, row + arg(0, 1));
      break;
    case 'r': {
      int newTop = arg(0, 1), newBottom = arg(1, rows);
      // Checked before anything is set, so a refused region leaves the old one and the cursor as
      // they were.
      if (newTop < 1 || newBottom > rows || newTop > newBottom) {
        return Fail("a scroll region outside the terminal");
      }
      top = newTop;
      bottom = newBottom;
      row = column = 1;
      break;
    }
    case 'S':
      ScrollUp(arg(0, 1));
      break;
    case 'm':
      break;
    default:
      Fail(std::string("unknown sequence ending in ") + final);
  }
}

size_t TerminalModel::Escape(std::string_view bytes, size_t i) {
  if (i < bytes.size() && bytes[i] == '(') {
    if (i + 1 >= bytes.size()) Fail("a character set selection cut short");
    return std::min(bytes.size(), i + 2);  // character set selection of sgr0
  }
  if (i >= bytes.size() || bytes[i] != '[') {
    Fail("an escape that is no control sequence");
    // The byte after ESC is not consumed, so Feed reads it next as ordinary input.
    return i;
  }
  ++i;
  bool question = i < bytes.size() && bytes[i] == '?';
  if (question) ++i;
  size_t start = i;
  while (i < bytes.size() && (bytes[i] == ';' || Digit(bytes[i]))) ++i;
  std::string_view params = bytes.substr(start, i - start);
  bool space = i < bytes.size() && bytes[i] == ' ';
  if (space) ++i;
  if (i >= bytes.size()) {
    Fail("a control sequence cut short");
    return i;
  }
  Control(params, bytes[i], question, space);
  return i + 1;
}

void TerminalModel::Feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      i = Escape(bytes, i + 1);
    } else if (b == '\r') {
      column = 1;
      wrapPending = false;
      ++i;
    } else if (b == '\n') {
      LineFeed();
      wrapPending = false;
      ++i;
    } else if (b == '\b') {
      column = std::max(1, column - 1);
      wrapPending = false;
      ++i;
    } else if (b == '\a') {
      ++bells;
      ++i;
    } else {
      size_t length = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
      // A glyph cut short by the end of the bytes is put with what is there.
      length = std::min(length, bytes.size() - i);
      Put(bytes.substr(i, length));
      i += length;
    }
  }
}

}  // namespace z27
