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

#include "platform/key_source.h"
#include "platform/screen.h"
#include "platform/screen_size.h"
#include "platform/terminal.h"
#include "platform/windows/console_device.h"
#include "platform/windows/console_display.h"

namespace z27::windows {

class ProgramScreen {
 public:
  // The model's size; nothing when the window is too small to hold it.
  std::optional<ModelSize> Size() const { return size_; }
  // Whether standard input, output and error are the console.
  bool InputIsConsole() const { return inputIsConsole_; }
  bool OutputIsConsole() const { return outputIsConsole_; }
  bool ErrorIsConsole() const { return errorIsConsole_; }
  // Where the screen is shown; nullptr: in memory only.
  Display* Shown() const { return display_.get(); }
  // The console's modes around a command and at the end; nullptr without one.
  TerminalModes* Modes() const { return console_.get(); }
  // The keyboard, when standard input is the console (a window too small included);
  // nullptr otherwise. A wait for a key that a resize interrupts calls `presentAgain`
  // to draw the screen again.
  std::unique_ptr<KeySource> Keys(std::function<void()> presentAgain) const;

 private:
  friend ProgramScreen OpenScreen();

  std::optional<ModelSize> size_ = ModelSize{};
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  bool errorIsConsole_ = false;
  std::unique_ptr<ConsoleDevice> console_;
  std::unique_ptr<Win32ScreenPort> port_;
  std::unique_ptr<ConsoleDisplay> display_;
};

ProgramScreen OpenScreen();

}  // namespace z27::windows
