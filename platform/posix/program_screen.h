// The program's screen on a POSIX system: the terminal policy in one place.
//
// OpenScreen finds the terminal (the controlling terminal when standard input or output
// is one), reads its description (an unknown TERM is driven as a vt100), and decides:
//   - a terminal that can address its cursor shows the screen model through the
//     renderer, at the model size that its window gives (platform/screen_size.h), with
//     raw mode and keypad-transmit mode set and its keys decoded;
//   - a teletype (a description without cup, TERM=dumb) shows no screen: standard input
//     and output on it count as redirected, its width decides W, and nothing is sent to
//     it but the printed lines;
//   - without a terminal the model lives in memory only, at 80 x 25;
//   - a terminal smaller than 40 x 4 is "too small": nothing has been changed on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/key_source.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/renderer.h"
#include "platform/posix/terminfo_description.h"
#include "platform/program_screen.h"

namespace z27::posix {

class PosixScreen : public ProgramScreen {
 public:
  // The terminal's fd for the command's foreground; -1 without a terminal.
  int TerminalFd() const { return terminal_ ? terminal_->InputFd() : -1; }
  std::unique_ptr<KeySource> Keys(std::function<void()> presentAgain) const override;

 private:
  friend PosixScreen OpenScreen();

  std::unique_ptr<PosixTerminal> terminal_;
  std::unique_ptr<TerminfoDescription> description_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<KeyDecoder> decoder_;
};

PosixScreen OpenScreen();

}  // namespace z27::posix
