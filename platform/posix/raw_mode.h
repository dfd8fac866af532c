// Raw mode of a terminal on a POSIX system: the terminal's line discipline switched
// off for the program's own keys and screen, and the mode found at start put back.
//
// Raw mode here means: no echo, no line editing, no signal keys (Ctrl-C is a key of the
// answer input), no flow control keys, no CR/LF translation in either direction (the
// renderer's line feed only moves down), eight-bit characters, one byte per read.
//
// Not for: the restore on a signal or a crash; the terminal guard (terminal_guard.h)
// keeps its own copy of the start mode for that.
#pragma once

#include <termios.h>

namespace z27::posix {

class RawMode {
 public:
  // The terminal open on fd; its mode as found now is the start mode. When fd is no
  // terminal, Enter and Leave do nothing.
  explicit RawMode(int fd);

  // Whether fd is a terminal whose start mode could be read.
  bool Known() const { return known_; }
  // Whether the start mode turns a typed CR into LF (ICRNL), as cooked input does.
  bool StartModeTurnsCrIntoLf() const { return known_ && (start_.c_iflag & ICRNL) != 0; }
  // The start mode, as read when made; nullptr when it could not be read.
  const termios* StartMode() const { return known_ ? &start_ : nullptr; }
  // Raw mode, made from the start mode; retried across interruptions.
  void Enter();
  // The raw mode that Enter sets.
  const termios& Raw() const { return raw_; }
  // The start mode back; retried across interruptions.
  void Leave();

 private:
  void Set(const termios& mode);

  int fd_;
  termios start_{};
  termios raw_{};
  bool known_ = false;
};

}  // namespace z27::posix
