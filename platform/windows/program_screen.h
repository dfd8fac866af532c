// The program's screen on Windows: the console policy in one place.
//
// OpenScreen finds the console (when the program has one) and decides: the console
// window shows the screen model through the console display, at the model size that
// the window gives (platform/screen_size.h), with the console's raw input mode set and
// its keys read, Ctrl-C and Ctrl-Break among them; without a console the model lives in
// memory only, at 80 x 25; a window smaller than 40 x 4 is "too small", and nothing has
// been changed on it, but its keys can be read (for a wait at the end).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/program_screen.h"
#include "platform/windows/console_device.h"
#include "platform/windows/console_display.h"

namespace z27::windows {

class WindowsScreen : public ProgramScreen {
 public:
  // The keyboard, when standard input is the console (a window too small included).
  std::unique_ptr<KeySource> Keys(std::function<void()> presentAgain) const override;

 private:
  friend WindowsScreen OpenScreen();

  std::unique_ptr<ConsoleDevice> console_;
  std::unique_ptr<Win32ScreenPort> port_;
  std::unique_ptr<ConsoleDisplay> consoleDisplay_;
};

WindowsScreen OpenScreen();

}  // namespace z27::windows
