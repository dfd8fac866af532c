// The size of the screen model on a terminal or console window of a given size: the
// policy that every platform applies to the size it finds, and the message for a
// screen too small to hold the program.
#pragma once

#include <optional>
#include <string_view>

#include "platform/terminal.h"

namespace z27 {

struct ModelSize {
  int width = 80;
  int height = 25;
};

// The model's size on a terminal of `size`: W 80 with at least 80 columns, 40 with 40 to
// 79; H the number of rows, at most 255. Nothing when the terminal is smaller than
// 40 x 4: the program then writes kTooSmallMessage on standard error and ends (exit 0).
std::optional<ModelSize> ModelSizeFor(TerminalSize size);
// The model's size on a teletype of `size`, which shows no screen but lines of text:
// W as above, 40 also on a narrower one; H the number of rows, 4 to 255.
ModelSize LineModelSizeFor(TerminalSize size);

inline constexpr std::string_view kTooSmallMessage =
    "Z27 needs a terminal of at least 40 x 4 characters";

}  // namespace z27
