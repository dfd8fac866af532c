// The console's own operations of the answer line, for tests, benchmarks and fuzz
// targets that set up a console position or a cursor look directly instead of typing
// their way there.
#pragma once

#include <cstdint>

#include "services/console/text_console.h"

namespace z27 {

struct ConsoleProbe {
  // REQUIRES: 1 <= row <= H, 1 <= column <= W + 1 (W + 1: the pending wrap).
  static void SetPosition(TextConsole& console, int row, int column) {
    console.SetPosition(row, column);
  }
  // One character on the screen, whatever the redirection of standard output.
  static void PutCharOnScreen(TextConsole& console, uint8_t c) { console.PutCharOnScreen(c); }
  static bool KeyLineShown(const TextConsole& console) { return console.KeyLineShown(); }
  static void ShowCursor(TextConsole& console, CursorShape shape) { console.ShowCursor(shape); }
};

}  // namespace z27
