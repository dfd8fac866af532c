// The program's terminal on a POSIX system: the device (PosixTerminal) and what the
// terminal database says about it (TerminfoDescription), plus the rules that turn the
// terminal's size into the screen model's size.
//
// The description uses the terminfo layer of ncurses only (setupterm, tigetstr,
// tigetflag, tparm): no curses screen and no alternate screen. Every control string is
// read once when the description is loaded, with its padding removed (the renderer
// sends whole frames in one write, and the terminals of today need no pad bytes).
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace z27::posix {

// --- The size of the screen model ---------------------------------------------------

struct ModelSize {
  int width = 80;
  int height = 25;
};

// The model's size on a terminal of `size`: W 80 with at least 80 columns, 40 with 40 to
// 79; H the number of rows, at most 255. Nothing when the terminal is smaller than
// 40 x 4: the program then writes kTooSmallMessage on standard error and ends (exit 0).
std::optional<ModelSize> ModelSizeFor(TerminalSize size);
inline constexpr std::string_view kTooSmallMessage =
    "Z27 needs a terminal of at least 40 x 4 characters";

// --- The locale -----------------------------------------------------------------------

// Takes the character type of the user's locale (setlocale(LC_CTYPE, "")) and tells
// whether its character set is UTF-8.
bool UseUserLocaleIsUtf8();

// --- The device -----------------------------------------------------------------------

class PosixTerminal : public TerminalDevice {
 public:
  // The terminal open on inputFd (keys, answers) and outputFd (the screen); both are
  // the same terminal. The fds that ownedFd names (-1: none) are closed at the end.
  // The terminal's mode as found now is the one LeaveRawMode puts back.
  PosixTerminal(int inputFd, int outputFd, int ownedFd);
  ~PosixTerminal() override;  // leaves raw mode when in it
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  int OutputFd() const { return outputFd_; }
  int InputFd() const { return inputFd_; }

  // All of it, retried across interruptions and short writes; false when the terminal
  // is gone (or refuses the bytes).
  bool Write(std::string_view bytes) override;
  // From the window size of the terminal; 80 x 25 when it does not tell.
  TerminalSize Size() override;
  bool TakeResized() override;
  // A byte kept from a cursor position query comes first. kGone at the end of input, on
  // a read error (EIO: the terminal hung up) and on a hang-up. An unbounded wait (a
  // negative timeout) also ends with kTimedOut when the terminal changes its size, so
  // that the caller can draw the screen again at once.
  int ReadByte(int timeoutMs) override;
  void EnterRawMode() override;
  void LeaveRawMode() override;
  // Sends CSI 6n and reads until the answer CSI row;column R comes or timeoutMs is over.
  // Bytes that are not the answer (keys typed meanwhile) are kept for ReadByte.
  std::optional<TerminalPosition> QueryCursorPosition(int timeoutMs) override;

 private:
  struct Mode;
  int ReadFromDevice(int timeoutMs);
  friend std::unique_ptr<PosixTerminal> OpenProgramTerminal();

  int inputFd_;
  int outputFd_;
  int ownedFd_;
  std::unique_ptr<Mode> startMode_;
  bool raw_ = false;
  bool guarded_ = false;  // the terminal guard restores this terminal
  std::deque<unsigned char> kept_;
};

// The program's terminal: the controlling terminal when standard output or standard
// input is one (standard output redirected: the terminal is opened by its device, so
// that the screen still works; standard input redirected: the answers of the terminal
// come from the device too). Nothing when neither is a terminal: the screen then lives
// in memory only. The terminal guard (terminal_guard.h) guards its start mode.
std::unique_ptr<PosixTerminal> OpenProgramTerminal();

// --- The description -------------------------------------------------------------------

class TerminfoDescription : public TerminalDescription {
 public:
  // The description of terminal type `name` (nullptr: the TERM variable) for the
  // terminal on fd, with glyphs in UTF-8 when utf8 is set, else ASCII and "?". Nothing
  // when the database does not know the terminal.
  static std::unique_ptr<TerminfoDescription> Load(const char* name, int fd, bool utf8);
  ~TerminfoDescription() override;

  std::string ClearScreen() const override { return clear_; }
  std::string CursorAddress(int row, int column) const override;
  std::string CursorHome() const override { return home_; }
  std::string CarriageReturn() const override { return cr_; }
  std::string CursorRight(int n) const override;
  std::string CursorLeft(int n) const override;
  std::string CursorDown(int n) const override;
  std::string CursorUp(int n) const override;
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
  std::string_view Glyph(uint8_t code) const override { return glyphs_[code]; }

  // The bytes that put the terminal's looks back at the end: cursor visible in its
  // start-up shape, normal attributes (for the terminal guard).
  std::string RestoreBytes() const;

 private:
  TerminfoDescription() = default;
  // A relative move: the one-step string when n is 1 and it is no longer, else the
  // parameterised one, else the one-step string n times.
  static std::string Step(const std::string& one, const std::string& many, int n);

  std::string clear_, cup_, home_, cr_, cuf1_, cuf_, cub1_, cub_, cud1_, cud_, cuu1_, cuu_;
  std::string el_, ech_, csr_, ind_, indn_, civis_, cnorm_, ss_, se_, sgr0_, bel_;
  bool am_ = false;
  bool xenl_ = false;
  std::array<std::string, 256> glyphs_;
  void* term_ = nullptr;  // the loaded TERMINAL, for the key strings
};

}  // namespace z27::posix
