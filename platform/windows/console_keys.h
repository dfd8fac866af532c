// The keyboard of the Windows console: key events read with ReadConsoleInputW, made
// into the PC key codes (character code and scan code) that the PC keyboard service
// delivers for the same keys.
//
// PcKeyOf is the translation of one key-down event, a pure function: the virtual key,
// the control-key state (Shift, Ctrl, Alt, the enhanced-key flag) and the character the
// console gives with them. ConsoleKeys is the KeySource over the console's input
// buffer: key-down events only, a repeat count as that many keys, a change of the
// window's size as a redraw.
//
// Not for: what a key does (services/console/line_editor.h), or redirected standard
// input (windows_system.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/key_source.h"

struct _INPUT_RECORD;  // INPUT_RECORD of <windows.h>

namespace z27::windows {

// One key-down event of the console, in the terms of KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
  uint16_t virtualKey = 0;    // wVirtualKeyCode
  uint32_t controlState = 0;  // dwControlKeyState
  char16_t character = 0;     // uChar.UnicodeChar; 0 for keys without one
};

// The PC key of a key-down event; nothing for events that are no key of their own: a
// lone modifier or lock key, a dead key that waits for the next one, the keypad while
// Alt is held (the Alt-number entry, whose character arrives by itself), the second
// half of a surrogate pair. A character without a key of its own is its PC code (scan
// code 0) where the PC character set has one; anything else is kKeyWithoutAction.
std::optional<PcKey> PcKeyOf(const ConsoleKeyEvent& event);

// What one input record of the console gives: its keys appended to `keys` (a key-down
// event that many times as its repeat count says, at least once; a released Alt with a
// character, the end of an Alt-number entry, as that character; nothing for other
// key-up events and for focus, menu and mouse events). True for a change of the
// window's size.
bool TakeKeysOf(const _INPUT_RECORD& record, std::deque<PcKey>& keys);

// The break key that the console's control handler puts into the input buffer for
// Ctrl-Break: a key-down event of VK_CANCEL, which PcKeyOf makes the zero key.
ConsoleKeyEvent CtrlBreakEvent();

class ConsoleKeys : public KeySource {
 public:
  // input: the console's input handle (CONIN$), which must outlive this object.
  // interruptedWait is called when the window changed its size during a wait for a key,
  // so that the screen can be drawn again; the wait then goes on.
  ConsoleKeys(void* input, std::function<void()> interruptedWait = {});

  // Waits for the next key and returns it. When the console has gone, the run ends.
  PcKey ReadKey() override;
  // True when a key is waiting: one taken from the buffer already, or one there now.
  bool KeyWaiting() override;
  // Drops the keys taken already and every event the console holds now.
  void DiscardTypeAhead() override;

 private:
  // Reads one input event (waiting for it when `wait`); false when none was there.
  bool TakeEvent(bool wait);

  void* input_;
  std::function<void()> interruptedWait_;
  std::deque<PcKey> keys_;  // keys taken from the buffer and not yet delivered
};

}  // namespace z27::windows
