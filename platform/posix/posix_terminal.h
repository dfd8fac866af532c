// The program's terminal device on a POSIX system: bytes out to the screen, bytes in
// from the keyboard, its window size, its raw mode and the question where its cursor
// stands.
//
// Not here: what the terminal database says about the terminal
// (terminfo_description.h), the restore on a signal (terminal_guard.h), the size of the
// screen model (platform/screen_size.h).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/raw_mode.h"
#include "platform/terminal.h"

namespace z27::posix {

class PosixTerminal : public TerminalDevice, public TerminalModes {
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
  // From the window size of the terminal; where it tells none, the untold size.
  TerminalSize Size() override;
  // The size of the terminal when its window size is zero (80 x 25 until set).
  void SetUntoldSize(const TerminalSize& size) { untoldSize_ = size; }
  bool TakeResized() override;
  // After a stop in raw mode: the terminal guard has set raw mode again.
  bool TakeResumed() override;
  // A byte kept from a cursor position query comes first. kGone at the end of input, on
  // a read error (EIO: the terminal hung up) and on a hang-up. An unbounded wait (a
  // negative timeout) also ends with kTimedOut when the terminal changes its size, so
  // that the caller can draw the screen again at once.
  int ReadByte(int timeoutMs) override;
  // Raw mode, then `keypadTransmit` (smkx), sent in one write with the next bytes
  // written (the first frame); the bytes already waiting then are kept for
  // ReadByte, and they went through the start mode's input processing: when that turns
  // CR into LF, an LF among them is taken back for the CR (the Enter key) it was.
  void EnterRawMode() override;
  // `keypadLocal` (rmkx) while the terminal is in raw mode and smkx went out, then the
  // start mode.
  void LeaveRawMode() override;
  // The strings that switch keypad-transmit mode on and off (smkx, rmkx; empty: none).
  // Some terminals send the key strings of their description only in that mode. The
  // terminal guard sends smkx again when the program goes on after a stop.
  void SetKeypadStrings(std::string keypadTransmit, std::string keypadLocal);
  // Sends CSI 6n and reads until the answer CSI row;column R comes or timeoutMs is over.
  // Bytes that are not the answer (keys typed meanwhile) are kept for ReadByte.
  std::optional<TerminalPosition> QueryCursorPosition(int timeoutMs) override;
  // 0: a terminal keeps no count of the processes on it, and it is never a window of
  // the program's own: it stays, with what it shows, when the program ends.
  int ConsoleProcessCount() override { return 0; }

 private:
  int ReadFromDevice(int timeoutMs);
  bool WriteAll(std::string_view bytes);
  void KeepTypedAhead();
  friend std::unique_ptr<PosixTerminal> OpenProgramTerminal(bool inputIsTerminal,
                                                            bool outputIsTerminal);

  int inputFd_;
  int outputFd_;
  int ownedFd_;
  RawMode rawMode_;
  bool raw_ = false;
  bool guarded_ = false;  // the terminal guard restores this terminal
  std::deque<unsigned char> kept_;
  TerminalSize untoldSize_;
  std::string keypadTransmit_, keypadLocal_;
  bool keypadPending_ = false;  // smkx to go out with the next write
};

// The program's terminal: the controlling terminal when standard output or standard
// input is one (standard output redirected: the terminal is opened by its device, so
// that the screen still works; standard input redirected: the answers of the terminal
// come from the device too). Nothing when neither is a terminal: the screen then lives
// in memory only. The terminal guard (terminal_guard.h) guards its start mode. The
// caller tells whether standard input and standard output are terminals.
std::unique_ptr<PosixTerminal> OpenProgramTerminal(bool inputIsTerminal, bool outputIsTerminal);

}  // namespace z27::posix
