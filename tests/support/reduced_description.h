// A terminal description with capabilities taken away: it answers as the description
// it wraps, except that the strings taken away are empty and the flags taken away are
// off. For the renderer's tests and fuzz targets, which must bring every terminal to
// show the model exactly, whatever it lacks.
//
// TerminalReductions() names the usual ones: terminals without cursor-left (cub, cub1),
// cursor-right (cuf, cuf1), cursor-down (cud, cud1), cursor-up, scroll region (csr),
// erasing (el and ech), with am but without xenl, and with cursor addressing (cup) as
// the only move. The description interface has no hpa, vpa or ed: the renderer never
// sends them, so no terminal lacks them as far as it is concerned.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace z27 {

enum class Capability {
  CursorLeft,        // cub, cub1
  CursorRight,       // cuf, cuf1
  CursorDown,        // cud, cud1
  CursorUp,          // cuu, cuu1
  CursorHome,        // home
  CarriageReturn,    // cr
  ClearToEndOfLine,  // el
  EraseCharacters,   // ech
  ScrollRegion,      // csr
  ScrollForward,     // ind, indn
  EatNewlineGlitch,  // xenl
  AutoRightMargin,   // am
};

class ReducedDescription : public TerminalDescription {
 public:
  // `full` must outlive the reduced description.
  ReducedDescription(const TerminalDescription& full, std::vector<Capability> without);

  std::string ClearScreen() const override { return full_.ClearScreen(); }
  std::string CursorAddress(int row, int column) const override {
    return full_.CursorAddress(row, column);
  }
  std::string CursorHome() const override;
  std::string CarriageReturn() const override;
  std::string CursorRight(int n) const override;
  std::string CursorLeft(int n) const override;
  std::string CursorDown(int n) const override;
  std::string CursorUp(int n) const override;
  std::string ClearToEndOfLine() const override;
  std::string EraseCharacters(int n) const override;
  std::string ScrollRegion(int top, int bottom) const override;
  std::string ScrollForward() const override;
  std::string ScrollForward(int n) const override;
  std::string CursorInvisible() const override { return full_.CursorInvisible(); }
  std::string CursorVisible() const override { return full_.CursorVisible(); }
  std::string CursorShapeString(CursorShape shape) const override {
    return full_.CursorShapeString(shape);
  }
  std::string NormalAttributes() const override { return full_.NormalAttributes(); }
  std::string Bell() const override { return full_.Bell(); }
  bool AutoRightMargin() const override;
  bool EatNewlineGlitch() const override;
  std::string KeyString(std::string_view name) const override { return full_.KeyString(name); }
  std::string_view Glyph(uint8_t code) const override { return full_.Glyph(code); }

 private:
  bool Lacks(Capability capability) const;

  const TerminalDescription& full_;
  std::vector<Capability> without_;
};

struct Reduction {
  const char* name;  // "no cub/cub1", ...
  std::vector<Capability> without;
};

// The reductions every renderer test goes through.
const std::vector<Reduction>& TerminalReductions();

}  // namespace z27
