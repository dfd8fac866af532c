/*
 * Builds the parameterised control strings and the glyph table of an xterm-like terminal. Moves,
 * erasing and scrolling format their numbers through Csi. Most switches are read at each call, but
 * utf8 only by SetGlyphs, so the table keeps its old glyphs until that runs again.
 */
#include "tests/support/fake_description.h"

#include <charconv>
#include <initializer_list>

namespace z27 {
namespace {

// "ESC [", the numbers separated by ";", and `final`, built in one buffer: the renderer
// weighs and sends many of these in each frame of its tests and of its fuzz target.
std::string Csi(std::initializer_list<int> numbers, char final) {
  // Room for two numbers: ESC [, two ints of up to 11 characters, one ";" and the final byte make
  // 26. A third number could overrun it.
  char text[32] = "\x1b[";
  char* end = text + 2;
  for (int n : numbers) {
    if (end != text + 2) *end++ = ';';
    end = std::to_chars(end, text + sizeof text, n).ptr;
  }
  *end++ = final;
  return std::string(text, end);
}

}  // namespace

void FakeDescription::SetGlyphs() {
  glyphs_.assign(256, "");
  for (size_t code = 0; code < 256; ++code) {
    if (code == 0 || code == ' ') {
      glyphs_[code] = std::string(1, ' ');
    } else if (code > ' ' && code < 0x7F) {
      glyphs_[code] = std::string(1, static_cast<char>(code));
    } else if (!utf8) {
      glyphs_[code] = std::string(1, '?');
    } else {
      // U+2500 + code: three bytes of UTF-8.
      char32_t c = static_cast<char32_t>(0x2500 + code);
      // Code C4h becomes U+25C4, sent as E2 97 84.
      glyphs_[code] = {static_cast<char>(0xE0 | (c >> 12)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
}

std::string FakeDescription::CursorAddress(int row, int column) const {
  return Csi({row, column}, 'H');
}

std::string FakeDescription::CursorRight(int n) const { return n == 1 ? "\x1b[C" : Csi({n}, 'C'); }
std::string FakeDescription::CursorLeft(int n) const { return n == 1 ? "\b" : Csi({n}, 'D'); }
// A line feed scrolls on the last row of the scroll region, where ESC[nB just stops, so the two
// forms differ there.
std::string FakeDescription::CursorDown(int n) const { return n == 1 ? "\n" : Csi({n}, 'B'); }
std::string FakeDescription::CursorUp(int n) const { return n == 1 ? "\x1b[A" : Csi({n}, 'A'); }

std::string FakeDescription::EraseCharacters(int n) const { return hasEch ? Csi({n}, 'X') : ""; }

std::string FakeDescription::ScrollRegion(int top, int bottom) const {
  return Csi({top, bottom}, 'r');
}

std::string FakeDescription::ScrollForward(int n) const { return Csi({n}, 'S'); }

std::string FakeDescription::CursorShapeString(CursorShape shape) const {
  if (!hasShapes) return "";
  switch (shape) {
    case CursorShape::Underline:
      return "\x1b[4 q";
    case CursorShape::Block:
      return "\x1b[2 q";
    case CursorShape::StartUp:
      return "\x1b[0 q";
  }
  // Reached only by a value that none of the cases names.
  return "";
}

}  // namespace z27
