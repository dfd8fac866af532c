// The terminal that shows the screen, as the console's renderer and the command launch
// see it. Nothing above platform/ talks to a terminal in any other way.
//
// TerminalDevice is the byte device: bytes out, bytes in, its size. TerminalDescription
// is what the terminal database says about it: the control strings the renderer builds
// its output from. Both serve the renderer (platform/posix/renderer.h) and the
// platform's own key reader; a console that draws through an API of its own instead of
// bytes implements the Display (platform/screen.h) itself and needs neither.
// TerminalModes is what the housekeeping around a command and at the end needs of any
// terminal or console: its modes, where its cursor stands, and how many processes share
// it. Each platform implements it in its own folder; tests use doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace z27 {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

struct TerminalPosition {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
};

class TerminalDevice {
 public:
  virtual ~TerminalDevice() = default;

  // Sends the bytes, in one write system call where the system takes them at once.
  // False when the terminal is gone.
  virtual bool Write(std::string_view bytes) = 0;

  // The terminal's size now.
  virtual TerminalSize Size() = 0;

  // True once after the terminal changed its size; the caller then draws everything.
  virtual bool TakeResized() = 0;

  // True once after the program went on after a stop (job control): what the terminal
  // shows, its cursor and attributes included, is not known any more, and the caller
  // draws everything.
  virtual bool TakeResumed() = 0;

  // Reads one byte, waiting at most timeoutMs milliseconds (negative: no limit).
  // Returns the byte, kTimedOut, or kGone when the terminal has gone away.
  static constexpr int kTimedOut = -1;
  static constexpr int kGone = -2;
  virtual int ReadByte(int timeoutMs) = 0;
};

// The modes of the terminal or console, switched around a command and at the end, the
// question where its cursor stands after a command, and the count of the processes
// that share it, which tells the end whether the console goes away with the program.
class TerminalModes {
 public:
  virtual ~TerminalModes() = default;

  // Raw mode: the keys come to the program as they are typed, with no echo, no line
  // editing, no signal keys (Ctrl-C is a key), no flow control, no CR/LF translation in
  // either direction. LeaveRawMode puts back the mode found at start.
  virtual void EnterRawMode() = 0;
  virtual void LeaveRawMode() = 0;

  // Where the terminal's cursor stands (a terminal is asked with CSI 6n), waiting at
  // most timeoutMs for the answer; nothing when it gives none.
  virtual std::optional<TerminalPosition> QueryCursorPosition(int timeoutMs) = 0;

  // How many processes are attached to the console now, this program included. 1: the
  // program is alone on it, as in the console window that its own start opened (from
  // Explorer), which the system closes the moment the program ends, with all it shows.
  // 0: there is no console, or it keeps no such count; a POSIX terminal keeps none, and
  // it stays when the program ends.
  virtual int ConsoleProcessCount() = 0;
};

// How the terminal's cursor should look.
enum class CursorShape {
  StartUp,    // the shape the terminal had when the program started
  Underline,  // overwrite mode of the answer line
  Block,      // insert mode of the answer line
};

// Control strings from the terminal database. Every string is empty when the terminal
// has no such capability. Rows and columns are 1-based.
class TerminalDescription {
 public:
  virtual ~TerminalDescription() = default;

  virtual std::string ClearScreen() const = 0;                       // clear (cursor home)
  virtual std::string CursorAddress(int row, int column) const = 0;  // cup
  // CursorAddress(row, column).size(), for weighing a move without building it.
  virtual size_t CursorAddressLength(int row, int column) const {
    return CursorAddress(row, column).size();
  }
  virtual std::string CursorHome() const = 0;        // home
  virtual std::string CarriageReturn() const = 0;    // cr
  virtual std::string CursorRight(int n) const = 0;  // cuf, or cuf1 when n is 1
  virtual std::string CursorLeft(int n) const = 0;   // cub, or cub1 when n is 1
  virtual std::string CursorDown(int n) const = 0;   // cud, or cud1 when n is 1
  virtual std::string CursorUp(int n) const = 0;     // cuu, or cuu1 when n is 1
  // CursorRight(n).size() and its kin, for weighing a move without building it.
  virtual size_t CursorRightLength(int n) const { return CursorRight(n).size(); }
  virtual size_t CursorLeftLength(int n) const { return CursorLeft(n).size(); }
  virtual size_t CursorDownLength(int n) const { return CursorDown(n).size(); }
  virtual size_t CursorUpLength(int n) const { return CursorUp(n).size(); }
  virtual std::string ClearToEndOfLine() const = 0;                    // el
  virtual std::string EraseCharacters(int n) const = 0;                // ech
  virtual std::string ScrollRegion(int top, int bottom) const = 0;     // csr
  virtual std::string ScrollForward() const = 0;                       // ind
  virtual std::string ScrollForward(int n) const = 0;                  // indn
  virtual std::string CursorInvisible() const = 0;                     // civis
  virtual std::string CursorVisible() const = 0;                       // cnorm
  virtual std::string CursorShapeString(CursorShape shape) const = 0;  // Ss / Se
  virtual std::string NormalAttributes() const = 0;                    // sgr0
  virtual std::string Bell() const = 0;                                // bel
  virtual bool AutoRightMargin() const = 0;                            // am
  virtual bool EatNewlineGlitch() const = 0;                           // xenl
  // The byte sequence a key sends, by its terminfo name ("kcuu1", "kf1", ...).
  virtual std::string KeyString(std::string_view name) const = 0;
  // The bytes that show PC code `code` on this terminal: its glyph in UTF-8 in a UTF-8
  // locale; otherwise printable ASCII as is and "?" for every other code. Codes 0 and
  // 32 are blanks. At most three bytes (a character of the Basic Multilingual Plane).
  // The bytes stay valid as long as the description.
  virtual std::string_view Glyph(uint8_t code) const = 0;
};

}  // namespace z27
