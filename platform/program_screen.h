// The screen that a platform opens for the program, as the program takes it: the
// model's size, where the model is shown, which standard handles are the console, the
// terminal's modes and a maker of its keyboard. Each platform's OpenScreen returns its
// own kind, which owns the terminal or console behind these parts.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/key_source.h"
#include "platform/screen.h"
#include "platform/screen_size.h"
#include "platform/terminal.h"

namespace z27 {

// Which standard handles are the console, written once before the program's first step.
struct StartUpRecord {
  bool inputIsConsole = false;   // standard input is the terminal
  bool outputIsConsole = false;  // standard output is the terminal
  bool errorIsConsole = false;   // standard error is the terminal
};

class ProgramScreen {
 public:
  virtual ~ProgramScreen() = default;

  // The model's size; nothing when the screen is too small to hold it.
  std::optional<ModelSize> Size() const { return size_; }
  // Where the screen is shown; nullptr: in memory only.
  z27::Display* Display() const { return display_; }
  const StartUpRecord& StartUp() const { return startUp_; }
  // The terminal's modes around a command and at the end; nullptr without them.
  TerminalModes* Modes() const { return modes_; }
  // The keyboard, when standard input is the console; nullptr otherwise. A wait for a
  // key that a resize interrupts calls `presentAgain` to draw the screen again.
  virtual std::unique_ptr<KeySource> Keys(std::function<void()> presentAgain) const = 0;

 protected:
  std::optional<ModelSize> size_ = ModelSize{};
  z27::Display* display_ = nullptr;
  StartUpRecord startUp_;
  TerminalModes* modes_ = nullptr;
};

}  // namespace z27
