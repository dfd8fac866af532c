// The Windows console as the program's terminal: its input and output opened by their
// device names (CONIN$, CONOUT$), so that the screen works when standard output or
// input is redirected, with the console's modes and the cursor position.
//
// ConsoleDevice is the TerminalModes that the command launch and the program end use:
// raw mode is the input mode ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS (no line input,
// no echo, no processed input, so that Ctrl-C arrives as a key; no quick edit); leaving
// it puts back the input and output modes found at start. The cursor position is read
// from the console, and so is the count of its processes (GetConsoleProcessList). The
// screen itself is drawn by ConsoleDisplay.
#pragma once

#include <memory>
#include <optional>

#include "platform/terminal.h"

namespace z27::windows {

class ConsoleDevice : public TerminalModes {
 public:
  // The program's console; nullptr when the process has none.
  static std::unique_ptr<ConsoleDevice> Open();
  ~ConsoleDevice() override;
  ConsoleDevice(const ConsoleDevice&) = delete;
  ConsoleDevice& operator=(const ConsoleDevice&) = delete;

  void* Input() const { return input_; }
  void* Output() const { return output_; }

  // The window's size (the visible part of the screen buffer).
  TerminalSize Size();
  void EnterRawMode() override;
  void LeaveRawMode() override;
  // The cursor's place in the window, read from the console; the wait is not needed.
  std::optional<TerminalPosition> QueryCursorPosition(int timeoutMs) override;
  // The processes attached to the console now, from the console; 0 when it gives none.
  int ConsoleProcessCount() override;

  // The console attribute and the cursor size found at start.
  uint16_t StartAttribute() const { return startAttribute_; }
  int StartCursorSize() const { return startCursorSize_; }

  static constexpr unsigned long kRawInputMode = 0x0008 | 0x0080;  // window input, extended flags

 private:
  ConsoleDevice(void* input, void* output);

  void* input_;
  void* output_;
  unsigned long startInputMode_ = 0;
  unsigned long startOutputMode_ = 0;
  uint16_t startAttribute_ = 0x07;
  int startCursorSize_ = 25;
};

}  // namespace z27::windows
