// A screen as a test sets it up: the parts that a platform's screen gives the program,
// and a keyboard from `makeKeys` each time the program asks for one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/program_screen.h"

namespace z27 {

class ScreenDouble : public ProgramScreen {
 public:
  using MakeKeys = std::function<std::unique_ptr<KeySource>()>;

  ScreenDouble(std::optional<ModelSize> size, z27::Display* display, StartUpRecord startUp,
               TerminalModes* modes, MakeKeys makeKeys)
      : makeKeys_(std::move(makeKeys)) {
    size_ = size;
    display_ = display;
    startUp_ = startUp;
    modes_ = modes;
  }

  std::unique_ptr<KeySource> Keys(std::function<void()>) const override {
    return makeKeys_ ? makeKeys_() : nullptr;
  }

 private:
  MakeKeys makeKeys_;
};

}  // namespace z27
