// What the terminal database says about the program's terminal on a POSIX system: the
// control strings the renderer builds its output from, the key strings the key decoder
// reads, and the glyph of every PC code.
//
// The description uses the terminfo layer of ncurses only (setupterm, tigetstr,
// tigetflag, tparm): no curses screen and no alternate screen. Every control string is
// read once when the description is loaded, with its padding removed (the renderer
// sends whole frames in one write, and the terminals of today need no pad bytes).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/terminfo_parameters.h"
#include "platform/posix/user_locale.h"
#include "platform/terminal.h"

namespace z27::posix {

class TerminfoDescription : public TerminalDescription {
 public:
  // The description of terminal type `name` (nullptr: the TERM variable) for the
  // terminal on fd, with glyphs in UTF-8 when utf8 is set, else ASCII, the bytes of
  // `bytes` (the terminal's character set of one byte per character) that show a
  // glyph, and "?". Nothing when the database does not know the terminal (or knows
  // only a generic type). A hardcopy terminal is described as it is: without cursor
  // addressing.
  static std::unique_ptr<TerminfoDescription> Load(
      const char* name, int fd, bool utf8,
      const std::optional<ByteCharacters>& bytes = std::nullopt);
  ~TerminfoDescription() override;

  std::string ClearScreen() const override { return clear_; }
  std::string CursorAddress(int row, int column) const override;
  size_t CursorAddressLength(int row, int column) const override;
  std::string CursorHome() const override { return home_; }
  std::string CarriageReturn() const override { return cr_; }
  std::string CursorRight(int n) const override;
  std::string CursorLeft(int n) const override;
  std::string CursorDown(int n) const override;
  std::string CursorUp(int n) const override;
  size_t CursorRightLength(int n) const override;
  size_t CursorLeftLength(int n) const override;
  size_t CursorDownLength(int n) const override;
  size_t CursorUpLength(int n) const override;
  std::string ClearToEndOfLine() const override { return el_; }
  std::string EraseCharacters(int n) const override;
  std::string ScrollRegion(int top, int bottom) const override;
  std::string ScrollForward() const override { return ind_; }
  std::string ScrollForward(int n) const override;
  std::string CursorInvisible() const override { return civis_; }
  std::string CursorVisible() const override { return cnorm_; }
  std::string CursorShapeString(CursorShape shape) const override;
  std::string NormalAttributes() const override { return sgr0_; }
  std::string Bell() const override { return bel_; }
  bool AutoRightMargin() const override { return am_; }
  bool EatNewlineGlitch() const override { return xenl_; }
  std::string KeyString(std::string_view name) const override;
  std::string_view Glyph(uint8_t code) const override {
    return std::string_view(glyphBytes_)
        .substr(glyphStart_[code], glyphStart_[code + 1u] - glyphStart_[code]);
  }

  // Whether the terminal can address its cursor (cup): without, it is a teletype, on
  // which no screen can be drawn.
  bool AddressesCursor() const { return !cup_.empty(); }
  // Keypad-transmit mode on and off (smkx, rmkx); empty where the terminal has none.
  const std::string& KeypadTransmit() const { return smkx_; }
  const std::string& KeypadLocal() const { return rmkx_; }

  // The size the description gives (lines#, cols#); 0 where it gives none.
  int Lines() const { return lines_; }
  int Columns() const { return columns_; }

  // The bytes that put the terminal's looks back at the end: cursor visible in its
  // start-up shape, normal attributes, keypad-transmit mode off (for the terminal
  // guard).
  std::string RestoreBytes() const;

 private:
  TerminfoDescription() = default;
  // A relative move: the one-step string when n is 1 and it is no longer, else the
  // parameterised one, else the one-step string n times.
  static std::string Step(const std::string& one, const std::string& many,
                          const std::optional<PlainForm>& manyForm, int n);
  // Step(...).size(): inline for more than one step by a plain capability, the moves
  // the renderer weighs most.
  static size_t StepLength(const std::string& one, const std::string& many,
                           const std::optional<PlainForm>& manyForm, int n) {
    if (manyForm && n > 1) {
      size_t length = manyForm->Length(n, 0);
      return length > 0 ? length : one.size() * static_cast<size_t>(n);
    }
    return OtherStepLength(one, many, manyForm, n);
  }
  static size_t OtherStepLength(const std::string& one, const std::string& many,
                                const std::optional<PlainForm>& manyForm, int n);
  // A capability with its parameters put in, and the length of that, by its plain form
  // where it has one.
  static std::string Expanded(const std::string& capability, const std::optional<PlainForm>& form,
                              long first, long second);
  static size_t Measured(const std::string& capability, const std::optional<PlainForm>& form,
                         long first, long second);

  std::string clear_, cup_, home_, cr_, cuf1_, cuf_, cub1_, cub_, cud1_, cud_, cuu1_, cuu_;
  std::string el_, ech_, csr_, ind_, indn_, civis_, cnorm_, ss_, se_, sgr0_, bel_;
  std::string smkx_, rmkx_;
  std::optional<PlainForm> cupForm_, cufForm_, cubForm_, cudForm_, cuuForm_;
  bool am_ = false;
  bool xenl_ = false;
  int lines_ = 0;
  int columns_ = 0;
  // The glyphs of all codes one after the other, code c's from glyphStart_[c].
  std::string glyphBytes_;
  std::array<uint16_t, 257> glyphStart_{};
  void* term_ = nullptr;  // the loaded TERMINAL, for the key strings
};

}  // namespace z27::posix
