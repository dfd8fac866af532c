// A terminal description for tests: the control strings of an xterm-like terminal,
// written out here, with switches that take capabilities away. TerminalModel
// (terminal_model.h) understands every string it gives.
//
// The strings: clear "ESC[H ESC[2J", cup "ESC[row;columnH", home "ESC[H", cr, cuf1
// "ESC[C", cub1 BS, cud1 LF, cuu1 "ESC[A", the parameterised moves "ESC[nC/D/B/A", el
// "ESC[K", ech "ESC[nX", csr "ESC[top;bottomr", ind LF, indn "ESC[nS", civis
// "ESC[?25l", cnorm "ESC[?12l ESC[?25h", Ss "ESC[n q" (4 underline, 2 block, 0 the
// start-up shape), sgr0 "ESC(B ESC[m", bel BEL. No key strings.
// Glyphs: codes 0 and 32 a blank, printable ASCII as it is, every other code U+2500
// plus the code in UTF-8 (three bytes), or "?" when utf8 is off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace z27 {

class FakeDescription : public TerminalDescription {
 public:
  FakeDescription() { SetGlyphs(); }

  // What the terminal can do. After a change of utf8, call SetGlyphs.
  bool am = true;         // automatic right margin
  bool xenl = true;       // the newline glitch: the wrap waits for the next glyph
  bool hasEl = true;      // el; else ClearToEndOfLine is empty
  bool hasEch = true;     // ech; else EraseCharacters is empty
  bool hasShapes = true;  // Ss; else CursorShapeString is empty
  bool utf8 = true;       // glyphs in UTF-8; else "?" beyond ASCII
  void SetGlyphs();

  std::string ClearScreen() const override { return "\x1b[H\x1b[2J"; }
  std::string CursorAddress(int row, int column) const override;
  std::string CursorHome() const override { return "\x1b[H"; }
  std::string CarriageReturn() const override { return "\r"; }
  std::string CursorRight(int n) const override;
  std::string CursorLeft(int n) const override;
  std::string CursorDown(int n) const override;
  std::string CursorUp(int n) const override;
  std::string ClearToEndOfLine() const override { return hasEl ? "\x1b[K" : ""; }
  std::string EraseCharacters(int n) const override;
  std::string ScrollRegion(int top, int bottom) const override;
  std::string ScrollForward() const override { return "\n"; }
  std::string ScrollForward(int n) const override;
  std::string CursorInvisible() const override { return "\x1b[?25l"; }
  std::string CursorVisible() const override { return "\x1b[?12l\x1b[?25h"; }
  std::string CursorShapeString(CursorShape shape) const override;
  std::string NormalAttributes() const override { return "\x1b(B\x1b[m"; }
  std::string Bell() const override { return "\a"; }
  bool AutoRightMargin() const override { return am; }
  bool EatNewlineGlitch() const override { return xenl; }
  std::string KeyString(std::string_view) const override { return ""; }
  std::string_view Glyph(uint8_t code) const override { return glyphs_[code]; }

 private:
  std::vector<std::string> glyphs_;
};

}  // namespace z27
