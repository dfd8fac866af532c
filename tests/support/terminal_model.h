// A small model of a terminal, for tests of what the renderer sends: it takes the
// bytes a terminal would get and keeps the cells, the cursor and its looks as such a
// terminal would show them.
//
// It understands exactly the strings of FakeDescription (fake_description.h), CR, LF,
// BS and BEL, and glyphs of one byte (ASCII) or of UTF-8 (two bytes for a lead byte
// below E0h, else three). It wraps as the am and xenl flags it was made with say: with
// am and xenl the wrap waits in the last column until the next glyph; with am alone
// the cursor goes to the next row at once (scrolling at the bottom of the scroll
// region, counted in wrapScrolls); without am it stays in the last column. A line feed
// on the last row of the scroll region scrolls the region; elsewhere it moves down, at
// most to the last row.
//
// Bytes it does not understand (another control sequence, a sequence cut short,
// parameters out of range) are no failure of the model: Feed notes the first of them
// in error() and goes on with the next byte, so that the model also serves as the
// terminal behind a fuzz target. A test checks error() after feeding.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace z27 {

// What a cell of the modelled terminal shows: a glyph of one to three bytes, kept in
// the cell itself, so that a copy of a terminal is a copy of its bytes.
class Glyph {
 public:
  static constexpr size_t kLongest = 3;
  Glyph() = default;
  // Implicit: a glyph is its bytes. Longer bytes keep only their first kLongest, so
  // that such a cell never shows what was sent to it.
  Glyph(std::string_view bytes) { *this = bytes; }
  Glyph(const char* bytes) : Glyph(std::string_view(bytes)) {}
  Glyph& operator=(std::string_view bytes) {
    size_ = static_cast<uint8_t>(std::min(bytes.size(), kLongest));
    for (size_t i = 0; i < kLongest; ++i) bytes_[i] = i < size_ ? bytes[i] : '\0';
    return *this;
  }
  Glyph& operator=(const char* bytes) { return *this = std::string_view(bytes); }

  std::string_view view() const { return std::string_view(bytes_, size_); }
  operator std::string_view() const { return view(); }

  // Byte by byte: a glyph is compared for every cell after every frame.
  friend bool operator==(const Glyph& glyph, std::string_view bytes) {
    if (glyph.size_ != bytes.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (glyph.bytes_[i] != bytes[i]) return false;
    }
    return true;
  }
  friend bool operator==(const Glyph& glyph, const char* bytes) {
    return glyph == std::string_view(bytes);
  }
  // The unused bytes are always 0: two glyphs are the same when all their bytes are.
  friend bool operator==(const Glyph& a, const Glyph& b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const Glyph& glyph) {
    return out << glyph.view();
  }

 private:
  char bytes_[kLongest] = {};
  uint8_t size_ = 0;
};
static_assert(sizeof(Glyph) == sizeof(uint32_t));

class TerminalModel {
 public:
  // Every cell starts as "~", a glyph the renderer never sends, so that a test sees
  // what was never written.
  TerminalModel(int height, int width, bool autoMargin, bool newlineGlitch);

  // Takes the bytes, in order, as the terminal would.
  void Feed(std::string_view bytes);

  // The glyph shown in a cell. REQUIRES: 1 <= r <= rows, 1 <= c <= columns.
  // Inline: the checks look at every cell after every frame.
  Glyph& At(int r, int c) {
    assert(r >= 1 && r <= rows && c >= 1 && c <= columns);
    return cells_[static_cast<size_t>((r - 1) * columns + c - 1)];
  }
  const Glyph& At(int r, int c) const { return const_cast<TerminalModel*>(this)->At(r, c); }

  // The first thing Feed did not understand, described; empty when there was none.
  const std::string& error() const { return error_; }

  // What it was made with. Not const, so that a model can be assigned another of the
  // same size: a fuzz target puts its terminals back for each input that way, without
  // allocating their cells again.
  int rows, columns;
  bool am, xenl;
  int row = 1, column = 1;  // the cursor
  bool wrapPending = false;
  int top = 1, bottom;  // the scroll region
  bool visible = true;  // whether the cursor is shown
  int shape = 0;        // the last Ss parameter: 4 underline, 2 block, 0 start-up
  int bells = 0;
  int wrapScrolls = 0;  // scrolls caused by a glyph in the bottom-right cell

 private:
  void ScrollUp(int n);
  void LineFeed();
  void Put(std::string_view glyph);
  void Control(std::string_view params, char final, bool question, bool space);
  // Reads a control sequence from bytes[i] (just after ESC); returns where it ends.
  size_t Escape(std::string_view bytes, size_t i);
  void Fail(const std::string& what);

  std::vector<Glyph> cells_;
  std::string error_;
};

}  // namespace z27
