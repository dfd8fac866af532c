#include "platform/windows/console_keys.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/pc_charset.h"
#include "platform/pc_keys.h"
#include "platform/windows/console_guard.h"

namespace z27::windows {
namespace {

constexpr uint32_t kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr uint32_t kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// Keys that only change or lock what other keys mean; they are no key of their own.
bool IsModifier(uint16_t vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PAUSE:
      return true;
    default:
      return false;
  }
}

// The cursor pad: the grey keys of the enhanced keyboard, and the keypad without Num
// Lock. Shift does not change these keys on the PC.
struct PadKey {
  uint16_t vk;
  uint8_t plain, ctrl, alt;
};

constexpr std::array<PadKey, 11> kPadKeys = {{
    {VK_UP, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {VK_DOWN, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {VK_LEFT, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {VK_RIGHT, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {VK_HOME, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {VK_END, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {VK_PRIOR, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp},
    {VK_NEXT, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown},
    {VK_INSERT, scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {VK_DELETE, scan::kDel, scan::kCtrlDel, scan::kAltDel},
    {VK_CLEAR, scan::kCenter, scan::kCtrlCenter, 0},  // keypad 5
}};

// The grey keys deliver E0h with the pad's scan code, the keypad's own keys 00h; with
// Alt both deliver 00h and the Alt code, and the keypad with Alt is the Alt-number
// entry, no key.
std::optional<PcKey> PadKeyOf(const PadKey& pad, uint32_t state) {
  bool grey = (state & ENHANCED_KEY) != 0;
  if (state & kAlt) {
    if (!grey || pad.alt == 0) return std::nullopt;
    return PcKey{character::kNone, pad.alt};
  }
  uint8_t prefix = grey ? character::kGreyKey : character::kNone;
  return PcKey{prefix, (state & kCtrl) ? pad.ctrl : pad.plain};
}

// The scan codes of the main keyboard's character keys, by virtual key (the US layout,
// the PC keyboard's own).
uint8_t MainScan(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return scan::Letter(static_cast<char>(vk));
  if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(0x02 + (vk - '1'));
  switch (vk) {
    case '0':
      return 0x0B;
    case VK_OEM_MINUS:
      return 0x0C;
    case VK_OEM_PLUS:
      return 0x0D;
    case VK_OEM_4:  // [
      return 0x1A;
    case VK_OEM_6:  // ]
      return 0x1B;
    case VK_OEM_1:  // ;
      return 0x27;
    case VK_OEM_7:  // '
      return 0x28;
    case VK_OEM_3:  // `
      return 0x29;
    case VK_OEM_5:  // backslash
      return 0x2B;
    case VK_OEM_COMMA:
      return 0x33;
    case VK_OEM_PERIOD:
      return 0x34;
    case VK_OEM_2:  // /
      return 0x35;
    case VK_SPACE:
      return 0x39;
    case VK_OEM_102:  // the key between left Shift and Z
      return 0x56;
    default:
      return 0;
  }
}

// The scan codes of the numeric keypad's character keys; grey "/" and grey Enter
// deliver E0h as their scan code.
uint8_t KeypadScan(uint16_t vk) {
  constexpr uint8_t kDigits[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return kDigits[vk - VK_NUMPAD0];
  switch (vk) {
    case VK_MULTIPLY:
      return 0x37;
    case VK_SUBTRACT:
      return 0x4A;
    case VK_ADD:
      return 0x4E;
    case VK_DECIMAL:
      return 0x53;
    case VK_DIVIDE:
      return 0xE0;
    default:
      return 0;
  }
}

bool IsDeadKeyCandidate(uint16_t vk) {
  return (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_8) ||
         vk == VK_OEM_102;
}

// A typed character: ASCII with the scan code of its key; any other character as its PC
// code without a scan code, where the PC character set has it.
PcKey CharacterKey(char16_t c, uint8_t keyScan) {
  if (c < 0x80) return PcKey{static_cast<uint8_t>(c), keyScan};
  if (std::optional<uint8_t> code = UnicodeToPcCode(c)) return PcKey{*code, 0};
  return kKeyWithoutAction;
}

KeyModifier ModifierOf(uint32_t state) {
  if (state & kAlt) return KeyModifier::Alt;
  if (state & kCtrl) return KeyModifier::Ctrl;
  if (state & SHIFT_PRESSED) return KeyModifier::Shift;
  return KeyModifier::Plain;
}

// Keys whose codes do not follow from their character: nothing for any other key; for
// one of them its PC key, or no key at all (PrtSc without Ctrl, which the PC keeps to
// itself).
std::optional<std::optional<PcKey>> SpecialKey(uint16_t vk, KeyModifier modifier, bool grey) {
  using M = KeyModifier;
  switch (vk) {
    case VK_CANCEL:
      return key::kCtrlBreak;
    case VK_ESCAPE:
      return modifier == M::Alt ? PcKey{character::kNone, scan::kEsc} : key::kEsc;
    case VK_RETURN: {
      uint8_t keyScan = grey ? 0xE0 : scan::kEnter;
      if (modifier == M::Alt) return PcKey{character::kNone, grey ? uint8_t{0xA6} : scan::kEnter};
      if (modifier == M::Ctrl) return PcKey{character::kLineFeed, keyScan};
      return PcKey{character::kCarriageReturn, keyScan};
    }
    case VK_BACK:
      if (modifier == M::Alt) return PcKey{character::kNone, scan::kBackspace};
      if (modifier == M::Ctrl) return PcKey{character::kDelete, scan::kBackspace};
      return key::kBackspace;
    case VK_TAB:
      if (modifier == M::Alt) return PcKey{character::kNone, 0xA5};
      if (modifier == M::Ctrl) return PcKey{character::kNone, 0x94};
      if (modifier == M::Shift) return key::kShiftTab;
      return key::kTab;
    case VK_SNAPSHOT:
      if (modifier == M::Ctrl) return PcKey{character::kNone, scan::kCtrlPrtSc};
      return std::optional<PcKey>{};
    default:
      return std::nullopt;
  }
}

// Alt with a key of the main keyboard: the digit row has Alt codes of its own, every
// other key delivers its scan code alone.
PcKey AltKeyOf(uint16_t vk) {
  if (vk >= '0' && vk <= '9') return PcKey{character::kNone, scan::AltDigit(static_cast<char>(vk))};
  if (vk == VK_OEM_MINUS) return PcKey{character::kNone, scan::kAltMinus};
  if (vk == VK_OEM_PLUS) return PcKey{character::kNone, scan::kAltEquals};
  uint8_t keyScan = MainScan(vk);
  if (keyScan == 0) return kKeyWithoutAction;
  return PcKey{character::kNone, keyScan};
}

// Ctrl with a key of the main keyboard: its control character, where it has one; the
// PC's Ctrl-2, Ctrl-6 and Ctrl-minus also where the console gives no character.
std::optional<PcKey> CtrlKeyOf(uint16_t vk, char16_t c) {
  if (vk == '2') return key::kCtrl2;
  if (c == 0 && vk == '6') return PcKey{0x1E, 0x07};
  if (c == 0 && vk == VK_OEM_MINUS) return PcKey{0x1F, 0x0C};
  if (c == 0) return std::nullopt;
  return CharacterKey(c, MainScan(vk));
}

}  // namespace

std::optional<PcKey> PcKeyOf(const ConsoleKeyEvent& event) {
  const uint16_t vk = event.virtualKey;
  const uint32_t state = event.controlState;
  const char16_t c = event.character;
  if (IsModifier(vk)) return std::nullopt;
  if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;  // the second half of a pair
  if (c >= 0xD800 && c <= 0xDBFF) return kKeyWithoutAction;
  // Right Alt on many layouts is Ctrl and Alt together (AltGr): its character counts.
  if ((state & kAlt) && (state & kCtrl) && c != 0) return CharacterKey(c, 0);

  const KeyModifier modifier = ModifierOf(state);
  const bool grey = (state & ENHANCED_KEY) != 0;
  if (vk >= VK_F1 && vk <= VK_F12) {
    return PcKey{character::kNone, FunctionKeyScan(vk - VK_F1 + 1, modifier)};
  }
  for (const PadKey& pad : kPadKeys) {
    if (pad.vk == vk) return PadKeyOf(pad, state);
  }
  if (auto special = SpecialKey(vk, modifier, grey)) return *special;
  if (uint8_t keypad = KeypadScan(vk)) {
    if (modifier == KeyModifier::Alt || c == 0) return std::nullopt;
    return CharacterKey(c, keypad);
  }
  if (modifier == KeyModifier::Alt) return AltKeyOf(vk);
  if (modifier == KeyModifier::Ctrl) return CtrlKeyOf(vk, c);
  if (c != 0) return CharacterKey(c, MainScan(vk));
  if (IsDeadKeyCandidate(vk)) return std::nullopt;  // a dead key: the next key has the character
  return kKeyWithoutAction;
}

ConsoleKeyEvent CtrlBreakEvent() { return ConsoleKeyEvent{VK_CANCEL, LEFT_CTRL_PRESSED, 0}; }

ConsoleKeys::ConsoleKeys(void* input, std::function<void()> interruptedWait)
    : input_(input), interruptedWait_(std::move(interruptedWait)) {}

bool TakeKeysOf(const INPUT_RECORD& record, std::deque<PcKey>& keys) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return true;
  if (record.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  std::optional<PcKey> key;
  if (k.bKeyDown) {
    key = PcKeyOf(ConsoleKeyEvent{k.wVirtualKeyCode, k.dwControlKeyState, k.uChar.UnicodeChar});
  } else if (k.wVirtualKeyCode == VK_MENU && k.uChar.UnicodeChar != 0) {
    key = PcKeyOf(ConsoleKeyEvent{0, 0, k.uChar.UnicodeChar});
  }
  if (key) {
    for (WORD i = 0; i < std::max<WORD>(k.wRepeatCount, 1); ++i) keys.push_back(*key);
  }
  return false;
}

bool ConsoleKeys::TakeEvent(bool wait) {
  DWORD waiting = 0;
  if (!wait) {
    if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return false;
  }
  INPUT_RECORD record;
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, &record, 1, &read)) EndOnLostConsole();
  if (read == 0) return false;
  if (TakeKeysOf(record, keys_) && interruptedWait_) interruptedWait_();
  return true;
}

PcKey ConsoleKeys::ReadKey() {
  while (keys_.empty()) TakeEvent(true);
  PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ConsoleKeys::KeyWaiting() {
  while (keys_.empty() && TakeEvent(false)) {
  }
  return !keys_.empty();
}

void ConsoleKeys::DiscardTypeAhead() {
  keys_.clear();
  FlushConsoleInputBuffer(input_);
}

}  // namespace z27::windows
